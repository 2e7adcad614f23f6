#!/usr/bin/env python3
"""Recomputes budgets.csv, auc.csv, friedman.csv (the tie-corrected test as
scipy gives it, Demšar's chi2_F and Iman and Davenport's F_F), its critical difference and
posthoc.csv of an experiment folder from runs.csv, history.csv, targets.csv,
summary.csv and experiment.json, written here from the files' description
and not from the program's code:

- budgets.csv: per setting and budget 10, 100, ... below max_generations and
  max_generations itself,
  each run's best total at its last improvement at or before the budget;
  median and quartiles by linear interpolation (numpy's default);
- auc.csv: each problem's targets are those of targets.csv from 100 up to
  the median of its runs' first totals (100 alone when none is); a run's
  share is the mean over them of 1 - ln(g) / ln(budget) for a target reached
  at generation g, 0 for one not reached; the area is the mean over the
  problems of the mean share, its interval the 2.5 % and 97.5 % points of
  1,000 resamples of the runs within each problem (splitmix64 seeded by
  ((seed << 32) ^ key) + 0xA0C per setting, index from the top 32 bits by
  multiply-shift);
- friedman.csv's critical_difference and posthoc.csv: the settings ranked by
  ERT within each problem (scipy's rankdata, ties averaged), Nemenyi's
  p-value from scipy.stats.studentized_range with infinite degrees of
  freedom, rows only after a Friedman p below 0.05.

Exits 1 when a value differs by more than 1e-9 relative (1e-7 for the
studentized range, which the program integrates numerically).

usage: across_check.py EXPERIMENT_DIR
"""
import csv
import json
import math
import os
import sys

import numpy as np
from scipy import stats

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import folder_settings  # noqa: E402
from ert_interval_check import MASK, splitmix  # noqa: E402


def read(folder, name):
    with open(f"{folder}/{name}", encoding="ascii") as f:
        return list(csv.DictReader(f))


def close(a, b, tolerance):
    return a == b or abs(a - b) <= tolerance * max(abs(b), 1e-300)


