/*
 * Computes 95 % intervals for one setting's ERT, or for the ratio of two, by one of three methods
 * that work on the log scale. The two public interval functions turn the spans into groups of runs
 * and hand samples without a finished run or a finite standard error to the plain bootstrap
 * functions. The rest pass through TrialInterval, which estimates, lets the chosen method find the
 * log ends, and takes these back by exp within the rate's bounds. Group 0 counts positively and
 * group 1, if there is one, negatively. Random draws come from a stream seeded by the caller, so
 * the order of draws is part of the result.
 */
#include "experiment/interval_trials.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

#include "ert_sums.h"
#include "resampling.h"

namespace rechtecke {

namespace {

// The normal quantile at 97.5 %: between -kZ975 and kZ975 lie 95 % of a standard normal.
constexpr double kZ975 = 1.959964;

// One run of a sample.
struct TRunTime {
  // What the run spent, which counts towards the ERT whether or not it finished.
  double Generations;
  bool Finished;
};
using TRunTimes = std::vector<TRunTime>;

// The runs of the estimate: one setting's, or A's and B's for a ratio.
using TGroups = std::vector<TRunTimes>;

// Finished runs come first. Resampled draws by index, so another order would give another interval
// for the same seed.
TRunTimes RunTimes(std::span<const double> finished, std::span<const double> unfinished) {
  TRunTimes runs;
  runs.reserve(finished.size() + unfinished.size());
  for (const double g : finished) runs.push_back({g, true});
  for (const double g : unfinished) runs.push_back({g, false});
  return runs;
}

TErtSums SumsOf(const TRunTimes& runs) {
  TErtSums sums;
  for (const TRunTime& run : runs) sums.Add(run.Generations, run.Finished);
  return sums;
}

// Every group's runs drawn with replacement, the first group's first.
TGroups Resampled(const TGroups& groups, TSplitMix& next) {
  TGroups drawn;
  for (const TRunTimes& runs : groups) {
    // Each group keeps its own size, so a ratio's two samples are not mixed. An empty group takes
    // no draw.
    TRunTimes& d = drawn.emplace_back(runs.size());
    for (TRunTime& run : d) run = runs[next.Below(runs.size())];
  }
  return drawn;
}

// Without a finished run the ERT counts as infinite, which sorts above every finite estimate.
double LogErt(const TErtSums& sums) {
  return sums.Reached == 0 ? kInfinite : std::log(sums.Ert());
}

// The log estimate (log ERT, or log ERT A - log ERT B) and its delta-method
// standard error. A ratio where neither finished says nothing: it counts as
// either infinity by the stream's next bit, as in BootstrapErtRatio.
struct TLogEstimate {
  double Value = 0, Se = kInfinite;
};

// The groups are independent, so their variances add: errors of 0.3 and 0.4 give 0.5. Only
// infinity minus infinity is NaN, and it must go before the values are sorted or compared. The
// coin takes a draw just in that case.
TLogEstimate Estimate(const TGroups& groups, TSplitMix& next) {
  const TErtSums a = SumsOf(groups[0]);
  if (groups.size() == 1) return {LogErt(a), a.LogSe()};
  const TErtSums b = SumsOf(groups[1]);
  double value = LogErt(a) - LogErt(b);
  if (std::isnan(value)) value = (next() & 1u) != 0 ? kInfinite : -kInfinite;
  return {value, std::hypot(a.LogSe(), b.LogSe())};
}

// The sign of a group in the log estimate.
double SignOf(std::size_t group) {
  return group == 0 ? 1.0 : -1.0;
}

double NormalCdf(double z) {
  return boost::math::cdf(boost::math::normal_distribution<double>(), z);
}

// The jackknife's acceleration: the skewness of the leave-one-out log
// estimates, each group's scaled by (n - 1) / n; 0 where leaving out a run
// leaves a group without a finished one.
double Acceleration(const TGroups& groups) {
  double squares = 0, cubes = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const TErtSums all = SumsOf(groups[g]);
    std::vector<double> left;
    for (const TRunTime& run : groups[g]) {
      // Takes the run out of a copy of the sums, so a group costs one pass instead of one for
      // every run left out.
      TErtSums without = all;
      without.Spent -= run.Generations;
      without.SpentSquares -= run.Generations * run.Generations;
      --without.Runs;
      if (run.Finished) {
        without.SpentFinished -= run.Generations;
        --without.Reached;
      }
      if (without.Reached == 0) return 0;
      left.push_back(std::log(without.Ert()));
    }
    const auto n = static_cast<double>(left.size());
    double mean = 0;
    for (const double v : left) mean += v / n;
    for (const double v : left) {
      // A run that raises the log estimate has a positive d in group 0; the sign turns this round
      // for B, whose ERT is subtracted.
      const double d = SignOf(g) * (n - 1) / n * (mean - v);
      squares += d * d;
      cubes += d * d * d;
    }
  }
  // With no spread among the leave-one-out estimates the quotient would be 0 / 0.
  return squares > 0 ? cubes / (6 * std::pow(squares, 1.5)) : 0;
}

std::pair<double, double> BcaEnds(const TGroups& groups, double estimate, int resamples,
                                  std::uint64_t seed) {
  TSplitMix next{seed};
  std::vector<double> values(static_cast<std::size_t>(resamples));
  double below = 0;
  for (double& v : values) {
    v = Estimate(Resampled(groups, next), next).Value;
    // Ties count half: of 1000 resamples, 480 below and 20 equal give 490, a share of 0.49 and so
    // a slightly negative bias.
    below += v < estimate ? 1 : v == estimate ? 0.5 : 0;
  }
  std::sort(values.begin(), values.end());
  const double r = resamples;
  // The clamp keeps the share off 0 and 1, where the normal quantile is infinite; with 1000
  // resamples it stays within 0.0005..0.9995.
  const double bias = boost::math::quantile(boost::math::normal_distribution<double>(),
                                            std::clamp(below / r, 0.5 / r, 1 - 0.5 / r));
  const double a = Acceleration(groups);
  // The share of the sorted resamples to read for z. Without bias and acceleration these are the
  // usual 0.025 and 0.975; a bias of 0.1 and an a of 0.05 give about 0.055 and 0.992. Where d is
  // not positive the formula has passed its pole, and the level goes to the outermost resample on
  // w's side.
  const auto level = [bias, a](double z) {
    const double w = bias + z, d = 1 - a * w;
    return d > 0 ? NormalCdf(bias + w / d) : (w > 0 ? 1.0 : 0.0);
  };
  return {SortedAt(values, level(-kZ975)), SortedAt(values, level(kZ975))};
}

std::pair<double, double> DeltaSkewEnds(const TGroups& groups, const TLogEstimate& estimate) {
  if (estimate.Se == 0) return {estimate.Value, estimate.Value};  // every run alike
  double cubes = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const TErtSums sums = SumsOf(groups[g]);
    const auto n = static_cast<double>(sums.Runs);
    const double mean = sums.Spent / n, share = static_cast<double>(sums.Reached) / n;
    for (const TRunTime& run : groups[g]) {
      // The run's pull on log(mean / share); a group's influences sum to 0. A finished run of 100
      // and an unfinished one of 300 have mean 200 and share 0.5, and so -1.5 and 1.5.
      const double influence = run.Generations / mean - (run.Finished ? 1 / share : 0.0);
      cubes += SignOf(g) * influence * influence * influence / (n * n * n);
    }
  }
  const double kappa = cubes / std::pow(estimate.Se, 3);
  // Moves both ends the same way and leaves the log width alone: a kappa of 0.3 shifts by about
  // 0.434, so the ends lie 1.526 errors below and 2.394 above the estimate.
  const double shift = kappa * (2 * kZ975 * kZ975 + 1) / 6;
  return {estimate.Value - estimate.Se * (kZ975 - shift),
          estimate.Value + estimate.Se * (kZ975 + shift)};
}

