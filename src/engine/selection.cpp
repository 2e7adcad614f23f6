/*
 * Selection sort of the totals, ascending, where only the first pass notes where the least total
 * stood.
 */
#include "engine/selection.h"

#include <cstddef>
#include <utility>

namespace rechtecke {

void SortAreas(std::span<std::int32_t> totals, std::span<std::int32_t> indices, std::int32_t lo,
               std::int32_t hi) {
  const auto at = [](std::int32_t position) { return static_cast<std::size_t>(position); };
  for (std::int32_t a = lo; a < hi; ++a) {
    std::int32_t least = totals[at(a)];
    std::int32_t leastAt = a;
    for (std::int32_t b = a + 1; b <= hi; ++b) {
      if (totals[at(b)] < least) {
        least = totals[at(b)];
        leastAt = b;
        // Nothing is written when the first total is already the least, so the caller's zero
        // stands.
        if (a == lo) indices[at(lo)] = b;
      }
    }
    std::swap(totals[at(leastAt)], totals[at(a)]);
  }
}

}  // namespace rechtecke
