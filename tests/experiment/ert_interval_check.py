#!/usr/bin/env python3
"""Recomputes summary.csv's ERT interval (ert_low, ert_high) of every setting
of an experiment folder from runs.csv and experiment.json alone, by the
method that ert_interval names ("bootstrap-t-log"), written here from its
description and not from the program's code:

- the runs' generations, the finished ones sorted, then the unfinished ones
  sorted (each at the budget);
- 1,000 resamples with replacement, an index below n from a splitmix64
  stream seeded by (seed << 32) ^ (((N * 101 + S) * 101 + V) * 51 + M), by
  multiply-shift of the draw's top 32 bits;
- each resample's t = (log ERT* - log ERT) / se*, se the delta-method
  standard error of log ERT: the sample deviation of T/mean(T) - F/mean(F)
  over sqrt(n); t infinite for a resample with no finished run;
- the interval ERT exp(-t[97.5 %] se) .. ERT exp(-t[2.5 %] se), kept within
  budget (1 - p_high) / p_high (and 1) .. budget / p_low, p_low and p_high the
  success rate's Wilson bounds, and never without the ERT itself;
- without a finished run, budget (1 - p_high) / p_high .. infinity.

Prints a row per setting; exits 1 when a bound differs by more than 1e-9
relative.

usage: ert_interval_check.py EXPERIMENT_DIR
"""
import csv
import json
import math
import sys

import folder_settings

MASK = (1 << 64) - 1
Z95 = 1.959964


def splitmix(seed):
    state = seed
    while True:
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        yield z ^ (z >> 31)


def wilson(successes, trials):
    n = trials
    p = successes / n
    z2 = Z95 * Z95
    denominator = 1 + z2 / n
    centre = (p + z2 / (2 * n)) / denominator
    half = Z95 / denominator * math.sqrt(p * (1 - p) / n + z2 / (4 * n * n))
    return (0.0 if successes == 0 else max(0.0, centre - half),
            1.0 if successes == trials else min(1.0, centre + half))


def sums(values):
    """(spent, squares, spent finished, reached, runs) of (generations, finished) pairs."""
    spent = squares = spent_finished = 0.0
    reached = runs = 0
    for g, done in values:
        spent += g
        squares += g * g
        runs += 1
        if done:
            spent_finished += g
            reached += 1
    return spent, squares, spent_finished, reached, runs


def log_se(s):
    spent, squares, spent_finished, reached, runs = s
    if reached == 0 or runs < 2 or spent <= 0:
        return math.inf
    n = float(runs)
    t, p = spent / n, reached / n
    total = squares / (t * t) + reached / (p * p) - 2 * spent_finished / (t * p)
    return math.sqrt(max(0.0, total) / (n - 1) / n)


def studentized(difference, se):
    """A resample's t: its distance on the log scale over its own standard error."""
    if difference == 0:
        return 0.0
    if se > 0 and math.isfinite(se):
        return difference / se
    return math.copysign(math.inf, difference)


def ends(ts, estimate, se, least, most):
    """The interval estimate exp(-t[97.5 %] se) .. estimate exp(-t[2.5 %] se), within
    least .. most and never without the estimate."""
    ts = sorted(ts)

    def at(share):
        return ts[min(math.ceil(share * len(ts)) - 1, len(ts) - 1)]

    return (min(estimate, max(least, estimate * math.exp(-at(0.975) * se))),
            max(estimate, min(most, estimate * math.exp(-at(0.025) * se))))


def interval(finished, unfinished, budget, seed, resamples=1000):
    values = [(g, True) for g in finished] + [(g, False) for g in unfinished]
    sample = sums(values)
    p_low, p_high = wilson(sample[3], sample[4])
    least = max(1.0, budget * (1 - p_high) / p_high)
    if sample[3] == 0:
        # No run finished: the success rate's Wilson bound alone.
        return least, math.inf
    ert = sample[0] / sample[3]
    se = log_se(sample)
    most = budget / p_low
    if math.isinf(se):
        return least, most
    draws = splitmix(seed)
    n = len(values)
    ts = []
    for _ in range(resamples):
        picked = [values[((next(draws) >> 32) * n) >> 32] for _ in range(n)]
        r = sums(picked)
        difference = math.inf if r[3] == 0 else math.log(r[0] / r[3]) - math.log(ert)
        ts.append(studentized(difference, log_se(r)))
    return ends(ts, ert, se, least, most)


def main():
    folder = sys.argv[1]
    experiment = folder_settings.load(folder)
    seed = experiment["seed"]
    settings = {}
    with open(f"{folder}/runs.csv", encoding="ascii") as f:
        for row in csv.DictReader(f):
            key = folder_settings.setting(row, experiment)
            finished, unfinished = settings.setdefault(key, ([], []))
            spent = float(folder_settings.cost(row, "generations"))
            (finished if row["finished"] == "1" else unfinished).append(spent)
    failed = 0
    with open(f"{folder}/summary.csv", encoding="ascii") as f:
        for row in csv.DictReader(f):
            key = folder_settings.setting(row, experiment)
            if key not in settings:
                continue
            if row["ert_interval"] != "bootstrap-t-log":
                print(f"{key}: unknown method {row['ert_interval']}")
                failed += 1
                continue
            finished, unfinished = settings[key]
            # What an unfinished run spent: the budget, in whole steps.
            budget = unfinished[0] if unfinished else experiment["budget"]
            low, high = interval(sorted(finished), sorted(unfinished), budget,
                                 ((seed << 32) ^ folder_settings.key(experiment, key)) & MASK)
            written = float(row["ert_low"]), float(row["ert_high"])
            same = all(a == b or (math.isfinite(a) and abs(a - b) <= 1e-9 * abs(b))
                       for a, b in zip((low, high), written))
            print(f"{folder_settings.name(key)}: recomputed [{low:.6g}, {high:.6g}], "
                  f"written [{written[0]:.6g}, {written[1]:.6g}]{'' if same else '  DIFFERS'}")
            failed += not same
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
