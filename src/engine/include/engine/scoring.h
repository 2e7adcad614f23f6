#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/population.h"

// The squares of one layout as four edge arrays.
template <class T>
struct TEdgeArrays {
  std::vector<T> Left, Top, Right, Bottom;
};

// Working storage of scoring. Whoever scores again and again keeps one and
// passes it in, so that scoring allocates nothing once it has seen its
// largest layout (the engine owns one, as it owns the painter's). Totals are
// summed over 16-bit edges, eight pairs at a time, whenever every edge of the
// layout fits; the 32-bit edges serve the rest and the records.
struct TScoringScratch {
  TEdgeArrays<std::int32_t> Wide;
  TEdgeArrays<std::int16_t> Narrow;
};

// For every layout i, tests every pair of its squares (0,1), (0,2), ...,
// (n-2, n-1) once and appends one overlap record per overlapping pair to
// overlaps[i], in that pair order. A record holds the common rectangle of the
// two squares in its four edges; its centre and colour are 0. Squares that
// only touch do not overlap. The lists are appended to, never emptied here.
void FindOverlaps(const std::vector<TRechtList>& layouts, std::vector<TRechtList>& overlaps,
                  TScoringScratch& scratch);
// The same for one layout and its list.
void FindLayoutOverlaps(const TRechtList& layout, TRechtList& overlaps, TScoringScratch& scratch);

// totals[i] := the summed area of all pairwise intersections of the squares
// of layouts[i]: what CalcOverlapAreas gives after FindOverlaps, computed
// without keeping a single record.
void CalcLayoutTotals(const std::vector<TRechtList>& layouts, std::span<std::int32_t> totals,
                      TScoringScratch& scratch);

// totals[i] := the summed area of the records in overlaps[i], for every i.
void CalcOverlapAreas(const std::vector<TRechtList>& overlaps, std::span<std::int32_t> totals);
