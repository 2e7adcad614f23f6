#!/usr/bin/env python3
"""Writes the manual's worked examples' tables and conclusions from the
experiment folders that made them, so that the text cannot drift from the
data. Each example is a block of one of the manual's chapters between

    <!-- figures NAME -->
    <!-- end figures NAME -->

made from RESULTS/NAME-0 (the tables, seed 0) and RESULTS/NAME-1 ... NAME-5
(the check: the same experiment with five more seeds), or for the example
across problems from RESULTS/across. Every claim is
counted here from the folders' summary.csv and comparison.csv; none is
written by hand.

usage: readme_figures.py RESULTS CHAPTER...            prints the blocks
       readme_figures.py RESULTS CHAPTER... --check    exits 1 when a chapter's differ
       readme_figures.py RESULTS CHAPTER... --write    writes them into the chapters

Every block is in exactly one of the chapters named.
"""
import csv
import json
import re
import sys

CHECK_SEEDS = range(1, 6)


def read(folder, name):
    with open(f"{folder}/{name}", encoding="ascii") as f:
        return list(csv.DictReader(f))


def whole(value):
    if value in ("inf", ""):
        return "∞"
    return f"{round(float(value)):,}"


def half(value):
    """A median: whole, or with its .5."""
    if value == "inf":
        return "∞"
    v = float(value)
    return f"{v:,.1f}" if v != int(v) else f"{int(v):,}"


def share(value):
    return f"{float(value):.2f}"


def p_value(value):
    v = float(value)
    return "1" if v >= 0.995 else f"{v:.2g}"


def ratio(value):
    if value == "":
        return "none"
    if value == "inf":
        return "∞"
    return f"{float(value):.2f}"


def listing(names):
    names = list(names)
    if not names:
        return "none"
    if len(names) == 1:
        return names[0]
    return ", ".join(names[:-1]) + " and " + names[-1]


def verdict(row):
    """'faster', 'slower' or 'alike' against the reference, from p_holm and A12."""
    if float(row["p_holm"]) >= 0.05:
        return "alike"
    return "faster" if float(row["a12"]) < 0.5 else "slower"


