#include "experiment/ert_intervals.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

#include "ert_sums.h"
#include "resampling.h"

namespace rechtecke {

TInterval BootstrapErtT(std::span<const double> finished, std::span<const double> unfinished,
                        double budget, std::uint64_t seed, int resamples) {
  assert(finished.size() + unfinished.size() > 0 && resamples > 0);
  TErtSums sample;
  for (const double g : finished) sample.Add(g, true);
  for (const double g : unfinished) sample.Add(g, false);
  const auto [least, most] = RateBounds(sample, budget);
  // No run finished: the success rate alone bounds the ERT from below.
  if (sample.Reached == 0) return {least, kInfinite};
  const double ert = sample.Ert(), se = sample.LogSe();
  if (!std::isfinite(se)) return {least, most};  // one run

  TSplitMix next{seed};
  std::vector<double> ts(static_cast<std::size_t>(resamples));
  for (double& t : ts) {
    const TErtSums r = Resample(finished, unfinished, next);
    const double difference = r.Reached == 0 ? kInfinite : std::log(r.Ert()) - std::log(ert);
    t = Studentized(difference, r.LogSe());
  }
  const auto [low, high] = Percentiles95(ts);
  // Never without the estimate itself (runs that stopped short of the
  // budget could move the bounds of the rate past it).
  return {std::min(ert, std::max(least, ert * std::exp(-high * se))),
          std::max(ert, std::min(most, ert * std::exp(-low * se)))};
}

TInterval BootstrapErt(std::span<const double> finished, std::span<const double> unfinished,
                       std::uint64_t seed, int resamples) {
  assert(finished.size() + unfinished.size() > 0 && resamples > 0);
  TSplitMix next{seed};
  std::vector<double> erts(static_cast<std::size_t>(resamples));
  for (double& ert : erts) ert = Resample(finished, unfinished, next).Ert();
  const auto [low, high] = Percentiles95(erts);
  return {low, high};
}

std::optional<TErtRatio> BootstrapErtRatio(std::span<const double> finishedA,
                                           std::span<const double> unfinishedA,
                                           std::span<const double> finishedB,
                                           std::span<const double> unfinishedB, double budget,
                                           std::uint64_t seed, int resamples) {
  assert(finishedA.size() + unfinishedA.size() > 0 && resamples > 0);
  assert(finishedB.size() + unfinishedB.size() > 0);
  TErtSums a, b;
  for (const double g : finishedA) a.Add(g, true);
  for (const double g : unfinishedA) a.Add(g, false);
  for (const double g : finishedB) b.Add(g, true);
  for (const double g : unfinishedB) b.Add(g, false);
  if (a.Reached == 0 && b.Reached == 0) return std::nullopt;
  const TInterval boundsA = RateBounds(a, budget), boundsB = RateBounds(b, budget);
  const double least = boundsA.Low / boundsB.High;  // 0 when B has no finished run
  const double most = boundsA.High / boundsB.Low;   // infinite when A has none
  if (a.Reached == 0) return TErtRatio{kInfinite, {least, kInfinite}};
  if (b.Reached == 0) return TErtRatio{0, {0, most}};
  const double ratio = a.Ert() / b.Ert();
  const double se = std::hypot(a.LogSe(), b.LogSe());
  if (!std::isfinite(se)) return TErtRatio{ratio, {least, most}};  // a sample of one run

  TSplitMix next{seed};
  std::vector<double> ts(static_cast<std::size_t>(resamples));
  for (double& t : ts) {
    // Both samples from the one stream, A's runs first.
    const TErtSums ra = Resample(finishedA, unfinishedA, next);
    const TErtSums rb = Resample(finishedB, unfinishedB, next);
    double difference = 0;
    if (ra.Reached == 0 && rb.Reached == 0) {
      difference = std::numeric_limits<double>::quiet_NaN();
    } else if (ra.Reached == 0 || rb.Reached == 0) {
      difference = ra.Reached == 0 ? kInfinite : -kInfinite;
    } else {
      difference = std::log(ra.Ert() / rb.Ert()) - std::log(ratio);
    }
    // A resample where neither finished says nothing about the ratio: it
    // counts as the least likely outcome on the side that widens the
    // interval most, i.e. as both infinities (half the time each).
    if (std::isnan(difference)) difference = (next() & 1u) != 0 ? kInfinite : -kInfinite;
    t = Studentized(difference, std::hypot(ra.LogSe(), rb.LogSe()));
  }
  const auto [low, high] = Percentiles95(ts);
  return TErtRatio{ratio,
                   {std::min(ratio, std::max(least, ratio * std::exp(-high * se))),
                    std::max(ratio, std::min(most, ratio * std::exp(-low * se)))}};
}

}  // namespace rechtecke
