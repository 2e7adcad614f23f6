/*
 * Works out the figures that describe and compare samples of runs: a proportion with its interval,
 * the expected running time, a median with its interval, and a rank test with effect size and
 * correction for several tests. The functions share no state and don't call one another. An
 * unfinished run enters as infinity, so the code relies on ranks and order, where infinity is
 * simply the largest value, and avoids arithmetic on it. The two median functions assert that
 * their input is sorted, whereas the two comparisons sort copies of their own.
 */
#include "experiment/statistics.h"

#include <algorithm>
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/normal.hpp>
#include <cassert>
#include <cmath>
#include <numeric>

namespace {

constexpr double kZ95 = 1.959964;

}  // namespace

// Five successes in ten trials give a share of 0.5 and an interval of about 0.237 to 0.763. Zero
// trials would divide by zero, hence the assertion.
TShare WilsonInterval(std::int64_t successes, std::int64_t trials) {
  assert(trials > 0 && successes >= 0 && successes <= trials);
  const auto n = static_cast<double>(trials);
  const double p = static_cast<double>(successes) / n;
  const double z2 = kZ95 * kZ95;
  const double denominator = 1 + z2 / n;
  const double centre = (p + z2 / (2 * n)) / denominator;
  const double half = kZ95 / denominator * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  // At 0 and at every trial the bound is exact, whatever the rounding.
  return {p, successes == 0 ? 0.0 : std::max(0.0, centre - half),
          successes == trials ? 1.0 : std::min(1.0, centre + half)};
}

// The generations of unfinished runs belong in the sum too: 300 generations in all with 2 runs
// finished give 150.
double ExpectedRunningTime(double allGenerations, std::int64_t finished) {
  return finished == 0 ? kInfinite : allGenerations / static_cast<double>(finished);
}

double CensoredMedian(const std::vector<double>& sorted) {
  assert(!sorted.empty() && std::is_sorted(sorted.begin(), sorted.end()));
  const std::size_t below = (sorted.size() - 1) / 2;
  if (sorted.size() % 2 == 1) return sorted[below];
  const double a = sorted[below], b = sorted[below + 1];
  // Must come before the interpolation, since infinity minus infinity is NaN.
  if (std::isinf(a) || std::isinf(b)) return kInfinite;
  return a + 0.5 * (b - a);
}

std::optional<TInterval> MedianInterval(const std::vector<double>& sorted) {
  assert(std::is_sorted(sorted.begin(), sorted.end()));
  const std::size_t n = sorted.size();
  if (n == 0) return std::nullopt;
  const boost::math::binomial_distribution<double> half(static_cast<double>(n), 0.5);
  // Counts how many ranks can be cut from each end while the tail stays below 2.5 %. For n = 10
  // the tail is 0.011 at 1 and 0.055 at 2, so l ends at 2 and the bounds are the 2nd and 9th
  // values. With five values or fewer l stays 0 and there is no interval.
  std::size_t l = 0;
  while (l < n && boost::math::cdf(half, static_cast<double>(l)) < 0.025) ++l;
  if (l < 1) return std::nullopt;
  return TInterval{sorted[l - 1], sorted[n - l]};
}

double MannWhitneyP(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n1 = x.size(), n2 = y.size(), n = n1 + n2;
  if (n1 == 0 || n2 == 0) return 1;
  // Midranks of the pooled values; infinities tie with each other.
  std::vector<std::pair<double, bool>> pooled;  // value, from x
  pooled.reserve(n);
  for (const double v : x) pooled.emplace_back(v, true);
  for (const double v : y) pooled.emplace_back(v, false);
  std::sort(pooled.begin(), pooled.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  double rankSumX = 0, tieTerm = 0;
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i;
    while (j < n && pooled[j].first == pooled[i].first) ++j;
    const auto t = static_cast<double>(j - i);
    // A tie group at indices 2 to 4 has j = 5 and holds ranks 3 to 5, so each member gets (3 + 5)
    // / 2 = 4.
    const double midrank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
    for (std::size_t k = i; k < j; ++k) {
      if (pooled[k].second) rankSumX += midrank;
    }
    tieTerm += t * t * t - t;
    i = j;
  }
  const auto m1 = static_cast<double>(n1), m2 = static_cast<double>(n2),
             m = static_cast<double>(n);
  const double u1 = rankSumX - m1 * (m1 + 1) / 2;
  // Taking the larger U makes the test two-sided and independent of which sample comes first.
  const double u = std::max(u1, m1 * m2 - u1);
  const double variance = m1 * m2 / 12 * ((m + 1) - tieTerm / (m * (m - 1)));
  if (!(variance > 0)) return 1;  // every value the same
  const double z = (u - m1 * m2 / 2 - 0.5) / std::sqrt(variance);
  const boost::math::normal_distribution<double> normal;
  // When U equals its mean, the continuity correction of 0.5 makes z negative and the doubled tail
  // exceeds 1, hence the clamp.
  return std::clamp(2 * boost::math::cdf(boost::math::complement(normal, z)), 0.0, 1.0);
}

std::vector<double> HolmAdjusted(const std::vector<double>& p) {
  const std::size_t m = p.size();
  std::vector<std::size_t> order(m);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&p](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  std::vector<double> adjusted(m);
  double running = 0;
  for (std::size_t k = 0; k < m; ++k) {
    // The smallest p is multiplied by m, the next by m - 1, and the running maximum keeps the
    // results in the order of p. For 0.01, 0.04, 0.03 this gives 0.03, 0.06, 0.06, returned in
    // input order.
    running = std::max(running, std::min(1.0, static_cast<double>(m - k) * p[order[k]]));
    adjusted[order[k]] = running;
  }
  return adjusted;
}

// Estimates the chance that a value of a is smaller than one of b, a tie counting half. For a =
// {1, 2} and b = {2, 3} the wins are 2 + 1.5, so the result is 3.5 / 4 = 0.875.
double VarghaDelaneyA(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.empty() || b.empty()) return 0.5;
  std::vector<double> sorted = b;
  std::sort(sorted.begin(), sorted.end());
  double wins = 0;
  for (const double u : a) {
    const auto [equalFrom, greaterFrom] = std::equal_range(sorted.begin(), sorted.end(), u);
    wins += static_cast<double>(sorted.end() - greaterFrom) +
            0.5 * static_cast<double>(greaterFrom - equalFrom);
  }
  return wins / (static_cast<double>(a.size()) * static_cast<double>(b.size()));
}
