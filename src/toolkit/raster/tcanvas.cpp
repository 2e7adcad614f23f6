#include "toolkit/raster/tcanvas.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "toolkit/raster/tbitmap.h"

namespace {

// Edges are widened to 64 bits so that no input, however far outside the
// bitmap, can overflow the outline arithmetic.
struct Span {
  std::int64_t left, top, right, bottom;  // the rectangle as given
  std::int32_t x1, y1, x2, y2;            // its part inside the bitmap
  std::int64_t ring;                      // outline thickness in pixels

  bool Empty() const { return x1 >= x2 || y1 >= y2; }
  bool RingRow(std::int32_t y) const { return y < top + ring || y >= bottom - ring; }
};

Span Clip(const TRect& r, std::int32_t penWidth, std::int32_t width, std::int32_t height) {
  Span s{r.Left, r.Top, r.Right, r.Bottom, 0, 0, 0, 0, std::max<std::int64_t>(1, penWidth)};
  if (r.Right <= r.Left || r.Bottom <= r.Top) return s;
  s.x1 = std::max(r.Left, 0);
  s.y1 = std::max(r.Top, 0);
  s.x2 = std::min(r.Right, width);
  s.y2 = std::min(r.Bottom, height);
  return s;
}

std::int32_t ClampTo(std::int64_t v, std::int32_t lo, std::int32_t hi) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, lo, hi));
}

// The first position from x on, below limit, whose bit is `set`; limit if none.
std::int32_t NextBit(const std::uint64_t* bits, std::int32_t x, std::int32_t limit, bool set) {
  while (x < limit) {
    const auto w = static_cast<std::size_t>(x) / 64;
    std::uint64_t word = set ? bits[w] : ~bits[w];
    word &= ~std::uint64_t{0} << (static_cast<unsigned>(x) % 64);
    if (word != 0) {
      return std::min(limit, static_cast<std::int32_t>(w * 64) + std::countr_zero(word));
    }
    x = static_cast<std::int32_t>((w + 1) * 64);
  }
  return limit;
}

// Sets the bits of positions [from, to).
void SetBits(std::uint64_t* bits, std::int32_t from, std::int32_t to) {
  while (from < to) {
    const auto w = static_cast<std::size_t>(from) / 64;
    const unsigned first = static_cast<unsigned>(from) % 64;
    const std::int32_t wordEnd = static_cast<std::int32_t>((w + 1) * 64);
    const unsigned last = static_cast<unsigned>(std::min(to, wordEnd) - 1) % 64;  // inclusive
    const std::uint64_t upTo = last == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (last + 1)) - 1;
    bits[w] |= upTo & (~std::uint64_t{0} << first);
    from = wordEnd;
  }
}

}  // namespace

void TCanvas::Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const Span s = Clip(TRect{x1, y1, x2, y2}, Pen.Width, bitmap_.Width(), bitmap_.Height());
  if (s.Empty()) return;
  const TPixel pen = ToPixel(Pen.Color);
  const TPixel brush = ToPixel(Brush.Color);
  // Inside columns [innerLeft, innerRight) take the brush on rows that are not
  // part of the top or bottom outline; everything else in the clip is outline.
  const std::int32_t innerLeft = ClampTo(s.left + s.ring, s.x1, s.x2);
  const std::int32_t innerRight = std::max(innerLeft, ClampTo(s.right - s.ring, s.x1, s.x2));
  for (std::int32_t y = s.y1; y < s.y2; ++y) {
    TPixel* row = bitmap_.Row(y);
    if (s.RingRow(y)) {
      std::fill(row + s.x1, row + s.x2, pen);
    } else {
      std::fill(row + s.x1, row + innerLeft, pen);
      std::fill(row + innerLeft, row + innerRight, brush);
      std::fill(row + innerRight, row + s.x2, pen);
    }
  }
  Changed();
}

// One rectangle of a series, clipped, with its outline bands worked out.
struct TCanvas::SeriesScratch {
  struct Prepared {
    std::int32_t x1, x2;                    // columns inside the bitmap
    std::int32_t y1, y2;                    // rows inside the bitmap
    std::int32_t innerLeft, innerRight;     // columns that take the fill
    std::int32_t ringTopEnd, ringBottomStart;  // rows outside these are outline
    TPixel fill;
  };
  std::vector<Prepared> rects;
  std::vector<std::int32_t> startsAt, endsAt;  // rect numbers grouped by first / past-last row
  std::vector<std::int32_t> startOffset, endOffset;
  std::vector<std::int32_t> cursor;
  std::vector<std::uint64_t> active;           // one bit per rect covering the current row
  std::vector<std::uint64_t> painted;          // one bit per column of the current row
};

TCanvas::TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
TCanvas::~TCanvas() = default;

