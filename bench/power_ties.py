#!/usr/bin/env python3
"""What ties from censoring do to power_a12_042: the two-sided Mann-Whitney
test (scipy, asymptotic, tie-corrected) at 0.05 between 50 and 50 runs of
N(0, 1) and N(d, 1) with A12 0.42, uncensored and with 30 % and 70 % of
the runs cut at a common budget (tied above every finished one), against
the column's formula. Prints a line a censoring; asserts nothing.

usage: power_ties.py [SAMPLES]
"""
import math
import sys

import numpy as np
from scipy import stats


def formula(n1, n2, level=0.05):
    shift = 0.08 * math.sqrt(12 * n1 * n2 / (n1 + n2 + 1))
    z = stats.norm.isf(level / 2)
    return stats.norm.cdf(shift - z) + stats.norm.cdf(-shift - z)


def main():
    samples = int(sys.argv[1]) if len(sys.argv) > 1 else 4000
    rng = np.random.default_rng(7)
    n = 50
    d = math.sqrt(2) * stats.norm.ppf(0.58)  # P(X < Y) = 0.58: A12 0.42
    unfinished = 1e9
    for cut in (0.0, 0.3, 0.7):
        pool = np.concatenate([rng.normal(0, 1, 200000), rng.normal(d, 1, 200000)])
        budget = np.inf if cut == 0 else np.quantile(pool, 1 - cut)

        def runs(shift, size):
            values = rng.normal(shift, 1, size)
            return np.where(values > budget, unfinished, values)

        found = sum(stats.mannwhitneyu(runs(0, n), runs(d, n), alternative="two-sided",
                                       method="asymptotic").pvalue < 0.05
                    for _ in range(samples))
        x, y = runs(0, 400000), runs(d, 400000)
        a12 = 1 - (np.mean(x < y) + 0.5 * np.mean(x == y))
        print(f"{cut:4.0%} cut: A12 {a12:.3f}, the test finds it in {found / samples:6.1%} of "
              f"{samples} samples; power_a12_042 says {formula(n, n):.1%}")


if __name__ == "__main__":
    main()
