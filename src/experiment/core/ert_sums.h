#pragma once

// The sums of a sample of runs that the ERT and its standard error need,
// their resampling and what the success rate alone bounds, private to the
// experiment library: shared by the studentized bootstrap of the ERT and its
// ratio and by the intervals tried against it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "experiment/statistics.h"
#include "resampling.h"

namespace rechtecke {

// The sums of a sample of runs that the ERT and its standard error need.
struct TErtSums {
  double Spent = 0, SpentSquares = 0, SpentFinished = 0;
  std::int64_t Reached = 0, Runs = 0;

  void Add(double generations, bool finished) {
    Spent += generations;
    SpentSquares += generations * generations;
    ++Runs;
    if (finished) {
      SpentFinished += generations;
      ++Reached;
    }
  }
  double Ert() const { return ExpectedRunningTime(Spent, Reached); }
  // The delta-method standard error of log ERT: the sample deviation of
  // T/mean(T) - F/mean(F) over the square root of the runs.
  double LogSe() const {
    if (Reached == 0 || Runs < 2 || Spent <= 0) return kInfinite;
    const auto n = static_cast<double>(Runs);
    const double t = Spent / n, p = static_cast<double>(Reached) / n;
    const double squares = SpentSquares / (t * t) + static_cast<double>(Reached) / (p * p) -
                           2 * SpentFinished / (t * p);
    return std::sqrt(std::max(0.0, squares) / (n - 1) / n);
  }
};

// A resample's sums: n runs drawn with replacement, an index below n (at
// most kMaxRepeat) from the top 32 bits of a draw, by multiply-shift.
inline TErtSums Resample(std::span<const double> finished, std::span<const double> unfinished,
                         TSplitMix& next) {
  const std::uint64_t n = finished.size() + unfinished.size();
  TErtSums sums;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::size_t pick = next.Below(n);
    if (pick < finished.size()) {
      sums.Add(finished[pick], true);
    } else {
      sums.Add(unfinished[pick - finished.size()], false);
    }
  }
  return sums;
}

// What the success rate alone bounds: every unfinished run costs the
// budget, and no run costs more, so budget (1 - p) / p <= ERT <= budget / p,
// with p at the ends of its Wilson interval (and the ERT at least one
// generation). Without a finished run the upper end is infinite.
inline TInterval RateBounds(const TErtSums& sample, double budget) {
  const TShare rate = WilsonInterval(sample.Reached, sample.Runs);
  return {std::max(1.0, budget * (1 - rate.High) / rate.High),
          rate.Low > 0 ? budget / rate.Low : kInfinite};
}

// The studentized statistic of a resample: its estimate's distance from
// the sample's on the log scale, over its own standard error.
inline double Studentized(double difference, double se) {
  if (difference == 0) return 0;
  return se > 0 && std::isfinite(se) ? difference / se : std::copysign(kInfinite, difference);
}

}  // namespace rechtecke