void TCanvas::RectangleSeries(std::span<const TFilledRect> rects) {
  if (rects.empty()) return;
  if (!series_) series_ = std::make_unique<SeriesScratch>();
  SeriesScratch& s = *series_;
  const std::int32_t width = bitmap_.Width();
  const std::int32_t height = bitmap_.Height();

  // Clip every rectangle once; rows [y1, y2) of each go into buckets.
  s.rects.clear();
  s.startOffset.assign(static_cast<std::size_t>(height) + 2, 0);
  s.endOffset.assign(static_cast<std::size_t>(height) + 2, 0);
  for (const TFilledRect& r : rects) {
    const Span c = Clip(r.Bounds, Pen.Width, width, height);
    if (c.Empty()) continue;
    const std::int32_t innerLeft = ClampTo(c.left + c.ring, c.x1, c.x2);
    const std::int32_t innerRight = std::max(innerLeft, ClampTo(c.right - c.ring, c.x1, c.x2));
    s.rects.push_back({c.x1, c.x2, c.y1, c.y2, innerLeft, innerRight, ClampTo(c.top + c.ring, c.y1, c.y2),
                       ClampTo(c.bottom - c.ring, c.y1, c.y2), ToPixel(r.Fill)});
    ++s.startOffset[static_cast<std::size_t>(c.y1) + 1];
    ++s.endOffset[static_cast<std::size_t>(c.y2) + 1];
  }
  Brush.Color = rects.back().Fill;
  const auto count = static_cast<std::int32_t>(s.rects.size());
  if (count == 0) return;
  for (std::size_t y = 1; y < s.startOffset.size(); ++y) {
    s.startOffset[y] += s.startOffset[y - 1];
    s.endOffset[y] += s.endOffset[y - 1];
  }
  s.startsAt.resize(static_cast<std::size_t>(count));
  s.endsAt.resize(static_cast<std::size_t>(count));
  s.cursor.assign(s.startOffset.begin(), s.startOffset.end());
  for (std::int32_t i = 0; i < count; ++i) {
    const auto y1 = static_cast<std::size_t>(s.rects[static_cast<std::size_t>(i)].y1);
    s.startsAt[static_cast<std::size_t>(s.cursor[y1]++)] = i;
  }
  s.cursor.assign(s.endOffset.begin(), s.endOffset.end());
  for (std::int32_t i = 0; i < count; ++i) {
    const auto y2 = static_cast<std::size_t>(s.rects[static_cast<std::size_t>(i)].y2);
    s.endsAt[static_cast<std::size_t>(s.cursor[y2]++)] = i;
  }
  const std::size_t words = (static_cast<std::size_t>(count) + 63) / 64;
  s.active.assign(words, 0);
  s.painted.resize(static_cast<std::size_t>(width) / 64 + 1);
  const TPixel pen = ToPixel(Pen.Color);

  // Row by row, the rectangles covering the row from the last to the first:
  // the last one is on top, and each paints only the pixels of the row that
  // are still free, one bit per pixel in `painted`.
  std::int32_t activeCount = 0;
  std::uint64_t* painted = s.painted.data();
  for (std::int32_t y = 0; y < height; ++y) {
    const auto yy = static_cast<std::size_t>(y);
    for (std::int32_t k = s.endOffset[yy]; k < s.endOffset[yy + 1]; ++k) {
      const auto i = static_cast<std::size_t>(s.endsAt[static_cast<std::size_t>(k)]);
      s.active[i / 64] &= ~(std::uint64_t{1} << (i % 64));
      --activeCount;
    }
    for (std::int32_t k = s.startOffset[yy]; k < s.startOffset[yy + 1]; ++k) {
      const auto i = static_cast<std::size_t>(s.startsAt[static_cast<std::size_t>(k)]);
      s.active[i / 64] |= std::uint64_t{1} << (i % 64);
      ++activeCount;
    }
    if (activeCount == 0) continue;

    std::fill(s.painted.begin(), s.painted.end(), 0);
    TPixel* row = bitmap_.Row(y);
    std::int32_t paintedCount = 0;
    for (std::size_t w = words; w-- > 0 && paintedCount < width;) {
      std::uint64_t bits = s.active[w];
      while (bits != 0) {
        const int bit = 63 - std::countl_zero(bits);
        bits &= ~(std::uint64_t{1} << bit);
        const SeriesScratch::Prepared& r = s.rects[w * 64 + static_cast<std::size_t>(bit)];
        std::int32_t x = NextBit(painted, r.x1, r.x2, false);
        if (x >= r.x2) continue;
        const bool ringRow = y < r.ringTopEnd || y >= r.ringBottomStart;
        // Inside columns take the fill on rows off the top and bottom outline.
        const std::int32_t fillFrom = ringRow ? r.x2 : r.innerLeft;
        const std::int32_t fillTo = ringRow ? r.x2 : r.innerRight;
        while (x < r.x2) {
          const std::int32_t end = NextBit(painted, x, r.x2, true);
          // [x, end) is a run of free pixels: outline, fill, outline.
          const std::int32_t a = std::clamp(fillFrom, x, end);
          const std::int32_t b = std::clamp(fillTo, a, end);
          std::fill(row + x, row + a, pen);
          std::fill(row + a, row + b, r.fill);
          std::fill(row + b, row + end, pen);
          SetBits(painted, x, end);
          paintedCount += end - x;
          x = NextBit(painted, end, r.x2, false);
        }
      }
    }
  }
  Changed();
}

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TBitmap& source) {
  const std::int64_t x1 = std::max<std::int64_t>(x, 0);
  const std::int64_t y1 = std::max<std::int64_t>(y, 0);
  const std::int64_t x2 = std::min<std::int64_t>(std::int64_t{x} + source.Width(), bitmap_.Width());
  const std::int64_t y2 =
      std::min<std::int64_t>(std::int64_t{y} + source.Height(), bitmap_.Height());
  if (x1 >= x2 || y1 >= y2) return;
  const auto count = static_cast<std::size_t>(x2 - x1);
  for (std::int64_t row = y1; row < y2; ++row) {
    const TPixel* from = source.Row(static_cast<std::int32_t>(row - y)) + (x1 - x);
    std::memcpy(bitmap_.Row(static_cast<std::int32_t>(row)) + x1, from, count * sizeof(TPixel));
  }
  Changed();
}