class Example:
    def __init__(self, results, name):
        self.folder = f"{results}/{name}-0"
        with open(f"{self.folder}/experiment.json", encoding="utf-8") as f:
            self.experiment = json.load(f)
        self.summary = read(self.folder, "summary.csv")
        self.comparison = {int(r["mutate"]): r for r in read(self.folder, "comparison.csv")}
        self.checks = [{int(r["mutate"]): r for r in read(f"{results}/{name}-{s}", "comparison.csv")}
                       for s in CHECK_SEEDS]
        self.check_summaries = [read(f"{results}/{name}-{s}", "summary.csv") for s in CHECK_SEEDS]
        self.repeat = self.experiment["repeat"]
        self.reference = self.experiment["reference"]["mutate"]

    def held(self, m):
        """In how many check seeds the seed-0 verdict on M m held."""
        wanted = verdict(self.comparison[m])
        return sum(verdict(check[m]) == wanted for check in self.checks)

    def check_column(self, m):
        if m == self.reference:
            return ""
        return f"{self.held(m)} of {len(self.checks)}"

    def conclusions(self):
        groups = {"faster": [], "slower": [], "alike": []}
        for m, row in sorted(self.comparison.items()):
            groups[verdict(row)].append(m)
        power = float(next(iter(self.comparison.values()))["power_a12_042"])
        n = self.repeat
        text = []
        told = []
        for kind in ("faster", "slower"):
            if groups[kind]:
                a12 = [float(self.comparison[m]["a12"]) for m in groups[kind]]
                told.append(f"**{listing(f'M {m}' for m in groups[kind])} "
                            f"{'are' if len(groups[kind]) > 1 else 'is'} {kind} than "
                            f"M {self.reference}** (A12 {min(a12):.2f}–{max(a12):.2f})")
        text.append(f"With {n:,} runs a setting (seed 0, Holm-adjusted p below 0.05 over the "
                    f"{len(self.comparison)} comparisons with M {self.reference}): "
                    + ("; ".join(told) if told else "no setting is told apart from "
                       f"M {self.reference}") + ".")
        if groups["alike"]:
            text.append(f"{listing(f'M {m}' for m in groups['alike'])} cannot be told apart from "
                        f"M {self.reference}. With {n:,} runs a setting, the chance to find an "
                        f"A12 of 0.42 (or 0.58) at Holm's strictest level is {power * 100:.0f} % "
                        f"(Noether's approximation, `power_a12_042`), so a difference there is "
                        f"likely smaller than that.")
        else:
            text.append(f"The chance to find an A12 of 0.42 (or 0.58) with {n:,} runs a setting, "
                        f"at Holm's strictest level, is {power * 100:.0f} % (`power_a12_042`).")
        every = [m for m in sorted(self.comparison) if self.held(m) == len(self.checks)]
        some = [m for m in sorted(self.comparison) if m not in every]
        check = (f"In the check, five more seeds (1–5) of {n:,} runs a setting each, "
                 f"the same verdict held for {listing(f'M {m}' for m in every)} in every seed")
        if some:
            check += "; for " + listing(f"M {m} in {self.held(m)} of {len(self.checks)}"
                                        for m in some)
        text.append(check + ".")
        weak = [m for m in sorted(self.comparison)
                if verdict(self.comparison[m]) != "alike" and self.held(m) < 4]
        if weak:
            text.append(f"Seed 0's verdict on {listing(f'M {m}' for m in weak)} held in fewer "
                        f"than four of the five check seeds: it is no finding.")
        least = []
        for summary in [self.summary] + self.check_summaries:
            erts = [(float(r["ert"]), int(r["mutate"])) for r in summary]
            least.append(min(erts)[1])
        counts = {m: least.count(m) for m in sorted(set(least))}
        text.append("The least ERT falls on " + listing(
            f"M {m} in {c} of {len(least)} seeds" for m, c in counts.items()) + ".")
        return "\n".join(text)


def n22(results):
    e = Example(results, "n22")
    rows = ["| M (%) | ERT [95 % bootstrap-t] | median over all runs [≥ 95 %] | A12 [95 %] | "
            f"ERT ÷ M {e.reference}'s [95 %] | p (Holm) | same verdict, seeds 1–5 |",
            "|---|---|---|---|---|---|---|"]
    for s in e.summary:
        m = int(s["mutate"])
        c = e.comparison.get(m)
        name = f"{m} (reference)" if m == e.reference else str(m)
        cells = [name, f"{whole(s['ert'])} [{whole(s['ert_low'])}, {whole(s['ert_high'])}]",
                 f"{half(s['generations_all_median'])} [{half(s['generations_all_low'])}, "
                 f"{half(s['generations_all_high'])}]"]
        if c is None:
            cells += ["", "", "", ""]
        else:
            cells += [f"{share(c['a12'])} [{share(c['a12_low'])}, {share(c['a12_high'])}]",
                      f"{ratio(c['ert_ratio'])} [{ratio(c['ert_ratio_low'])}, "
                      f"{ratio(c['ert_ratio_high'])}]",
                      p_value(c["p_holm"]), e.check_column(m)]
        rows.append("| " + " | ".join(cells) + " |")
    return "\n".join(rows) + "\n\n" + e.conclusions()


