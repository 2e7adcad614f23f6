#include "engine/scoring.h"

#include <algorithm>
#include <cstddef>

namespace rechtecke {

namespace {

// Edges from -kNarrowLimit to kNarrowLimit - 1 keep every width and height
// of a common rectangle, and the product of two, inside 16 and 32 bits.
constexpr std::int32_t kNarrowLimit = 1 << 14;

// Copies the edges of a layout's squares into the arrays; false when an edge
// does not fit into T's range for scoring.
template <class T>
bool LoadEdges(const TRechtList& layout, TEdgeArrays<T>& e) {
  const auto size = static_cast<std::size_t>(layout.Count());
  e.Left.resize(size);
  e.Top.resize(size);
  e.Right.resize(size);
  e.Bottom.resize(size);
  bool fits = true;
  for (std::int32_t k = 0; k < layout.Count(); ++k) {
    const TBaseRecht& q = layout[k];
    if constexpr (sizeof(T) < sizeof(std::int32_t)) {
      for (const std::int32_t edge : {q.Left(), q.Top(), q.Right(), q.Bottom()}) {
        fits = fits && edge >= -kNarrowLimit && edge < kNarrowLimit;
      }
    }
    const auto at = static_cast<std::size_t>(k);
    e.Left[at] = static_cast<T>(q.Left());
    e.Top[at] = static_cast<T>(q.Top());
    e.Right[at] = static_cast<T>(q.Right());
    e.Bottom[at] = static_cast<T>(q.Bottom());
  }
  return fits;
}

// The area of a common rectangle, counted modulo 2^32 as 32-bit totals wrap.
// From 16-bit sides the compiler multiplies and adds eight pairs at a time.
std::uint32_t Area(std::int16_t w, std::int16_t h) {
  return static_cast<std::uint32_t>(std::int32_t{w} * std::int32_t{h});
}
std::uint32_t Area(std::int32_t w, std::int32_t h) {
  return static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h);
}

template <class T>
std::int32_t PairTotal(const TEdgeArrays<T>& e, std::int32_t n) {
  const T* const left = e.Left.data();
  const T* const top = e.Top.data();
  const T* const right = e.Right.data();
  const T* const bottom = e.Bottom.data();
  std::uint32_t total = 0;
  for (std::int32_t k = 0; k < n - 1; ++k) {
    const T kl = left[k], kt = top[k], kr = right[k], kb = bottom[k];
    std::uint32_t sum = 0;
    // A pair that does not overlap has a width or a height of at most 0, which
    // the clamps turn into an area of 0.
    for (std::int32_t j = k + 1; j < n; ++j) {
      const auto w = static_cast<T>(std::min(kr, right[j]) - std::max(kl, left[j]));
      const auto h = static_cast<T>(std::min(kb, bottom[j]) - std::max(kt, top[j]));
      sum += Area(std::max<T>(w, 0), std::max<T>(h, 0));
    }
    total += sum;
  }
  return static_cast<std::int32_t>(total);
}

std::int32_t LayoutTotal(const TRechtList& layout, TScoringScratch& scratch) {
  const std::int32_t n = layout.Count();
  if (n < 2) return 0;
  if (LoadEdges(layout, scratch.Narrow)) return PairTotal(scratch.Narrow, n);
  LoadEdges(layout, scratch.Wide);
  return PairTotal(scratch.Wide, n);
}

}  // namespace

void CalcLayoutTotals(const std::vector<TRechtList>& layouts, std::span<std::int32_t> totals,
                      TScoringScratch& scratch) {
  for (std::size_t i = 0; i < layouts.size(); ++i) totals[i] = LayoutTotal(layouts[i], scratch);
}

}  // namespace rechtecke