std::pair<double, double> DoubleBootstrapEnds(const TGroups& groups, const TLogEstimate& estimate,
                                              int resamples, int inner, std::uint64_t seed) {
  TSplitMix next{seed};
  std::vector<double> ts(static_cast<std::size_t>(resamples));
  std::vector<double> levels(ts.size());
  for (std::size_t k = 0; k < ts.size(); ++k) {
    // Kept by name because the inner resamples are drawn from this resample, not from the original
    // runs.
    const TGroups drawn = Resampled(groups, next);
    const TLogEstimate e = Estimate(drawn, next);
    ts[k] = Studentized(e.Value - estimate.Value, e.Se);
    // Such a resample gives the inner ones nothing finite to be measured against, so the sign of
    // its t alone sets the level.
    if (!std::isfinite(e.Value) || !std::isfinite(e.Se)) {
      levels[k] = ts[k] > 0 ? 1 : ts[k] < 0 ? 0 : 0.5;
      continue;
    }
    int atOrBelow = 0;
    for (int c = 0; c < inner; ++c) {
      const TLogEstimate f = Estimate(Resampled(drawn, next), next);
      atOrBelow += Studentized(f.Value - e.Value, f.Se) <= ts[k] ? 1 : 0;
    }
    // The share of inner t values at or below the outer one: 150 of 200 give 0.75.
    levels[k] = static_cast<double>(atOrBelow) / inner;
  }
  // The calibrated levels take the place of 0.025 and 0.975 in reading ts. Levels and ts are
  // sorted separately, as their pairing is no longer needed.
  const auto [low, high] = Percentiles95(levels);
  std::sort(ts.begin(), ts.end());
  // The ends cross over: the high t gives the low end, since t measures how far a resample lies
  // above the estimate.
  return {estimate.Value - estimate.Se * SortedAt(ts, high),
          estimate.Value - estimate.Se * SortedAt(ts, low)};
}

