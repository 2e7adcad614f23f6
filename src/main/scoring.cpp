#include "main/scoring.h"

#include <cstddef>

void FindOverlaps(const std::vector<TRechtList>& layouts, std::vector<TRechtList>& overlaps) {
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    const std::span<const TBaseRecht> squares = layouts[i].Items();
    const auto n = static_cast<std::int32_t>(squares.size());
    if (n < 2) continue;
    // Every pair writes a record into the next free slot; only an overlapping
    // pair moves on to the slot after it. This keeps the pair loop free of
    // branches on the data.
    TBaseRecht* const room = overlaps[i].Room(n * (n - 1) / 2);
    std::int32_t written = 0;
    for (std::int32_t k = 0; k < n; ++k) {
      const TRect a = squares[static_cast<std::size_t>(k)].Bounds();
      for (std::int32_t j = k + 1; j < n; ++j) {
        TRect common;
        const bool overlap = IntersectRect(common, a, squares[static_cast<std::size_t>(j)].Bounds());
        TBaseRecht record;
        record.SetLeft(common.Left);
        record.SetTop(common.Top);
        record.SetRight(common.Right);
        record.SetBottom(common.Bottom);
        room[written] = record;
        written += overlap ? 1 : 0;
      }
    }
    overlaps[i].Commit(written);
  }
}

void CalcOverlapAreas(const std::vector<TRechtList>& overlaps, std::span<std::int32_t> totals) {
  for (std::size_t i = 0; i < overlaps.size(); ++i) {
    std::int32_t total = 0;
    for (const TBaseRecht& r : overlaps[i].Items()) {
      total += (r.Bottom() - r.Top()) * (r.Right() - r.Left());
    }
    totals[i] = total;
  }
}
