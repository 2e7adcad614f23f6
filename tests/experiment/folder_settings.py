"""How the independent checks read an experiment folder's settings, from the
files' description: a row names its problem (numbers, size) and its search
(variation, mutate) and, in an experiment of other algorithms than the
window's search, first its algorithm ("algorithm", and "other_algorithm"
where a row names two settings). An algorithm that ignores V and M has empty
cells there and runs with the reference's V and M. Costs are generations, or
evaluations where experiment.json has max_evaluations, and their columns say
so ("evaluations_median"). A setting's own random stream is keyed by
((N * 101 + S) * 101 + V) * 51 + M plus its algorithm's place in the list
times 2^32."""
import collections
import json

Setting = collections.namedtuple("Setting", "algorithm numbers size variation mutate")


def load(folder):
    with open(f"{folder}/experiment.json", encoding="utf-8") as f:
        experiment = json.load(f)
    experiment["budget"] = experiment.get("max_evaluations", experiment.get("max_generations"))
    experiment.setdefault("algorithms", ["ea"])
    return experiment


def cost(row, name):
    """The cost column `name` (said in generations) of a row."""
    return row[name] if name in row else row[name.replace("generation", "evaluation")]


def search(row, experiment, other=False):
    """(algorithm, V, M) of a row's setting, or of its other one."""
    prefix = "other_" if other else ""
    reference = experiment["reference"]
    algorithm = row.get(prefix + "algorithm", "ea")
    v, m = row[prefix + "variation"], row[prefix + "mutate"]
    return (algorithm, int(v) if v else reference["variation"],
            int(m) if m else reference["mutate"])


def setting(row, experiment, other=False, problem=None):
    n, s = problem or (int(row["numbers"]), int(row["size"]))
    return Setting(search(row, experiment, other)[0], n, s, *search(row, experiment, other)[1:])


def key(experiment, setting_):
    a, n, s, v, m = setting_
    return ((n * 101 + s) * 101 + v) * 51 + m + (experiment["algorithms"].index(a) << 32)


def name(setting_):
    a, n, s, v, m = setting_
    return ("" if a == "ea" else a + " ") + f"N {n} S {s} V {v} M {m}"
