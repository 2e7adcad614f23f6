#pragma once

#include <cstdint>
#include <span>

namespace rechtecke {

// Sorts totals[lo .. hi] into ascending order by selection sort. On the first
// pass, every time a strictly smaller value than the running least turns up,
// its position is written into indices[lo]; so afterwards indices[lo] is the
// lowest position whose value was the least, provided the caller had set
// indices[lo] to lo. Ties keep the earlier position. Other entries of indices
// are left alone; a range of fewer than two positions is not touched.
void SortAreas(std::span<std::int32_t> totals, std::span<std::int32_t> indices, std::int32_t lo,
               std::int32_t hi);

}  // namespace rechtecke