def n26(results):
    e = Example(results, "n26")
    rows = ["| M (%) | finished | success [Wilson 95 %] | ERT [95 % bootstrap-t] | "
            "median of the finished only | median of all runs [≥ 95 %] | A12 [95 %] | p (Holm) | "
            "same verdict, seeds 1–5 |",
            "|---|---|---|---|---|---|---|---|---|"]
    for s in e.summary:
        m = int(s["mutate"])
        c = e.comparison.get(m)
        name = f"{m} (reference)" if m == e.reference else str(m)
        cells = [name, f"{int(s['finished']):,} of {int(s['runs']):,}",
                 f"{share(s['success_rate'])} [{share(s['success_low'])}, "
                 f"{share(s['success_high'])}]",
                 f"{whole(s['ert'])} [{whole(s['ert_low'])}, {whole(s['ert_high'])}]",
                 half(s["generations_median"]),
                 f"{half(s['generations_all_median'])} [{half(s['generations_all_low'])}, "
                 f"{half(s['generations_all_high'])}]"]
        if c is None:
            cells += ["", "", ""]
        else:
            cells += [f"{share(c['a12'])} [{share(c['a12_low'])}, {share(c['a12_high'])}]",
                      p_value(c["p_holm"]), e.check_column(m)]
        rows.append("| " + " | ".join(cells) + " |")
    unfinished = [1 - float(s["success_rate"]) for s in e.summary]
    lead = (f"Seed 0 with {e.repeat:,} runs a setting and a budget of "
            f"{e.experiment['max_generations']:,} generations: {min(unfinished) * 100:.0f} to "
            f"{max(unfinished) * 100:.0f} % of a setting's runs do not finish.")
    return lead + "\n\n" + "\n".join(rows) + "\n\n" + e.conclusions()


def across(results):
    folder = f"{results}/across"
    with open(f"{folder}/experiment.json", encoding="utf-8") as f:
        experiment = json.load(f)
    area = read(folder, "auc.csv")
    ranking = {int(r["mutate"]): float(r["mean_rank"]) for r in read(folder, "ranking.csv")}
    friedman = read(folder, "friedman.csv")[0]
    posthoc = read(folder, "posthoc.csv")
    problems = len(experiment["numbers"]) * len(experiment["size"])
    rows = ["| M (%) | area under the ECDF over all problems [95 %] | mean rank of the ERT |",
            "|---|---|---|"]
    for r in area:
        m = int(r["mutate"])
        rows.append(f"| {m} | {float(r['auc']):.3f} [{float(r['auc_low']):.3f}, "
                    f"{float(r['auc_high']):.3f}] | {ranking[m]:.2f} |")
    apart = [f"M {r['mutate']} from M {r['other_mutate']}" for r in posthoc
             if r["told_apart"] == "1"]
    text = (f"{problems} problems (N {experiment['numbers'][0]} to {experiment['numbers'][-1]}), "
            f"{experiment['repeat']:,} runs a setting and problem, a budget of "
            f"{experiment['max_generations']:,} generations.\n\n" + "\n".join(rows) + "\n\n"
            f"Friedman's test over the {problems} problems: chi² {float(friedman['chi2']):.1f}, "
            f"p = {float(friedman['p_value']):.2g}. Nemenyi's test (critical difference "
            f"{float(friedman['critical_difference']):.2f} ranks) tells apart "
            f"{listing(apart) if apart else 'no pair'}; every other pair of the "
            f"{len(area)} settings cannot be told apart over {problems} problems.")
    return text