def main():
    folder = sys.argv[1]
    experiment = folder_settings.load(folder)
    budget, seed = experiment["budget"], experiment["seed"]
    setting_of, runs_of = {}, {}
    for row in read(folder, "runs.csv"):
        key = folder_settings.setting(row, experiment)
        setting_of[int(row["run"])] = key
        runs_of.setdefault(key, []).append(int(row["run"]))
    history = {}
    for row in read(folder, "history.csv"):
        history.setdefault(int(row["run"]), []).append((int(folder_settings.cost(row, "generation")),
                                                        int(row["best_total"])))
    failed = []

    # budgets.csv
    ladder = []
    b = 10
    while b < budget:
        ladder.append(b)
        b *= 10
    ladder.append(budget)
    written = {(folder_settings.setting(r, experiment), int(r["budget"])): r
               for r in read(folder, "budgets.csv")}
    if len(written) != len(runs_of) * len(ladder):
        failed.append(f"budgets.csv has {len(written)} rows, wanted {len(runs_of) * len(ladder)}")
    for key, runs in runs_of.items():
        for b in ladder:
            best = [[t for g, t in history[r] if g <= b][-1] for r in runs]
            row = written.get((key, b))
            wanted = [len(runs)] + [float(np.percentile(best, q)) for q in (50, 25, 75)]
            got = None if row is None else [int(row["runs"])] + [
                float(row[c]) for c in ("best_total_median", "best_total_q1", "best_total_q3")]
            if got is None or not all(close(g, w, 1e-12) for g, w in zip(got, wanted)):
                failed.append(f"budgets {key} at {b}: {got} wanted {wanted}")

    # auc.csv
    ladder_targets = sorted({int(r["target"]) for r in read(folder, "targets.csv")})
    problems = sorted({(k.numbers, k.size) for k in runs_of})
    areas = {}
    for problem in problems:
        firsts = [history[r][0][1] for k, runs in runs_of.items()
                  if (k.numbers, k.size) == problem for r in runs]
        median = float(np.median(firsts))
        targets = [t for t in ladder_targets if 100 <= t <= median] or [100]
        for key, runs in runs_of.items():
            if (key.numbers, key.size) != problem:
                continue
            shares = []
            for r in runs:
                total = 0.0
                for t in targets:
                    hit = next((g for g, best in history[r] if best <= t), None)
                    if hit is not None and hit <= budget:
                        total += 1 - math.log(max(1, hit)) / math.log(budget) if budget > 1 else 1
                shares.append(total / len(targets))
            setting_key = folder_settings.key(experiment, key)
            draws = splitmix((((seed << 32) ^ setting_key) + 0xA0C) & MASK)
            resampled = [sum(shares[((next(draws) >> 32) * len(shares)) >> 32]
                             for _ in shares) / len(shares) for _ in range(1000)]
            entry = areas.setdefault((key.algorithm, key.variation, key.mutate),
                                     [0, 0.0, [0.0] * 1000, 0])
            entry[0] += 1
            entry[1] += sum(shares) / len(shares)
            entry[2] = [a + r for a, r in zip(entry[2], resampled)]
            entry[3] += len(runs)
    for row in read(folder, "auc.csv"):
        key = folder_settings.search(row, experiment)
        problems_n, total, resampled, runs = areas[key]
        area = total / problems_n
        means = sorted(r / problems_n for r in resampled)
        wanted = [problems_n, runs, area, min(area, means[24]), max(area, means[974])]
        got = [int(row["problems"]), int(row["runs"])] + [float(row[c]) for c in
                                                          ("auc", "auc_low", "auc_high")]
        if not all(close(g, w, 1e-9) for g, w in zip(got, wanted)):
            failed.append(f"auc {key}: {got} wanted {wanted}")
        print(f"auc {key[0]} V {key[1]} M {key[2]}: {area:.6f} [{wanted[3]:.6f}, {wanted[4]:.6f}]")

    # friedman.csv and posthoc.csv
    if len(problems) >= 2:
        summary = read(folder, "summary.csv")
        order = [folder_settings.search(r, experiment) for r in summary]
        searches = sorted(set(order), key=order.index)
        blocks = []
        for problem in problems:
            erts = {folder_settings.search(r, experiment): float(r["ert"])
                    for r in summary if (int(r["numbers"]), int(r["size"])) == problem}
            blocks.append(stats.rankdata([erts[s] for s in searches]))
        k, n = len(searches), len(blocks)
        mean_ranks = np.mean(blocks, axis=0)
        friedman = read(folder, "friedman.csv")[0]
        cd = stats.studentized_range.ppf(0.95, k, np.inf) / math.sqrt(2) * math.sqrt(k * (k + 1) / (6 * n))
        if not close(float(friedman["critical_difference"]), cd, 1e-7):
            failed.append(f"critical difference {friedman['critical_difference']} wanted {cd}")
        # The test as Demšar reports it, from his formulas: chi2_F from the
        # mean ranks without a tie correction, Iman and Davenport's F_F, its
        # p from the F distribution; and scipy's tie-corrected statistic.
        chi2_f = 12 * n / (k * (k + 1)) * (np.sum(mean_ranks ** 2) - k * (k + 1) ** 2 / 4)
        f_f = (n - 1) * chi2_f / (n * (k - 1) - chi2_f)
        p_f = stats.f.sf(f_f, k - 1, (k - 1) * (n - 1))
        corrected = stats.friedmanchisquare(*np.array(blocks).T)
        got = [float(friedman[c]) for c in ("chi2_f", "f_f", "df1", "df2", "p_value_f", "chi2", "p_value")]
        wanted = [chi2_f, f_f, k - 1, (k - 1) * (n - 1), p_f, corrected.statistic, corrected.pvalue]
        if not all(close(g, w, 1e-9) for g, w in zip(got, wanted)):
            failed.append(f"friedman.csv {got} wanted {wanted}")
        posthoc = read(folder, "posthoc.csv")
        significant = float(friedman["p_value"]) < 0.05
        if len(posthoc) != (k * (k - 1) // 2 if significant else 0):
            failed.append(f"posthoc.csv has {len(posthoc)} rows (Friedman p {friedman['p_value']})")
        for row in posthoc:
            i = searches.index(folder_settings.search(row, experiment))
            j = searches.index(folder_settings.search(row, experiment, other=True))
            q = abs(mean_ranks[i] - mean_ranks[j]) / math.sqrt(k * (k + 1) / (6 * n))
            p = stats.studentized_range.sf(q * math.sqrt(2), k, np.inf)
            got = [float(row["mean_rank"]), float(row["other_mean_rank"]), float(row["p_nemenyi"])]
            if not (close(got[0], mean_ranks[i], 1e-12) and close(got[1], mean_ranks[j], 1e-12)
                    and abs(got[2] - p) <= 1e-7 and row["told_apart"] == ("1" if p < 0.05 else "0")):
                failed.append(f"posthoc {row}: wanted ranks {mean_ranks[i]}, {mean_ranks[j]}, p {p}")
        print(f"friedman p {friedman['p_value']} (Demšar's F_F {f_f:.6f}, p {p_f:.6g}), CD {cd:.6f}, "
              f"{len(posthoc)} post-hoc rows")
    for line in failed:
        print("DIFFERS:", line)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
