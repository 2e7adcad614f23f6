#include "main/rendering.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "toolkit/raster/tbitmap.h"

namespace {

// Rows as bits, one per column, in 64-bit words.

// The bits of positions [from, to) that fall into word w.
inline std::uint64_t SpanMask(std::size_t w, std::int32_t from, std::int32_t to) {
  const auto wordStart = static_cast<std::int32_t>(w * 64);
  const std::int32_t a = std::max(from, wordStart) - wordStart;
  const std::int32_t b = std::min(to, wordStart + 64) - wordStart;
  if (a >= b) return 0;
  const std::uint64_t upTo = b == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << b) - 1;
  return upTo & (~std::uint64_t{0} << a);
}

// Calls f(from, to) for every run of set bits of `word`, whose bit 0 stands
// for position `base`.
template <class F>
void ForEachRun(std::uint64_t word, std::int32_t base, F&& f) {
  while (word != 0) {
    const int from = std::countr_zero(word);
    const std::uint64_t rest = word >> from;
    const int length = rest == ~std::uint64_t{0} ? 64 - from : std::countr_one(rest);
    f(base + from, base + from + length);
    word = from + length >= 64 ? 0 : word & (~std::uint64_t{0} << (from + length));
  }
}

// Pixels [from, to) of row y of rectangle r drawn with a one-pixel outline:
// the outline on r's first and last row and column, the fill inside.
void PaintRowOf(TPixel* row, std::int32_t y, const TRect& r, std::int32_t from, std::int32_t to,
                TPixel pen, TPixel fill) {
  if (y == r.Top || y == r.Bottom - 1) {
    std::fill(row + from, row + to, pen);
    return;
  }
  const auto a =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{r.Left} + 1, from, to));
  const auto b =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{r.Right} - 1, a, to));
  std::fill(row + from, row + a, pen);
  std::fill(row + a, row + b, fill);
  std::fill(row + b, row + to, pen);
}

TRect Common(const TRect& a, const TRect& b) {
  TRect common;
  IntersectRect(common, a, b);
  return common;
}

}  // namespace

void TLayoutPainter::Paint(TBitmap& backBuffer, TBitmap& picture, const TRechtList& squares) {
  const std::int32_t width = backBuffer.Width();
  const std::int32_t height = backBuffer.Height();
  if (width <= 0 || height <= 0) return;
  Prepare(squares, width, height);
  row_.resize(static_cast<std::size_t>(width));
  const std::size_t words = static_cast<std::size_t>(width) / 64 + 1;
  once_.resize(words);
  twice_.resize(words);
  covering_.assign((visible_.size() + 63) / 64, 0);

  const auto rowBytes = static_cast<std::size_t>(width) * sizeof(TPixel);
  const std::int32_t copyHeight = std::min(height, picture.Height());
  const auto copyBytes =
      static_cast<std::size_t>(std::clamp(picture.Width(), 0, width)) * sizeof(TPixel);
  for (std::int32_t y = 0; y < height; ++y) {
    const auto at = static_cast<std::size_t>(y);
    for (std::int32_t t = toggleStart_[at]; t < toggleStart_[at + 1]; ++t) {
      const auto i = static_cast<std::size_t>(toggles_[static_cast<std::size_t>(t)]);
      covering_[i / 64] ^= std::uint64_t{1} << (i % 64);
    }
    if (changedFrom_[at] < changedTo_[at]) PaintColumns(y, changedFrom_[at], changedTo_[at]);
    std::memcpy(backBuffer.Row(y), row_.data(), rowBytes);
    if (y < copyHeight) std::memcpy(picture.Row(y), row_.data(), copyBytes);
  }
}

