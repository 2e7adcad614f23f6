#include "engine/scoring.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define RECHTECKE_EIGHT_LANES 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#define RECHTECKE_EIGHT_LANES 1
#endif

namespace rechtecke {

namespace {

// Edges from -kNarrowLimit to kNarrowLimit - 1 keep every width and height
// of a common rectangle, and the product of two, inside 16 and 32 bits.
constexpr std::int32_t kNarrowLimit = 1 << 14;

// The squares of padding behind the edges of type T. Where eight lanes are
// at hand, the 16-bit arrays end in seven squares that overlap nothing:
// their left and top edges lie right of and below every square, their right
// and bottom edges left of and above it, so that every common width and
// height with them is below 0 and its area 0. The loop over eight pairs at a
// time reads past the last square instead of finishing each row pair by pair.
template <class T>
constexpr std::size_t kPadding = 0;
#if defined(RECHTECKE_EIGHT_LANES)
template <>
constexpr std::size_t kPadding<std::int16_t> = 7;
#endif

// Copies the edges of a layout's squares into the arrays; false when an edge
// does not fit into T's range for scoring.
template <class T>
bool LoadEdges(const TRechtList& layout, TEdgeArrays<T>& e) {
  const auto size = static_cast<std::size_t>(layout.Count());
  constexpr std::size_t padding = kPadding<T>;
  for (std::vector<T>* edges : {&e.Left, &e.Top, &e.Right, &e.Bottom}) {
    edges->resize(size + padding);
  }
  if constexpr (padding > 0) {
    constexpr auto kBeyond = static_cast<T>(kNarrowLimit - 1);
    constexpr auto kBefore = static_cast<T>(-kNarrowLimit);
    const auto last = static_cast<std::ptrdiff_t>(size);
    std::fill(e.Left.begin() + last, e.Left.end(), kBeyond);
    std::fill(e.Top.begin() + last, e.Top.end(), kBeyond);
    std::fill(e.Right.begin() + last, e.Right.end(), kBefore);
    std::fill(e.Bottom.begin() + last, e.Bottom.end(), kBefore);
  }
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
[[maybe_unused]] std::uint32_t Area(std::int16_t w, std::int16_t h) {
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

// The summed overlaps of `a` and of `b` with every square of the arrays,
// square `n - 1` the last: first and second.
template <class T>
std::pair<std::uint32_t, std::uint32_t> OverlapSums(const TEdgeArrays<T>& e, std::int32_t n,
                                                    const TRect& a, const TRect& b) {
  std::uint32_t first = 0, second = 0;
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
    const std::int32_t l = e.Left[j], t = e.Top[j], r = e.Right[j], bo = e.Bottom[j];
    first += Area(std::max(std::min(a.Right, r) - std::max(a.Left, l), 0),
                  std::max(std::min(a.Bottom, bo) - std::max(a.Top, t), 0));
    second += Area(std::max(std::min(b.Right, r) - std::max(b.Left, l), 0),
                   std::max(std::min(b.Bottom, bo) - std::max(b.Top, t), 0));
  }
  return {first, second};
}

#if defined(RECHTECKE_EIGHT_LANES)
// Eight 16-bit lanes, and the one instruction that multiplies them in pairs
// and adds each pair's products into four 32-bit lanes, in the page's and in
// the desktop's instructions.
#if defined(__wasm_simd128__)
using TLanes = v128_t;
TLanes Splat(std::int16_t v) {
  return wasm_i16x8_splat(v);
}
TLanes Load(const std::int16_t* p) {
  return wasm_v128_load(p);
}
TLanes Min(TLanes a, TLanes b) {
  return wasm_i16x8_min(a, b);
}
TLanes Max(TLanes a, TLanes b) {
  return wasm_i16x8_max(a, b);
}
TLanes Sub(TLanes a, TLanes b) {
  return wasm_i16x8_sub(a, b);
}
TLanes MultiplyAdd(TLanes a, TLanes b) {
  return wasm_i32x4_dot_i16x8(a, b);
}
TLanes Add32(TLanes a, TLanes b) {
  return wasm_i32x4_add(a, b);
}
#else
using TLanes = __m128i;
TLanes Splat(std::int16_t v) {
  return _mm_set1_epi16(v);
}
TLanes Load(const std::int16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
TLanes Min(TLanes a, TLanes b) {
  return _mm_min_epi16(a, b);
}
TLanes Max(TLanes a, TLanes b) {
  return _mm_max_epi16(a, b);
}
TLanes Sub(TLanes a, TLanes b) {
  return _mm_sub_epi16(a, b);
}
TLanes MultiplyAdd(TLanes a, TLanes b) {
  return _mm_madd_epi16(a, b);
}
TLanes Add32(TLanes a, TLanes b) {
  return _mm_add_epi32(a, b);
}
#endif

// The four 32-bit lanes' sum, wrapping.
std::uint32_t LaneSum(TLanes sums) {
  std::array<std::uint32_t, 4> lanes{};
  static_assert(sizeof lanes == sizeof sums);
  std::memcpy(lanes.data(), &sums, sizeof lanes);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// The same sum from 16-bit edges, written out in lanes: the compilers make
// of the loop above at best eight pairs at a time and then finish each row
// pair by pair; here the padding's squares take the rest's place. No common
// width or height reaches 2^15, so the sum of two products fits a signed
// 32-bit lane; the lanes wrap as the total does.
template <>
std::int32_t PairTotal(const TEdgeArrays<std::int16_t>& e, std::int32_t n) {
  const std::int16_t* const left = e.Left.data();
  const std::int16_t* const top = e.Top.data();
  const std::int16_t* const right = e.Right.data();
  const std::int16_t* const bottom = e.Bottom.data();
  const TLanes zero = Splat(0);
  TLanes sums = zero;
  for (std::int32_t k = 0; k < n - 1; ++k) {
    const TLanes kl = Splat(left[k]), kt = Splat(top[k]);
    const TLanes kr = Splat(right[k]), kb = Splat(bottom[k]);
    for (std::int32_t j = k + 1; j < n; j += 8) {
      const TLanes w = Sub(Min(kr, Load(right + j)), Max(kl, Load(left + j)));
      const TLanes h = Sub(Min(kb, Load(bottom + j)), Max(kt, Load(top + j)));
      sums = Add32(sums, MultiplyAdd(Max(w, zero), Max(h, zero)));
    }
  }
  return static_cast<std::int32_t>(LaneSum(sums));
}

// The same sums from 16-bit edges, eight squares at a time over the padded
// arrays; both rectangles' edges must fit 16 bits.
template <>
std::pair<std::uint32_t, std::uint32_t> OverlapSums(const TEdgeArrays<std::int16_t>& e,
                                                    std::int32_t n, const TRect& a,
                                                    const TRect& b) {
  const auto narrow = [](std::int32_t v) { return Splat(static_cast<std::int16_t>(v)); };
  const TLanes al = narrow(a.Left), at = narrow(a.Top), ar = narrow(a.Right), ab = narrow(a.Bottom);
  const TLanes bl = narrow(b.Left), bt = narrow(b.Top), br = narrow(b.Right), bb = narrow(b.Bottom);
  const TLanes zero = Splat(0);
  TLanes first = zero, second = zero;
  for (std::int32_t j = 0; j < n; j += 8) {
    const TLanes l = Load(e.Left.data() + j), t = Load(e.Top.data() + j);
    const TLanes r = Load(e.Right.data() + j), bo = Load(e.Bottom.data() + j);
    const TLanes aw = Max(Sub(Min(ar, r), Max(al, l)), zero);
    const TLanes ah = Max(Sub(Min(ab, bo), Max(at, t)), zero);
    first = Add32(first, MultiplyAdd(aw, ah));
    const TLanes bw = Max(Sub(Min(br, r), Max(bl, l)), zero);
    const TLanes bh = Max(Sub(Min(bb, bo), Max(bt, t)), zero);
    second = Add32(second, MultiplyAdd(bw, bh));
  }
  return {LaneSum(first), LaneSum(second)};
}
#endif

std::int32_t LayoutTotal(const TRechtList& layout, TScoringScratch& scratch) {
  const std::int32_t n = layout.Count();
  if (n < 2) return 0;
  if (LoadEdges(layout, scratch.Narrow)) return PairTotal(scratch.Narrow, n);
  LoadEdges(layout, scratch.Wide);
  return PairTotal(scratch.Wide, n);
}

}  // namespace

namespace {

bool FitsNarrow(const TRect& r) {
  const auto fits = [](std::int32_t edge) { return edge >= -kNarrowLimit && edge < kNarrowLimit; };
  return fits(r.Left) && fits(r.Top) && fits(r.Right) && fits(r.Bottom);
}

std::uint32_t Overlap(const TRect& a, const TRect& b) {
  return Area(std::max(std::min(a.Right, b.Right) - std::max(a.Left, b.Left), 0),
              std::max(std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top), 0));
}

}  // namespace

void TMovingLayout::Load(const TRechtList& layout) {
  n_ = layout.Count();
  narrow_ = LoadEdges(layout, edges_.Narrow);
  LoadEdges(layout, edges_.Wide);
  total_ = LayoutTotal(layout, edges_);
}

TRect TMovingLayout::Place(std::int32_t k) const {
  const auto at = static_cast<std::size_t>(k);
  return {edges_.Wide.Left[at], edges_.Wide.Top[at], edges_.Wide.Right[at], edges_.Wide.Bottom[at]};
}

std::int32_t TMovingLayout::TotalWith(std::int32_t k, const TRect& place) const {
  const TRect old = Place(k);
  // Both sums take square k itself in too: the old place overlaps itself by
  // its area, the new one the old place by their common part.
  const auto [before, after] = narrow_ && FitsNarrow(place)
                                   ? OverlapSums(edges_.Narrow, n_, old, place)
                                   : OverlapSums(edges_.Wide, n_, old, place);
  const std::uint32_t total = static_cast<std::uint32_t>(total_) - (before - Overlap(old, old)) +
                              (after - Overlap(place, old));
  return static_cast<std::int32_t>(total);
}

void TMovingLayout::Move(std::int32_t k, const TRect& place, std::int32_t total) {
  const auto at = static_cast<std::size_t>(k);
  edges_.Wide.Left[at] = place.Left;
  edges_.Wide.Top[at] = place.Top;
  edges_.Wide.Right[at] = place.Right;
  edges_.Wide.Bottom[at] = place.Bottom;
  if (narrow_ && !FitsNarrow(place)) narrow_ = false;
  if (narrow_) {
    edges_.Narrow.Left[at] = static_cast<std::int16_t>(place.Left);
    edges_.Narrow.Top[at] = static_cast<std::int16_t>(place.Top);
    edges_.Narrow.Right[at] = static_cast<std::int16_t>(place.Right);
    edges_.Narrow.Bottom[at] = static_cast<std::int16_t>(place.Bottom);
  }
  total_ = total;
}

void CalcLayoutTotals(const std::vector<TRechtList>& layouts, std::span<std::int32_t> totals,
                      TScoringScratch& scratch) {
  for (std::size_t i = 0; i < layouts.size(); ++i) totals[i] = LayoutTotal(layouts[i], scratch);
}

TProblemBounds ProblemBounds(std::int32_t numbers, std::int32_t size, std::int32_t width,
                             std::int32_t height) {
  if (size <= 0) return {};
  const std::int64_t side = 2 * std::int64_t{size};
  const std::int64_t grid = (width / side) * (height / side);
  const std::int64_t covered = side * side * numbers - std::int64_t{width} * height;
  return {grid >= numbers, std::max<std::int64_t>(covered, 0)};
}

}  // namespace rechtecke