def tuning(results):
    folder = f"{results}/tuning"
    with open(f"{folder}/tune.json", encoding="utf-8") as f:
        tune = json.load(f)
    with open(f"{folder}/irace/elites.txt", encoding="ascii") as f:
        elites = [line.split()[1:] for line in f if line.strip()]
    summary = read(f"{folder}/confirm", "summary.csv")
    comparison = read(f"{folder}/confirm", "comparison.csv")

    def item(row, prefix=""):
        return f"{row[prefix + 'algorithm']}:variation={row[prefix + 'variation']}:mutate={row[prefix + 'mutate']}"

    def ert(problem, name):
        return next(r["ert"] for r in summary
                    if (r["numbers"], r["size"]) == problem and item(r) == name)

    first = elites[0]
    chosen = (f"{first[first.index('--algorithm') + 1]}:variation={first[first.index('--variation') + 1]}"
              f":mutate={first[first.index('--mutate') + 1]}")
    problems = [(str(n), str(s)) for n in tune["numbers"] for s in tune["size"]]
    rows = ["| problem | ERT, the default (V 10, M 1) | ERT, tuned | ratio [95 %] | A12 | "
            "p (Holm) |", "|---|---|---|---|---|---|"]
    ratios, a12s, ps = [], [], []
    for problem in problems:
        row = next(r for r in comparison
                   if (r["numbers"], r["size"]) == problem and item(r) == chosen)
        ratios.append(float(row["ert_ratio"]))
        a12s.append(float(row["a12"]))
        ps.append(float(row["p_holm"]))
        rows.append(f"| N {problem[0]}, S {problem[1]} | {whole(ert(problem, item(row, 'other_')))} | "
                    f"{whole(ert(problem, chosen))} | {float(row['ert_ratio']):.3f} "
                    f"[{float(row['ert_ratio_low']):.3f}, {float(row['ert_ratio_high']):.3f}] | "
                    f"{float(row['a12']):.2f} | {float(row['p_holm']):.2g} |")
    sweep = 20 * 9 * 30
    names = [(f"(V {e[e.index('--variation') + 1]}, M {e[e.index('--mutate') + 1]})") for e in elites]
    return (f"irace spent {tune['budget']:,} runs of at most {tune['max_evaluations']:,} "
            f"evaluations on the {len(problems)} problems together, where a sweep of V 1–20 × "
            f"M 0–8 with 30 runs a setting spends {sweep:,} a problem ({sweep * len(problems):,} "
            f"for {len(problems)}). Its elites, best first: {listing(names)}. The first, "
            f"`{chosen}`, confirmed with {tune['repeat']} runs a problem on start states irace "
            f"never gave, against the default's {tune['repeat']}:\n\n" + "\n".join(rows) + "\n\n"
            f"Tuned, the window's search needs {1 / max(ratios):.1f} to {1 / min(ratios):.1f} "
            f"times fewer evaluations than at its start values (A12 {min(a12s):.2f}–"
            f"{max(a12s):.2f}, every Holm-adjusted p at most {max(ps):.2g})"
            + (", and the more, the more squares there are." if ratios == sorted(ratios, reverse=True)
               else "."))


BLOCKS = {"n22": n22, "n26": n26, "across": across, "tuning": tuning}


def main():
    args = sys.argv[1:]
    mode = args.pop() if args and args[-1] in ("--check", "--write") else ""
    results, chapters = args[0], args[1:]
    texts = {}
    for chapter in chapters:
        with open(chapter, encoding="utf-8") as f:
            texts[chapter] = f.read()
    failed = False
    for name, make in BLOCKS.items():
        block = make(results)
        pattern = re.compile(rf"(<!-- figures {name} -->\n)(.*?)(<!-- end figures {name} -->)", re.S)
        holding = [c for c, text in texts.items() if pattern.search(text)]
        if mode == "":
            print(f"<!-- figures {name} -->\n{block}\n<!-- end figures {name} -->\n")
            continue
        if len(holding) != 1:
            print(f"the block 'figures {name}' is in {len(holding)} of {', '.join(chapters)}, not one")
            failed = True
            continue
        chapter = holding[0]
        found = pattern.search(texts[chapter])
        if found.group(2) != block + "\n":
            print(f"{chapter}: the block 'figures {name}' differs from its folders; "
                  f"rerun with --write:\n{block}")
            failed = True
        texts[chapter] = pattern.sub(lambda m: m.group(1) + block + "\n" + m.group(3), texts[chapter])
    if mode == "--write":
        for chapter, text in texts.items():
            with open(chapter, "w", encoding="utf-8") as f:
                f.write(text)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