// A row differs from the one above only in the columns of a square that
// starts or ends on it, or whose top or bottom outline it enters or leaves:
// every rectangle drawn is a square or the common part of two, so its edges
// are squares' edges. The frame's first, second and last rows differ
// everywhere.
void TLayoutPainter::Prepare(const TRechtList& squares, std::int32_t width, std::int32_t height) {
  frame_ = {0, 0, width, height};
  const auto rows = static_cast<std::size_t>(height);
  changedFrom_.assign(rows, width);
  changedTo_.assign(rows, 0);
  const auto change = [&](std::int64_t y, std::int32_t from, std::int32_t to) {
    if (y < 0 || y >= height) return;
    const auto at = static_cast<std::size_t>(y);
    changedFrom_[at] = std::min(changedFrom_[at], from);
    changedTo_[at] = std::max(changedTo_[at], to);
  };
  change(0, 0, width);
  change(1, 0, width);
  change(height - 1, 0, width);

  // The squares that can show, and per row the ones starting or ending there,
  // sorted by counting.
  visible_.clear();
  toggleStart_.assign(rows + 1, 0);
  for (const TBaseRecht& square : squares.Items()) {
    const TRect r = square.Bounds();
    const std::int32_t x1 = std::max(r.Left, 0), x2 = std::min(r.Right, width);
    const std::int32_t y1 = std::max(r.Top, 0), y2 = std::min(r.Bottom, height);
    if (x1 >= x2 || y1 >= y2) continue;
    visible_.push_back({r, x1, x2});
    ++toggleStart_[static_cast<std::size_t>(y1)];
    if (y2 < height) ++toggleStart_[static_cast<std::size_t>(y2)];
    for (const std::int64_t y : {std::int64_t{r.Top}, std::int64_t{r.Top} + 1,
                                 std::int64_t{r.Bottom} - 1, std::int64_t{r.Bottom}}) {
      change(y, x1, x2);
    }
  }
  for (std::size_t y = 1; y < rows; ++y) toggleStart_[y] += toggleStart_[y - 1];
  toggleStart_[rows] = toggleStart_[rows - 1];
  toggles_.resize(static_cast<std::size_t>(toggleStart_[rows]));
  for (std::size_t i = visible_.size(); i-- > 0;) {
    const Visible& v = visible_[i];
    const auto place = [&](std::int32_t y) {
      toggles_[static_cast<std::size_t>(--toggleStart_[static_cast<std::size_t>(y)])] =
          static_cast<std::int32_t>(i);
    };
    place(std::max(v.bounds.Top, 0));
    if (v.bounds.Bottom < height) place(v.bounds.Bottom);
  }
}