// The interval of exp(log estimate) from its log ends, kept within the
// bounds and never without the estimate.
TInterval Within(std::pair<double, double> logEnds, double estimate, const TInterval& bounds) {
  // The bounds come first and the estimate last, so the estimate wins if they disagree. An
  // infinite log end becomes 0 or infinity and is cut to the bound.
  return {std::min(estimate, std::max(bounds.Low, std::exp(logEnds.first))),
          std::max(estimate, std::min(bounds.High, std::exp(logEnds.second)))};
}

TInterval TrialInterval(TIntervalTrial trial, const TGroups& groups, const TInterval& bounds,
                        std::uint64_t seed, int resamples, int inner) {
  // The sample's own estimate is finite here, and so draws no coin.
  TSplitMix coin{seed};
  const TLogEstimate estimate = Estimate(groups, coin);
  std::pair<double, double> ends;
  switch (trial) {
    case TIntervalTrial::Bca:
      ends = BcaEnds(groups, estimate.Value, resamples, seed);
      break;
    case TIntervalTrial::DeltaSkew:
      ends = DeltaSkewEnds(groups, estimate);
      break;
    case TIntervalTrial::DoubleBootstrapT:
      ends = DoubleBootstrapEnds(groups, estimate, resamples, inner, seed);
      break;
  }
  return Within(ends, std::exp(estimate.Value), bounds);
}

}  // namespace

const char* IntervalTrialName(TIntervalTrial trial) {
  switch (trial) {
    case TIntervalTrial::Bca:
      return "BCa on the log scale";
    case TIntervalTrial::DeltaSkew:
      return "delta method on the log scale with a skewness correction";
    case TIntervalTrial::DoubleBootstrapT:
      return "bootstrap-t calibrated by a double bootstrap";
  }
  return "";
}

// Either span may be empty, but not both. `budget` serves the bounds, and `inner` matters only to
// the double bootstrap.
TInterval TrialErtInterval(TIntervalTrial trial, std::span<const double> finished,
                           std::span<const double> unfinished, double budget, std::uint64_t seed,
                           int resamples, int inner) {
  assert(finished.size() + unfinished.size() > 0 && resamples > 0 && inner > 0);
  const TGroups groups{RunTimes(finished, unfinished)};
  const TErtSums sums = SumsOf(groups[0]);
  // No finished run, or one run: the rate's bounds, as the bootstrap-t.
  if (sums.Reached == 0 || !std::isfinite(sums.LogSe()))
    return BootstrapErtT(finished, unfinished, budget, seed, resamples);
  return TrialInterval(trial, groups, RateBounds(sums, budget), seed, resamples, inner);
}

std::optional<TErtRatio> TrialErtRatio(TIntervalTrial trial, std::span<const double> finishedA,
                                       std::span<const double> unfinishedA,
                                       std::span<const double> finishedB,
                                       std::span<const double> unfinishedB, double budget,
                                       std::uint64_t seed, int resamples, int inner) {
  assert(resamples > 0 && inner > 0);
  const TGroups groups{RunTimes(finishedA, unfinishedA), RunTimes(finishedB, unfinishedB)};
  const TErtSums a = SumsOf(groups[0]), b = SumsOf(groups[1]);
  if (a.Reached == 0 || b.Reached == 0 || !std::isfinite(std::hypot(a.LogSe(), b.LogSe()))) {
    return BootstrapErtRatio(finishedA, unfinishedA, finishedB, unfinishedB, budget, seed,
                             resamples);
  }
  const TInterval boundsA = RateBounds(a, budget), boundsB = RateBounds(b, budget);
  // The ratio is least with A at its low bound and B at its high one: A in 100..400 and B in
  // 50..200 give 0.5..8.
  return TErtRatio{
      a.Ert() / b.Ert(),
      TrialInterval(trial, groups, {boundsA.Low / boundsB.High, boundsA.High / boundsB.Low}, seed,
                    resamples, inner)};
}

}  // namespace rechtecke
