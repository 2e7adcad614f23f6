#include "main/scoring.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {

// The squares of one layout as four edge arrays, and the intersections of
// one square with a block of later ones: plain integer arrays that the
// compiler turns into vector code.
struct Edges {
  std::vector<std::int32_t> left, top, right, bottom;
};

constexpr std::int32_t kBlock = 64;

void FindLayoutOverlaps(const TRechtList& layout, TRechtList& overlaps, Edges& e) {
  const std::int32_t n = layout.Count();
  if (n < 2) return;
  const auto size = static_cast<std::size_t>(n);
  e.left.resize(size);
  e.top.resize(size);
  e.right.resize(size);
  e.bottom.resize(size);
  for (std::int32_t k = 0; k < n; ++k) {
    const auto at = static_cast<std::size_t>(k);
    e.left[at] = layout[k].Left();
    e.top[at] = layout[k].Top();
    e.right[at] = layout[k].Right();
    e.bottom[at] = layout[k].Bottom();
  }
  const std::int32_t* const left = e.left.data();
  const std::int32_t* const top = e.top.data();
  const std::int32_t* const right = e.right.data();
  const std::int32_t* const bottom = e.bottom.data();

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

}  // namespace

void FindOverlaps(const std::vector<TRechtList>& layouts, std::vector<TRechtList>& overlaps) {
  // Scratch kept from call to call, so that scoring allocates nothing once
  // the largest layout has been seen.
  thread_local Edges edges;
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    FindLayoutOverlaps(layouts[i], overlaps[i], edges);
  }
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
