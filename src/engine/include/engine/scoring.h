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

// What a problem allows, from its geometry alone. A square of half side S
// spans 2S on each axis and lies within the W x H picture (its centre from
// S to W - S).
//  - A layout without overlap exists exactly when the grid of
//    floor(W / 2S) x floor(H / 2S) squares holds N (always at S 0): each of
//    N squares that do not overlap holds its own point of a lattice of step
//    2S, shifted so that only that many of its points lie in the picture.
//  - The total is at least 4 S^2 N - W H: the summed pairwise
//    intersections are at least the summed areas less their union's.
struct TProblemBounds {
  bool OverlapFree = true;
  std::int64_t TotalAtLeast = 0;
};
TProblemBounds ProblemBounds(std::int32_t numbers, std::int32_t size, std::int32_t width,
                             std::int32_t height);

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
