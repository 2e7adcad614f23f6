#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/population.h"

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

}  // namespace rechtecke
