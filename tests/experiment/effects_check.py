#!/usr/bin/env python3
"""Recomputes comparison.csv's effect columns of every row of an experiment
folder from runs.csv and experiment.json alone, written here from the
columns' description and not from the program's code:

- a12: the chance that a run of the other setting needs fewer generations
  than a run of this one, ties counting one half (unfinished runs tied above
  every finished one);
- a12_low, a12_high: A12 -+ t(0.975, df) se, cut to [0, 1], se taken from
  scipy.stats.brunnermunzel's statistic ((A12 - 1/2) / se), df by Welch and
  Satterthwaite's rule from both samples' placement variances; where those
  variances are 0 (the samples apart, or all tied), Newcombe's score
  interval (his method 5): every theta with (A12 - theta)^2 at most
  1.96^2 theta (1 - theta) / (n1 n2) (1 + (n - 1)(1 - theta) / (2 - theta)
  + (n - 1) theta / (1 + theta)), n = (n1 + n2) / 2, found by brentq;
- ert_ratio and its bounds: the ERT of this setting over the other's, by the
  studentized bootstrap on the log scale, both samples drawn from one
  splitmix64 stream (this setting's runs first), seeded by
  ((seed << 32) ^ key(this)) * 0x9E3779B97F4A7C15 + key(other); empty when
  neither setting has a finished run;
- power_a12_042: the power of a two-sided test at 0.05 over the number of
  comparisons in Holm's family (the problem's, or the experiment's), for an
  A12 of 0.42, by Noether's normal approximation with U's exact null
  variance and both tails: Phi(d - z) + Phi(-d - z), d = 0.08 sqrt(12 n1 n2
  / (n1 + n2 + 1)), from scipy.stats.norm.

Prints a row per comparison; exits 1 when a value differs by more than 1e-9
relative (1e-6 for what scipy's statistic gives).

usage: effects_check.py EXPERIMENT_DIR
"""
import csv
import json
import math
import os
import sys

import folder_settings

from scipy import optimize, stats

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ert_interval_check import MASK, ends, log_se, splitmix, studentized, sums, wilson  # noqa: E402

UNFINISHED = 1e15  # above every finished run, for scipy


def a12(other, this):
    wins = sum((o < t) + 0.5 * (o == t) for o in other for t in this)
    return wins / (len(other) * len(this))


def newcombe(estimate, n1, n2):
    z = stats.norm.isf(0.025)
    n = (n1 + n2) / 2

    def gap(theta):
        v = theta * (1 - theta) / (n1 * n2) * (1 + (n - 1) * (1 - theta) / (2 - theta)
                                              + (n - 1) * theta / (1 + theta))
        return (estimate - theta) ** 2 - z * z * v

    # Just beside the estimate theta lies inside: the roots are bracketed
    # there, not at the estimate, where the gap is 0 at 0 and 1.
    low = 0.0 if gap(0.0) <= 0 else optimize.brentq(gap, 0.0, estimate - 1e-9, xtol=1e-15)
    high = 1.0 if gap(1.0) <= 0 else optimize.brentq(gap, estimate + 1e-9, 1.0, xtol=1e-15)
    return low, high


def a12_interval(other, this):
    n1, n2 = len(other), len(this)
    if n1 < 2 or n2 < 2:
        return 0.0, 1.0
    estimate = a12(other, this)
    # Placements of each sample among the other, for the degrees of freedom.
    of_this = [sum((o < t) + 0.5 * (o == t) for o in other) / n1 for t in this]
    of_other = [sum((t < o) + 0.5 * (o == t) for t in this) / n2 for o in other]

    def variance(values):
        mean = sum(values) / len(values)
        return sum((v - mean) ** 2 for v in values) / (len(values) - 1)

    part1, part2 = variance(of_other) / n1, variance(of_this) / n2
    if part1 + part2 <= 0:
        return newcombe(estimate, n1, n2)
    if estimate != 0.5:
        statistic = stats.brunnermunzel(other, this).statistic
        se = (estimate - 0.5) / statistic
    else:
        se = math.sqrt(part1 + part2)
    df = (part1 + part2) ** 2 / (part1 ** 2 / (n1 - 1) + part2 ** 2 / (n2 - 1))
    half = stats.t.ppf(0.975, df) * se
    return max(0.0, estimate - half), min(1.0, estimate + half)


def power(n1, n2, family):
    shift = 0.08 * math.sqrt(12 * n1 * n2 / (n1 + n2 + 1))
    critical = stats.norm.isf(0.05 / family / 2)
    return stats.norm.cdf(shift - critical) + stats.norm.cdf(-shift - critical)


