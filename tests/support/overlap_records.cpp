/*
 * Scores layouts by brute force: squares are intersected pair by pair into records, whose areas
 * are then summed, so a spot covered by three squares counts three times.
 */
#include "support/overlap_records.h"

#include <algorithm>

namespace rechtecke {

void FindLayoutOverlaps(const TRechtList& layout, TRechtList& overlaps) {
  for (std::int32_t k = 0; k < layout.Count(); ++k) {
    for (std::int32_t j = k + 1; j < layout.Count(); ++j) {
      const TBaseRecht& a = layout[k];
      const TBaseRecht& b = layout[j];
      TBaseRecht record;
      record.SetLeft(std::max(a.Left(), b.Left()));
      record.SetTop(std::max(a.Top(), b.Top()));
      record.SetRight(std::min(a.Right(), b.Right()));
      record.SetBottom(std::min(a.Bottom(), b.Bottom()));
      // Squares spanning 0 to 10 and 12 to 20 give left 12, right 10: an inverted rectangle,
      // dropped here.
      if (record.Left() < record.Right() && record.Top() < record.Bottom()) overlaps.Add(record);
    }
  }
}

// Indexes overlaps without growing it, so it needs at least layouts.size() lists beforehand.
void FindOverlaps(const std::vector<TRechtList>& layouts, std::vector<TRechtList>& overlaps) {
  for (std::size_t i = 0; i < layouts.size(); ++i) FindLayoutOverlaps(layouts[i], overlaps[i]);
}

// totals needs a slot per list; an empty list yields 0.
void CalcOverlapAreas(const std::vector<TRechtList>& overlaps, std::span<std::int32_t> totals) {
  for (std::size_t i = 0; i < overlaps.size(); ++i) {
    std::int32_t total = 0;
    for (const TBaseRecht& r : overlaps[i].Items()) {
      total += (r.Bottom() - r.Top()) * (r.Right() - r.Left());
    }
    totals[i] = total;
  }
}

std::int32_t LiteralTotal(const TRechtList& layout) {
  // Starts empty because FindLayoutOverlaps appends; leftover records would inflate the total.
  std::vector<TRechtList> overlaps(1);
  FindLayoutOverlaps(layout, overlaps.front());
  std::int32_t total = 0;
  CalcOverlapAreas(overlaps, {&total, 1});
  return total;
}

}  // namespace rechtecke