// Columns [from, to) of row y. The squares covering the row are taken from
// the topmost down, each marking the columns where it is the first or the
// second to arrive, until every column has two: the ones below cannot show.
// A column with one square takes that square's pixel; one with two or more
// the pixel of the common rectangle of its two topmost, since the last pair
// in pair order covering it is that one.
void TLayoutPainter::PaintColumns(std::int32_t y, std::int32_t from, std::int32_t to) {
  const auto firstWord = static_cast<std::size_t>(from) / 64;
  const auto lastWord = static_cast<std::size_t>(to - 1) / 64;
  for (std::size_t w = firstWord; w <= lastWord; ++w) {
    once_[w] = twice_[w] = ~SpanMask(w, from, to);  // other columns count as done
  }
  // Words with a column that has fewer than two squares.
  auto open = static_cast<std::int32_t>(lastWord - firstWord + 1);
  tops_.clear();
  seconds_.clear();
  for (std::size_t c = covering_.size(); c-- > 0 && open > 0;) {
    for (std::uint64_t bits = covering_[c]; bits != 0 && open > 0;) {
      const int bit = 63 - std::countl_zero(bits);
      bits &= ~(std::uint64_t{1} << bit);
      const auto i = static_cast<std::int32_t>(c * 64) + bit;
      const Visible& v = visible_[static_cast<std::size_t>(i)];
      const std::int32_t a = std::max(v.x1, from), b = std::min(v.x2, to);
      if (a >= b) continue;
      const auto first = static_cast<std::size_t>(a) / 64;
      const auto last = static_cast<std::size_t>(b - 1) / 64;
      for (std::size_t w = first; w <= last; ++w) {
        std::uint64_t span = ~std::uint64_t{0};
        if (w == first) span &= ~std::uint64_t{0} << (static_cast<unsigned>(a) % 64);
        if (w == last) span &= ~std::uint64_t{0} >> (63 - static_cast<unsigned>(b - 1) % 64);
        const std::uint64_t fresh = span & ~twice_[w];  // where this square can still show
        if (fresh == 0) continue;
        const std::uint64_t top = fresh & ~once_[w];
        const std::uint64_t second = fresh & once_[w];
        once_[w] |= fresh;
        twice_[w] |= second;
        if (twice_[w] == ~std::uint64_t{0}) --open;
        const auto base = static_cast<std::int32_t>(w * 64);
        ForEachRun(top, base, [&](std::int32_t x1, std::int32_t x2) { AddRun(tops_, x1, x2, i); });
        ForEachRun(second, base,
                   [&](std::int32_t x1, std::int32_t x2) { AddRun(seconds_, x1, x2, i); });
      }
    }
  }
  const auto byStart = [](const Run& p, const Run& q) { return p.from < q.from; };
  std::sort(tops_.begin(), tops_.end(), byStart);
  std::sort(seconds_.begin(), seconds_.end(), byStart);

  // The columns in stretches of the same topmost two squares; every run of
  // second squares lies inside the runs of topmost ones.
  const TPixel pen = ToPixel(clGreen);
  TPixel* const row = row_.data();
  std::size_t t = 0, s = 0;
  for (std::int32_t x = from; x < to;) {
    std::int32_t end = 0;
    if (t == tops_.size() || tops_[t].from > x) {
      end = t == tops_.size() ? to : tops_[t].from;
      PaintRowOf(row, y, frame_, x, end, pen, ToPixel(clBlack));
    } else {
      const TRect& top = visible_[static_cast<std::size_t>(tops_[t].square)].bounds;
      end = tops_[t].to;
      if (s < seconds_.size() && seconds_[s].from <= x) {
        end = std::min(end, seconds_[s].to);
        const TRect& second = visible_[static_cast<std::size_t>(seconds_[s].square)].bounds;
        PaintRowOf(row, y, Common(second, top), x, end, pen, ToPixel(kOverlapColor));
      } else {
        if (s < seconds_.size()) end = std::min(end, seconds_[s].from);
        PaintRowOf(row, y, top, x, end, pen, ToPixel(kSquareColor));
      }
    }
    x = end;
    if (t < tops_.size() && tops_[t].to == x) ++t;
    if (s < seconds_.size() && seconds_[s].to == x) ++s;
  }
}

void TLayoutPainter::AddRun(std::vector<Run>& runs, std::int32_t from, std::int32_t to,
                            std::int32_t square) {
  if (!runs.empty() && runs.back().to == from && runs.back().square == square) {
    runs.back().to = to;
  } else {
    runs.push_back({from, to, square});
  }
}

std::unique_ptr<TBitmap> CreateBackBuffer(std::int32_t width, std::int32_t height) {
  auto backBuffer = std::make_unique<TBitmap>(width, height);
  TCanvas& canvas = backBuffer->Canvas();
  canvas.Brush.Color = clBlack;
  canvas.Rectangle(0, 0, backBuffer->Width(), backBuffer->Height());
  return backBuffer;
}

void DrawLayout(TBitmap& backBuffer, TRechtList& squares, TCanvas& picture,
                TLayoutPainter& painter) {
  for (TBaseRecht& square : squares.Items()) square.SetColor(kSquareColor);
  painter.Paint(backBuffer, picture.Bitmap(), squares);
  TCanvas& canvas = backBuffer.Canvas();
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clGreen;
  canvas.Changed();
  picture.Changed();
}

void BlankPicture(TBitmap& backBuffer, TCanvas& picture) {
  TCanvas& canvas = backBuffer.Canvas();
  canvas.Brush.Color = clBlack;
  canvas.Rectangle(0, 0, backBuffer.Width(), backBuffer.Height());
  picture.Draw(0, 0, backBuffer);
}
