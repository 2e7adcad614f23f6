#include "main/scoring.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {

// The intersections of one square with a block of later ones are computed in
// plain integer arrays that the compiler turns into vector code.
constexpr std::int32_t kBlock = 64;

// Copies the edges of a layout's squares into the scratch arrays.
void LoadEdges(const TRechtList& layout, TScoringScratch& e) {
  const auto size = static_cast<std::size_t>(layout.Count());
  e.Left.resize(size);
  e.Top.resize(size);
  e.Right.resize(size);
  e.Bottom.resize(size);
  for (std::int32_t k = 0; k < layout.Count(); ++k) {
    const auto at = static_cast<std::size_t>(k);
    e.Left[at] = layout[k].Left();
    e.Top[at] = layout[k].Top();
    e.Right[at] = layout[k].Right();
    e.Bottom[at] = layout[k].Bottom();
  }
}

std::int32_t LayoutTotal(const TRechtList& layout, TScoringScratch& e) {
  const std::int32_t n = layout.Count();
  if (n < 2) return 0;
  LoadEdges(layout, e);
  const std::int32_t* const left = e.Left.data();
  const std::int32_t* const top = e.Top.data();
  const std::int32_t* const right = e.Right.data();
  const std::int32_t* const bottom = e.Bottom.data();
  std::int32_t total = 0;
  for (std::int32_t k = 0; k < n - 1; ++k) {
    const std::int32_t kl = left[k], kt = top[k], kr = right[k], kb = bottom[k];
    std::int32_t sum = 0;
    // A pair that does not overlap has a width or a height of at most 0, which
    // the clamps turn into an area of 0.
    for (std::int32_t j = k + 1; j < n; ++j) {
      const std::int32_t w = std::min(kr, right[j]) - std::max(kl, left[j]);
      const std::int32_t h = std::min(kb, bottom[j]) - std::max(kt, top[j]);
      sum += std::max(w, 0) * std::max(h, 0);
    }
    total += sum;
  }
  return total;
}

}  // namespace

void FindLayoutOverlaps(const TRechtList& layout, TRechtList& overlaps, TScoringScratch& scratch) {
  const std::int32_t n = layout.Count();
  if (n < 2) return;
  LoadEdges(layout, scratch);
  const std::int32_t* const left = scratch.Left.data();
  const std::int32_t* const top = scratch.Top.data();
  const std::int32_t* const right = scratch.Right.data();
  const std::int32_t* const bottom = scratch.Bottom.data();

  TBaseRecht* const room = overlaps.Room(n * (n - 1) / 2);
  std::int32_t written = 0;
  alignas(64) std::int32_t l[kBlock], t[kBlock], r[kBlock], b[kBlock], hit[kBlock];
  for (std::int32_t k = 0; k < n - 1; ++k) {
    const std::int32_t kl = left[k], kt = top[k], kr = right[k], kb = bottom[k];
    for (std::int32_t from = k + 1; from < n; from += kBlock) {
      const std::int32_t count = std::min(kBlock, n - from);
      // The common rectangle of square k with squares from .. from + count - 1:
      // larger left and top edges, smaller right and bottom edges; the pair
      // overlaps when that is not empty.
      for (std::int32_t j = 0; j < count; ++j) {
        l[j] = std::max(kl, left[from + j]);
        t[j] = std::max(kt, top[from + j]);
        r[j] = std::min(kr, right[from + j]);
        b[j] = std::min(kb, bottom[from + j]);
        hit[j] = static_cast<std::int32_t>(l[j] < r[j]) & static_cast<std::int32_t>(t[j] < b[j]);
      }
      std::uint64_t hits = 0;
      for (std::int32_t j = 0; j < count; ++j) {
        hits |= static_cast<std::uint64_t>(hit[j]) << j;
      }
      for (; hits != 0; hits &= hits - 1) {
        const int j = std::countr_zero(hits);
        TBaseRecht record;
        record.SetLeft(l[j]);
        record.SetTop(t[j]);
        record.SetRight(r[j]);
        record.SetBottom(b[j]);
        room[written++] = record;
      }
    }
  }
  overlaps.Commit(written);
}

void FindOverlaps(const std::vector<TRechtList>& layouts, std::vector<TRechtList>& overlaps,
                  TScoringScratch& scratch) {
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    FindLayoutOverlaps(layouts[i], overlaps[i], scratch);
  }
}

void CalcLayoutTotals(const std::vector<TRechtList>& layouts, std::span<std::int32_t> totals,
                      TScoringScratch& scratch) {
  for (std::size_t i = 0; i < layouts.size(); ++i) totals[i] = LayoutTotal(layouts[i], scratch);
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
