/*
 * Keeps a bounded record of a search's best totals and prepares such points for plotting. Add
 * thins the stored points by doubling the stride whenever they outgrow the capacity, so a long
 * search loses detail but keeps its latest point. Staircase and CurveAxes hold no state.
 */
#include "form/history.h"

#include <algorithm>
#include <cmath>

namespace rechtecke {

THistory::THistory() {
  // One spare slot, because Add pushes before it thins.
  points_.reserve(kCapacity + 1);
}

void THistory::Clear() {
  points_.clear();
  stride_ = 1;
  ++version_;
}

void THistory::Add(std::int32_t generation, std::int32_t bestTotal) {
  ++version_;
  // The latest point stays only until the next one when it is off the stride.
  if (!points_.empty() && !OnStride(points_.back().Generation)) points_.pop_back();
  points_.push_back({generation, bestTotal});
  if (points_.size() <= kCapacity) return;
  // Full: keep every other point on the doubled stride, and the latest.
  const THistoryPoint latest = points_.back();
  stride_ *= 2;
  std::size_t kept = 0;
  for (const THistoryPoint& p : points_) {
    // Compacts in place, overwriting slots, which is why the latest point was copied first.
    if (OnStride(p.Generation)) points_[kept++] = p;
  }
  points_.resize(kept);
  if (points_.back() != latest) points_.push_back(latest);
}

std::vector<THistoryPoint> THistory::Sample(std::size_t count) const {
  if (points_.size() <= count) return points_;
  std::vector<THistoryPoint> sample;
  sample.reserve(count);
  const std::size_t last = points_.size() - 1;
  // Integer division spreads the indices: 8 points with a count of 4 give 0, 2, 4, then the last,
  // 7. A count of 1 skips the loop and so the division by zero.
  for (std::size_t i = 0; i + 1 < count; ++i) sample.push_back(points_[i * last / (count - 1)]);
  sample.push_back(points_.back());
  return sample;
}

TStaircase Staircase(std::span<const THistoryPoint> falls, std::int32_t latest, std::size_t count) {
  TStaircase staircase;
  if (falls.empty()) return staircase;
  if (falls.size() <= count) {
    staircase.Falls.assign(falls.begin(), falls.end());
  } else {
    const std::size_t last = falls.size() - 1;
    for (std::size_t i = 0; i + 1 < count; ++i)
      staircase.Falls.push_back(falls[i * last / (count - 1)]);
    staircase.Falls.push_back(falls.back());
  }
  for (std::size_t i = 0; i < staircase.Falls.size(); ++i) {
    const THistoryPoint& fall = staircase.Falls[i];
    // A corner at the old total makes the step: (1, 900) and (4, 700) give (1, 900), (4, 900), (4,
    // 700).
    if (i > 0) staircase.Line.push_back({fall.Generation, staircase.Falls[i - 1].BestTotal});
    staircase.Line.push_back(fall);
  }
  if (latest > staircase.Line.back().Generation) {
    staircase.Line.push_back({latest, staircase.Line.back().BestTotal});
  }
  return staircase;
}

TCurveAxes CurveAxes(std::int32_t latest, double highest) {
  // The least of 1, 2, 5, 10, 20, 50, ... that holds the latest.
  const double last = std::max(10, latest);
  double x = 0;
  for (double step = 1; x == 0; step *= 10) {
    for (const double f : {1.0, 2.0, 5.0}) {
      if (x == 0 && f * step >= last) x = f * step;
    }
  }
  // A latest of 130 and a highest of 1200 give 200 and 10000.
  return {x, std::pow(10.0, std::ceil(std::log10(std::max(1000.0, highest))))};
}

}  // namespace rechtecke
