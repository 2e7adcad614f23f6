#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/history_point.h"

namespace rechtecke {

// The best total of a search generation by generation, in bounded memory
// however long the search runs. Every generation is kept until Capacity
// points are held; then every other point goes and from then on only every
// second generation is kept, and so on, each time the points fill up. The
// latest generation is always there. Since a best total never rises, the
// kept points trace the same curve at any resolution coarser than their
// spacing.
class THistory {
 public:
  static constexpr std::size_t kCapacity = 1 << 16;  // 512 KiB of points

  THistory();

  void Clear();
  // Generations come in ascending order.
  void Add(std::int32_t generation, std::int32_t bestTotal);

  // The kept points, the latest last.
  const std::vector<THistoryPoint>& Points() const { return points_; }
  // At most `count` (>= 2) of the kept points, evenly spaced, the first and
  // the latest among them: what a chart draws.
  std::vector<THistoryPoint> Sample(std::size_t count) const;
  // Changes with every Add and Clear.
  std::uint64_t Version() const { return version_; }
  // Generations kept apart: 1 until the points first fill up.
  std::int32_t Stride() const { return stride_; }

 private:
  bool OnStride(std::int32_t generation) const { return (generation - 1) % stride_ == 0; }

  std::vector<THistoryPoint> points_;
  std::int32_t stride_ = 1;
  std::uint64_t version_ = 0;
};

// The best total as a staircase that never rises: from the generations
// where it fell (ascending, the first generation's first), at most `count`
// of them (>= 2, evenly chosen, the first and the latest among them), each
// step held until the next fall and the last until `latest`. Falls holds
// the falls drawn, to be marked.
struct TStaircase {
  std::vector<THistoryPoint> Line, Falls;
};
TStaircase Staircase(std::span<const THistoryPoint> falls, std::int32_t latest, std::size_t count);

// The axes of a search's curve, as the "Verlauf" window and the page draw
// it: generations from 1 to the least of 1, 2, 5 times a power of ten that
// holds `latest` (10 at least), totals on a log axis from 1 to the power of
// ten that holds `highest` (1000 at least). They change in steps, not with
// every generation.
struct TCurveAxes {
  double XMax = 10, YMax = 1000;
};
TCurveAxes CurveAxes(std::int32_t latest, double highest);

}  // namespace rechtecke
