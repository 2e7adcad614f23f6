#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/population.h"
#include "toolkit/raster/trect.h"

namespace rechtecke {

// The squares of one layout as four edge arrays.
template <class T>
struct TEdgeArrays {
  std::vector<T> Left, Top, Right, Bottom;
};

// Working storage of scoring. Whoever scores again and again keeps one and
// passes it in, so that scoring allocates nothing once it has seen its
// largest layout (the engine owns one, as it owns the painter's). Totals are
// summed over 16-bit edges, eight pairs at a time, whenever every edge of the
// layout fits; the 32-bit edges serve the rest.
struct TScoringScratch {
  TEdgeArrays<std::int32_t> Wide;
  TEdgeArrays<std::int16_t> Narrow;
};

// totals[i] := the summed area of all pairwise intersections of the squares
// of layouts[i], computed without keeping a single record.
void CalcLayoutTotals(const std::vector<TRechtList>& layouts, std::span<std::int32_t> totals,
                      TScoringScratch& scratch);

// One layout whose squares move one at a time, for searches that change one
// square a step: it keeps the layout's total, and finds the total after a
// move of one square from that square's N - 1 pairs alone, in the arithmetic
// of CalcLayoutTotals (the same totals, wrapping as they wrap).
class TMovingLayout {
 public:
  // Takes the layout's squares and scores them whole.
  void Load(const TRechtList& layout);
  std::int32_t Count() const { return n_; }
  std::int32_t Total() const { return total_; }
  // The edges of square k.
  TRect Place(std::int32_t k) const;
  // The total the layout would have with square k at `place` instead.
  std::int32_t TotalWith(std::int32_t k, const TRect& place) const;
  // Puts square k at `place`; `total` is what TotalWith gave for it.
  void Move(std::int32_t k, const TRect& place, std::int32_t total);

 private:
  TScoringScratch edges_;  // both kept; Narrow serves while every edge fits it
  bool narrow_ = false;
  std::int32_t n_ = 0;
  std::int32_t total_ = 0;
};

}  // namespace rechtecke
