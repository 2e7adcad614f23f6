#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/population.h"

namespace rechtecke {

// Overlap records, kept the slow and literal way, for tests and benchmarks
// to hold the engine's scoring and drawing against.

// For every layout i, tests every pair of its squares (0,1), (0,2), ...,
// (n-2, n-1) once and appends one overlap record per overlapping pair to
// overlaps[i], in that pair order. A record holds the common rectangle of the
// two squares in its four edges; its centre and colour are 0. Squares that
// only touch do not overlap. The lists are appended to, never emptied here.
void FindOverlaps(const std::vector<TRechtList>& layouts, std::vector<TRechtList>& overlaps);
// The same for one layout and its list.
void FindLayoutOverlaps(const TRechtList& layout, TRechtList& overlaps);

// totals[i] := the summed area of the records in overlaps[i], for every i.
void CalcOverlapAreas(const std::vector<TRechtList>& overlaps, std::span<std::int32_t> totals);

// The total of one layout from its records, the literal way.
std::int32_t LiteralTotal(const TRechtList& layout);

}  // namespace rechtecke
