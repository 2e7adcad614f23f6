#!/usr/bin/env python3
"""The sweep behind annealing's defaults: rechtecke-trace --algorithm anneal
over its start temperature and halving, at V 10 and M 1, on four problems,
15 runs each (seeds 1..15), all cores. Prints a Markdown table of the runs
that reached the target and the ERT in evaluations (the evaluations of all
runs over those that reached it; inf where none did).

    anneal_sweep.py TRACE [--budget 5000000]
"""
import argparse
import os
import subprocess
from concurrent.futures import ThreadPoolExecutor

parser = argparse.ArgumentParser()
parser.add_argument("trace")
parser.add_argument("--budget", type=int, default=5000000)
args = parser.parse_args()

PROBLEMS = [(100, 19, 0), (100, 15, 0), (26, 30, 100), (20, 30, 100)]
STARTS = [25, 50, 100, 200, 400]
HALVINGS = [2000, 5000, 10000, 20000, 50000, 100000]
SEEDS = range(1, 16)


def run(cell):
    algorithm, (n, s, target), seed = cell
    out = subprocess.run(
        [args.trace, "--algorithm", algorithm, "--numbers", str(n), "--size", str(s),
         "--target", str(target), "--max-evaluations", str(args.budget), "--seed", str(seed),
         "--summary"],
        capture_output=True, text=True, check=True).stdout
    _, evaluations, best, _ = out.strip().split("\n")[-1].split(",")
    return int(evaluations), int(best) <= target


cells = [(f"anneal:start={st}:end=1:halving={h}", p, seed)
         for st in STARTS for h in HALVINGS for p in PROBLEMS for seed in SEEDS]
with ThreadPoolExecutor(os.cpu_count()) as pool:
    results = dict(zip(cells, pool.map(run, cells)))

print("| start | halving | " + " | ".join(f"N {n} S {s} to {t}" for n, s, t in PROBLEMS) + " |")
print("|---|---|" + "---|" * len(PROBLEMS))
for st in STARTS:
    for h in HALVINGS:
        row = []
        for p in PROBLEMS:
            runs = [results[(f"anneal:start={st}:end=1:halving={h}", p, seed)] for seed in SEEDS]
            reached = sum(ok for _, ok in runs)
            ert = sum(e for e, _ in runs) / reached if reached else float("inf")
            row.append(f"{reached}/{len(runs)}, {ert:,.0f}" if reached else f"0/{len(runs)}, inf")
        print(f"| {st} | {h:,} | " + " | ".join(row) + " |")
