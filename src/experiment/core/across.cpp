/*
 * Holds the numerics for judging settings across several problems: the area under a runtime
 * distribution with a bootstrap interval, and the Nemenyi test on mean ranks. AreaShare scores
 * single runs, and TAreaUnderEcdf averages such scores within a problem first and then over the
 * problems, so each problem weighs the same however many runs it has. The rank functions rest on
 * the studentized range distribution, which is integrated numerically and inverted by bisection.
 */
#include "experiment/across.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>

#include "resampling.h"

namespace rechtecke {

std::vector<std::int32_t> BudgetLadder(std::int32_t maxGenerations) {
  std::vector<std::int32_t> budgets;
  // For 2500 the ladder is 10, 100, 1000, 2500. The 64-bit counter keeps the last multiplication
  // by ten from overflowing when the limit is near the 32-bit maximum.
  for (std::int64_t b = 10; b < maxGenerations; b *= 10) {
    budgets.push_back(static_cast<std::int32_t>(b));
  }
  if (maxGenerations >= 1) budgets.push_back(maxGenerations);
  return budgets;
}

std::int32_t BestAt(const TRunResult& run, std::int32_t budget) {
  // A budget before the first history point still gets that point's total; a run without history
  // gives its final one.
  std::int32_t best = run.History.empty() ? run.BestTotal : run.History.front().BestTotal;
  for (const THistoryPoint& point : run.History) {
    if (point.Generation > budget) break;
    best = point.BestTotal;
  }
  return best;
}

double AreaShare(const TRunResult& run, const std::vector<std::int32_t>& targets,
                 std::int32_t budget) {
  if (targets.empty()) return 0;
  const double scale = std::log(static_cast<double>(budget));
  double sum = 0;
  for (const std::int32_t target : targets) {
    const std::optional<std::int32_t> at = ReachedAt(run, target);
    if (!at || *at > budget) continue;
    // With a budget of 1000, a target reached at generation 10 adds 1 - 1/3, about 0.67. A missed
    // target adds 0 but still counts in the divisor. A budget of 1 has logarithm 0, so a target
    // reached by then adds 1.
    sum += scale > 0 ? 1 - std::log(static_cast<double>(std::max(1, *at))) / scale : 1;
  }
  return sum / static_cast<double>(targets.size());
}

void TAreaUnderEcdf::AddProblem(const std::vector<double>& shares, std::uint64_t seed) {
  if (shares.empty()) return;
  const auto n = static_cast<std::uint64_t>(shares.size());
  double mean = 0;
  for (const double s : shares) mean += s;
  sum_ += mean / static_cast<double>(n);
  // Zeros are filled in on the first call only; later problems add to the same sums, so each entry
  // holds one resampled mean per problem.
  resampled_.resize(kResamples, 0.0);
  TSplitMix next{seed};
  for (double& total : resampled_) {
    double resample = 0;
    for (std::uint64_t i = 0; i < n; ++i) resample += shares[next.Below(n)];
    total += resample / static_cast<double>(n);
  }
  ++problems_;
  runs_ += static_cast<std::int64_t>(n);
}

std::optional<TAreaUnderEcdf::TArea> TAreaUnderEcdf::Area() const {
  if (problems_ == 0) return std::nullopt;
  const auto p = static_cast<double>(problems_);
  std::vector<double> sums = resampled_;
  const auto [low, high] = Percentiles95(sums);
  const double area = sum_ / p;
  // The bounds are widened where needed so that the interval contains the area itself.
  return TArea{area, std::min(area, low / p), std::max(area, high / p)};
}

namespace {

// k times the integral of phi(z) f(z) over the line, by Simpson's rule on
// [-9, 9 + q]; phi is negligible beyond.
template <typename F>
double NormalIntegral(double q, F&& f) {
  // Simpson's rule needs an even number of steps, for the weights 1, 4, 2, ..., 4, 1.
  constexpr int kSteps = 4000;
  const double from = -9, to = 9 + q, h = (to - from) / kSteps;
  const boost::math::normal_distribution<double> normal;
  double sum = 0;
  for (int i = 0; i <= kSteps; ++i) {
    const double z = from + h * i;
    const double weight = i == 0 || i == kSteps ? 1 : (i % 2 == 1 ? 4 : 2);
    sum += weight * boost::math::pdf(normal, z) * f(z, normal);
  }
  return sum * h / 3;
}

}  // namespace

// One of the k values is the greatest, at z, and the other k - 1 lie within q below it; the
// integral runs over z. Rounding can leave the result just outside 0 to 1, hence the clamp.
double StudentizedRangeCdf(double q, int k) {
  if (q <= 0) return 0;
  const double cdf =
      k * NormalIntegral(q, [q, k](double z, const auto& normal) {
        return std::pow(boost::math::cdf(normal, z) - boost::math::cdf(normal, z - q), k - 1);
      });
  return std::clamp(cdf, 0.0, 1.0);
}

// Bisection on the rising distribution function: about 45 halvings bring the range of 30 below
// 1e-12. Each costs a full integration.
double StudentizedRangeQuantile(double p, int k) {
  double low = 0, high = 30;
  for (int i = 0; i < 100 && high - low > 1e-12; ++i) {
    const double mid = (low + high) / 2;
    (StudentizedRangeCdf(mid, k) < p ? low : high) = mid;
  }
  return (low + high) / 2;
}

double NemenyiP(double meanRankA, double meanRankB, int k, std::int64_t n) {
  const double kk = k;
  const double se = std::sqrt(kk * (kk + 1) / (6 * static_cast<double>(n)));
  // The root of 2 converts a difference in standard errors to the studentized range's scale. For k
  // = 3 and n = 8 the error is 0.5, so ranks 1 apart give q of about 2.83.
  const double q = std::abs(meanRankA - meanRankB) / se * std::sqrt(2.0);
  return std::clamp(1 - StudentizedRangeCdf(q, k), 0.0, 1.0);
}

// The inverse of NemenyiP at 0.05: for k = 3 and n = 8 the quantile of about 3.31 gives a
// difference of about 1.17.
double CriticalDifference(int k, std::int64_t n) {
  const double kk = k;
  return StudentizedRangeQuantile(0.95, k) / std::sqrt(2.0) *
         std::sqrt(kk * (kk + 1) / (6 * static_cast<double>(n)));
}

}  // namespace rechtecke