def bounds(s, budget):
    p_low, p_high = wilson(s[3], s[4])
    return max(1.0, budget * (1 - p_high) / p_high), (budget / p_low if p_low > 0 else math.inf)


def ratio_interval(a, b, budget, seed, resamples=1000):
    sa, sb = sums(a), sums(b)
    if sa[3] == 0 and sb[3] == 0:
        return None
    least_a, most_a = bounds(sa, budget)
    least_b, most_b = bounds(sb, budget)
    least, most = least_a / most_b, (most_a / least_b)
    if sa[3] == 0:
        return math.inf, least, math.inf
    if sb[3] == 0:
        return 0.0, 0.0, most
    ratio = (sa[0] / sa[3]) / (sb[0] / sb[3])
    se = math.hypot(log_se(sa), log_se(sb))
    if math.isinf(se):
        return ratio, least, most
    draws = splitmix(seed)
    ts = []
    for _ in range(resamples):
        ra = sums([a[((next(draws) >> 32) * len(a)) >> 32] for _ in range(len(a))])
        rb = sums([b[((next(draws) >> 32) * len(b)) >> 32] for _ in range(len(b))])
        if ra[3] == 0 and rb[3] == 0:
            difference = math.inf if next(draws) & 1 else -math.inf
        elif ra[3] == 0:
            difference = math.inf
        elif rb[3] == 0:
            difference = -math.inf
        else:
            difference = math.log((ra[0] / ra[3]) / (rb[0] / rb[3])) - math.log(ratio)
        ts.append(studentized(difference, math.hypot(log_se(ra), log_se(rb))))
    return (ratio, *ends(ts, ratio, se, least, most))


def close(a, b, tolerance):
    if math.isinf(a) or math.isinf(b):
        return a == b
    return abs(a - b) <= tolerance * max(abs(b), 1e-300) or a == b


def main():
    folder = sys.argv[1]
    experiment = folder_settings.load(folder)
    budget, seed = experiment["budget"], experiment["seed"]
    runs = {}
    with open(f"{folder}/runs.csv", encoding="ascii") as f:
        for row in csv.DictReader(f):
            key = folder_settings.setting(row, experiment)
            runs.setdefault(key, []).append((float(folder_settings.cost(row, "generations")),
                                             row["finished"] == "1"))
    with open(f"{folder}/comparison.csv", encoding="ascii") as f:
        rows = list(csv.DictReader(f))
    families = {}
    for row in rows:
        family = "all" if experiment.get("holm") == "experiment" else (row["numbers"], row["size"])
        families[family] = families.get(family, 0) + 1
    failed = 0
    for row in rows:
        this = folder_settings.setting(row, experiment)
        other = folder_settings.setting(row, experiment, other=True)
        family = "all" if experiment.get("holm") == "experiment" else (row["numbers"], row["size"])

        def ordered(key):
            done = sorted(g for g, f in runs[key] if f)
            left = sorted(g for g, f in runs[key] if not f)
            return [(g, True) for g in done] + [(g, False) for g in left]

        def generations(key):
            return [g if f else UNFINISHED for g, f in runs[key]]

        expected = {"a12": a12(generations(other), generations(this))}
        low, high = a12_interval(generations(other), generations(this))
        expected["a12_low"], expected["a12_high"] = low, high
        expected["power_a12_042"] = power(len(runs[this]), len(runs[other]), families[family])
        key = [folder_settings.key(experiment, k) for k in (this, other)]
        ratio = ratio_interval(ordered(this), ordered(other), budget,
                               ((((seed << 32) ^ key[0]) * 0x9E3779B97F4A7C15) + key[1]) & MASK)
        differs = []
        for column, value in expected.items():
            tolerance = 1e-6 if column.startswith("a12_") else 1e-9
            if not close(float(row[column]), value, tolerance):
                differs.append(f"{column} {row[column]} wanted {value!r}")
        written = tuple(row[c] for c in ("ert_ratio", "ert_ratio_low", "ert_ratio_high"))
        if ratio is None:
            if written != ("", "", ""):
                differs.append(f"ert_ratio {written} wanted empty")
        elif not all(close(float(w), r, 1e-9) for w, r in zip(written, ratio)):
            differs.append(f"ert_ratio {written} wanted {ratio}")
        print(f"{this} vs {other}: A12 {expected['a12']:.4g} [{low:.4g}, {high:.4g}], "
              f"ratio {'none' if ratio is None else '%.4g [%.4g, %.4g]' % ratio}"
              f"{'  DIFFERS: ' + '; '.join(differs) if differs else ''}")
        failed += bool(differs)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
