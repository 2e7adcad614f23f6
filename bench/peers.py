#!/usr/bin/env python3
"""Which algorithm? The window's search against random search, the hill
climber, annealing and pagmo2's algorithms on five problems, with the
experiment tool's own statistics.

For each problem a sweep of the window's search (V 1, 2, 3, 5, 10 x M 0, 1,
2, 3, 5, --sweep-runs runs each) picks its best V and M by ERT. Then two
experiments of --runs runs each, both with ea at the start values (V 10,
M 1) as the reference, on the same seeds:
  ours:  ea at the start values and at the best V and M, random, climb and
         anneal (climb and anneal at the same two V and M, as they move
         squares by them);
  pagmo: ea and pagmo's algorithms, with a budget of their own where
         their cost per evaluation is high (--pagmo-budget).
Prints per problem and algorithm the runs that reached a total of 100 or
less, the ERT in evaluations with the tool's 95 % interval, the ERT in
seconds (all runs' seconds over the runs that succeeded) and the ERT ratio
to ea with the tool's interval (comparison.csv).

usage: peers.py EXPERIMENT_BINARY [--runs R] [--sweep-runs R] [--jobs J]
       [--budget B] [--pagmo-budget B] [--problems 20:30,22:30,...] [--keep DIR]
"""
import argparse
import csv
import os
import subprocess
import sys
import tempfile

PAGMO = ["cmaes", "xnes", "de", "sade", "pso", "sga", "bee_colony", "compass_search",
         "simulated_annealing"]
# Above this many squares these two update a full covariance of 2N
# coordinates every generation: seconds an evaluation, left out.
COVARIANCE = {"cmaes", "xnes"}
COVARIANCE_MOST_SQUARES = 60


def run(binary, out, args, jobs):
    subprocess.run([binary, "--out", out, "--jobs", str(jobs), *args], check=True,
                   stdout=subprocess.DEVNULL)


def rows(folder, name):
    with open(os.path.join(folder, name)) as f:
        return list(csv.DictReader(f))


def label(row):
    name = row["algorithm"].split(":")[0]
    if name in ("ea", "climb", "anneal"):
        return f"{name} V {row['variation']} M {row['mutate']}"
    return name


def number(text):
    value = float(text)
    return "∞" if value == float("inf") else f"{value:,.0f}"


def report(folder, problem, shown):
    runs = rows(folder, "runs.csv")
    seconds = {}
    for r in runs:
        key = (r["algorithm"], r["variation"], r["mutate"])
        spent, done = seconds.get(key, (0.0, 0))
        seconds[key] = (spent + float(r["seconds"]), done + int(r["finished"]))
    ratios = {(c["algorithm"], c["variation"], c["mutate"]): c for c in rows(folder, "comparison.csv")}
    for s in rows(folder, "summary.csv"):
        key = (s["algorithm"], s["variation"], s["mutate"])
        if key in shown:
            continue
        shown.add(key)
        spent, done = seconds[key]
        c = ratios.get(key)
        ratio = "1 (the reference)" if c is None else (
            f"{float(c['ert_ratio']):.3g} [{float(c['ert_ratio_low']):.3g}, "
            f"{float(c['ert_ratio_high']):.3g}]" if c["ert_ratio"] else "–")
        ert_s = f"{spent / done:.4g}" if done else "∞"
        print(f"| {problem} | {label(s)} | {s['finished']}/{s['runs']} | {number(s['ert'])} "
              f"[{number(s['ert_low'])}, {number(s['ert_high'])}] | {ert_s} | {ratio} |")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--runs", type=int, default=30)
    p.add_argument("--sweep-runs", type=int, default=10)
    p.add_argument("--jobs", type=int, default=os.cpu_count())
    p.add_argument("--budget", type=int, default=1_000_000)
    p.add_argument("--pagmo-budget", type=int, default=100_000)
    p.add_argument("--problems", default="20:30,22:30,26:30,60:15,100:15")
    p.add_argument("--keep")
    a = p.parse_args()
    work = a.keep or tempfile.mkdtemp()
    pagmo = subprocess.run([a.binary, "--help"], capture_output=True, text=True).stdout
    pagmo = [name for name in PAGMO if f"  {name}:" in pagmo]
    print("| problem | algorithm | reached 100 | ERT in evaluations [95 %] | ERT in seconds "
          "| ERT ratio to ea V 10 M 1 [95 %] |")
    print("|---|---|---|---|---|---|")
    for problem in a.problems.split(","):
        n, s = problem.split(":")
        name = f"N {n}, S {s}"
        base = ["--numbers", n, "--size", s, "--seed", "1"]
        sweep = os.path.join(work, f"sweep-{n}-{s}")
        run(a.binary, sweep, base + ["--variation", "1,2,3,5,10", "--mutate", "0,1,2,3,5",
                                     "--repeat", str(a.sweep_runs), "--max-evaluations",
                                     str(a.budget)], a.jobs)
        best = min(rows(sweep, "summary.csv"), key=lambda r: float(r["ert"]))
        v, m = best["variation"], best["mutate"]
        variations = "10" if v == "10" else f"10,{v}"
        mutates = "1" if m == "1" else f"1,{m}"
        reference = ["--reference", "algorithm=ea,variation=10,mutate=1"]
        ours = os.path.join(work, f"ours-{n}-{s}")
        run(a.binary, ours, base + ["--algorithm", "ea,random,climb,anneal", "--variation",
                                    variations, "--mutate", mutates, "--repeat", str(a.runs),
                                    "--max-evaluations", str(a.budget)] + reference, a.jobs)
        shown = set()
        report(ours, name, shown)
        listed = [x for x in pagmo
                  if x not in COVARIANCE or int(n) <= COVARIANCE_MOST_SQUARES]
        if listed:
            theirs = os.path.join(work, f"pagmo-{n}-{s}")
            run(a.binary, theirs, base + ["--algorithm", ",".join(["ea"] + listed),
                                          "--repeat", str(a.runs), "--max-evaluations",
                                          str(a.pagmo_budget)] + reference, a.jobs)
            print(f"| {name} | *pagmo's, budget {a.pagmo_budget:,}; ea again on it:* | | | | |")
            report(theirs, name, set())
        sys.stdout.flush()


if __name__ == "__main__":
    main()
