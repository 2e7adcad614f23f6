#pragma once

// Statistics as the benchmarking of evolutionary search reports them. A run
// that did not finish within its budget is censored: its generations count
// as infinite (larger than every finished run's, equal to every other
// unfinished run's), never dropped.

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace rechtecke {

inline constexpr double kInfinite = std::numeric_limits<double>::infinity();

// A share with its 95 % Wilson score interval.
struct TShare {
  double Rate = 0, Low = 0, High = 0;
};
TShare WilsonInterval(std::int64_t successes, std::int64_t trials);

// The expected running time: all runs' generations, finished or not, over
// the finished runs; infinite when none finished.
double ExpectedRunningTime(double allGenerations, std::int64_t finished);

// The type-7 median of sorted values that may hold infinities; a median
// between a finite value and an infinite one is infinite. Needs a value.
double CensoredMedian(const std::vector<double>& sorted);

// The distribution-free 95 % interval of the median of n sorted values:
// l is the least k with P(Binomial(n, 1/2) <= k) >= 0.025, the interval
// [x(l), x(n - l + 1)] (1-based). Nothing when l < 1 (n < 6).
struct TInterval {
  double Low = 0, High = 0;
};
std::optional<TInterval> MedianInterval(const std::vector<double>& sorted);

// The two-sided Mann-Whitney U test of x against y by the normal
// approximation, with the tie correction and a continuity correction of 0.5
// (scipy.stats.mannwhitneyu(x, y, alternative='two-sided',
// method='asymptotic')); 1 when every value of both is the same.
double MannWhitneyP(const std::vector<double>& x, const std::vector<double>& y);

// Holm's step-down adjustment of p-values, in their order: monotone in the
// p-values and at most 1.
std::vector<double> HolmAdjusted(const std::vector<double>& p);

// The Vargha-Delaney effect size: the probability that a value of a is less
// than a value of b, ties counting one half.
double VarghaDelaneyA(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace rechtecke
