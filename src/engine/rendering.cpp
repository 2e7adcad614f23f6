#include "engine/rendering.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "toolkit/raster/tbitmap.h"

namespace rechtecke {

namespace {

// Rows as bits, one per column, in 64-bit words.

// The bits of columns [from, to) in word w, one of the words from from / 64
// to (to - 1) / 64.
std::uint64_t SpanBits(std::size_t w, std::int32_t from, std::int32_t to) {
  std::uint64_t bits = ~std::uint64_t{0};
  if (w == static_cast<std::size_t>(from) / 64) {
    bits &= ~std::uint64_t{0} << (static_cast<unsigned>(from) % 64);
  }
  if (w == static_cast<std::size_t>(to - 1) / 64) {
    bits &= ~std::uint64_t{0} >> (63 - static_cast<unsigned>(to - 1) % 64);
  }
  return bits;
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

bool TLayoutPainter::Holds(const TBitmap& backBuffer, const TBitmap& picture,
                           const TRechtList& squares) const {
  return backBuffer.Stamp() == drawnBack_ && picture.Stamp() == drawnPicture_ &&
         drawn_.size() == static_cast<std::size_t>(squares.Count());
}

TRect TLayoutPainter::ChangedArea(const TBitmap& backBuffer, const TBitmap& picture,
                                  const TRechtList& squares) const {
  const TRect whole{0, 0, backBuffer.Width(), backBuffer.Height()};
  if (!Holds(backBuffer, picture, squares)) return whole;
  // A pixel shows what the squares covering it decide, so it can change only
  // where a square that moved covered it before or covers it now.
  TRect area{whole.Right, whole.Bottom, 0, 0};
  const auto widen = [&area](const TRect& r) {
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    area = {std::min(area.Left, r.Left), std::min(area.Top, r.Top), std::max(area.Right, r.Right),
            std::max(area.Bottom, r.Bottom)};
  };
  std::size_t i = 0;
  for (const TBaseRecht& square : squares.Items()) {
    const TRect now = square.Bounds();
    if (now != drawn_[i]) {
      widen(now);
      widen(drawn_[i]);
    }
    ++i;
  }
  TRect changed;
  if (!IntersectRect(changed, area, whole)) return {};
  return changed;
}

TRect TLayoutPainter::Paint(TBitmap& backBuffer, TBitmap& picture, const TRechtList& squares) {
  const std::int32_t width = backBuffer.Width();
  const std::int32_t height = backBuffer.Height();
  if (width <= 0 || height <= 0) return {};
  const TRect area = ChangedArea(backBuffer, picture, squares);
  if (area.Left >= area.Right || area.Top >= area.Bottom) return {};

  Prepare(squares, width, height);
  row_.resize(static_cast<std::size_t>(width));
  const std::size_t words = static_cast<std::size_t>(width) / 64 + 1;
  once_.resize(words);
  twice_.resize(words);
  covering_.assign((visible_.size() + 63) / 64, 0);
  stretches_.assign(1, {0, width, frame_, ToPixel(clBlack)});

  // Rows above the changed area are swept, since each row is made from the
  // one above, but not copied; rows below it are left alone. (Comparing each
  // row with the shown one and writing only what differs costs more than
  // the copy it saves.)
  const auto copyFrom = static_cast<std::size_t>(area.Left);
  const auto rowBytes = static_cast<std::size_t>(area.Right - area.Left) * sizeof(TPixel);
  const std::int32_t copyHeight = std::min(area.Bottom, picture.Height());
  const std::int32_t pictureRight = std::clamp(picture.Width(), area.Left, area.Right);
  const auto copyBytes = static_cast<std::size_t>(pictureRight - area.Left) * sizeof(TPixel);
  for (std::int32_t y = 0; y < area.Bottom; ++y) {
    const auto at = static_cast<std::size_t>(y);
    for (std::int32_t t = toggleStart_[at]; t < toggleStart_[at + 1]; ++t) {
      const auto i = static_cast<std::size_t>(toggles_[static_cast<std::size_t>(t)]);
      covering_[i / 64] ^= std::uint64_t{1} << (i % 64);
    }
    if (coverFrom_[at] < coverTo_[at]) {
      FindTopTwo(coverFrom_[at], coverTo_[at]);
      ReplaceStretches(coverFrom_[at], coverTo_[at]);
    }
    if (changedFrom_[at] < changedTo_[at]) PaintColumns(y, changedFrom_[at], changedTo_[at]);
    if (y < area.Top) continue;
    std::memcpy(backBuffer.Row(y) + copyFrom, row_.data() + copyFrom, rowBytes);
    if (y < copyHeight && copyBytes > 0) {
      std::memcpy(picture.Row(y) + copyFrom, row_.data() + copyFrom, copyBytes);
    }
  }

  drawn_.clear();
  for (const TBaseRecht& square : squares.Items()) drawn_.push_back(square.Bounds());
  drawnBack_ = backBuffer.Stamp();
  drawnPicture_ = picture.Stamp();
  return area;
}

// A row differs from the one above only in the columns of a square that
// starts or ends on it, or whose top or bottom outline it enters or leaves:
// every rectangle drawn is a square or the common part of two, so its edges
// are squares' edges. The frame's first, second and last rows differ
// everywhere. Which squares are the topmost two changes only where a square
// starts or ends.
void TLayoutPainter::Prepare(const TRechtList& squares, std::int32_t width, std::int32_t height) {
  frame_ = {0, 0, width, height};
  const auto rows = static_cast<std::size_t>(height);
  changedFrom_.assign(rows, width);
  changedTo_.assign(rows, 0);
  coverFrom_.assign(rows, width);
  coverTo_.assign(rows, 0);
  const auto widen = [height](std::vector<std::int32_t>& from, std::vector<std::int32_t>& to,
                              std::int64_t y, std::int32_t x1, std::int32_t x2) {
    if (y < 0 || y >= height) return;
    const auto at = static_cast<std::size_t>(y);
    from[at] = std::min(from[at], x1);
    to[at] = std::max(to[at], x2);
  };
  const auto change = [&](std::int64_t y, std::int32_t x1, std::int32_t x2) {
    widen(changedFrom_, changedTo_, y, x1, x2);
  };
  const auto cover = [&](std::int64_t y, std::int32_t x1, std::int32_t x2) {
    widen(coverFrom_, coverTo_, y, x1, x2);
    widen(changedFrom_, changedTo_, y, x1, x2);
  };
  cover(0, 0, width);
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
    cover(y1, x1, x2);
    cover(y2, x1, x2);
    change(std::int64_t{r.Top} + 1, x1, x2);
    change(std::int64_t{r.Bottom} - 1, x1, x2);
  }
  for (std::size_t y = 1; y < rows; ++y) toggleStart_[y] += toggleStart_[y - 1];
  toggleStart_[rows] = toggleStart_[rows - 1];
  toggles_.resize(static_cast<std::size_t>(toggleStart_[rows]));
  for (std::size_t i = visible_.size(); i-- > 0;) {
    const TVisible& v = visible_[i];
    const auto place = [&](std::int32_t y) {
      toggles_[static_cast<std::size_t>(--toggleStart_[static_cast<std::size_t>(y)])] =
          static_cast<std::int32_t>(i);
    };
    place(std::max(v.Bounds.Top, 0));
    if (v.Bounds.Bottom < height) place(v.Bounds.Bottom);
  }
}

// Which squares are topmost and second at columns [from, to) of the current
// row, as runs sorted by column. The squares covering the row are taken from the topmost down, each
// marking the columns where it is the first or the second to arrive, until
// every column has two: the ones below cannot show. A column with one square
// shows that square; one with two or more the common rectangle of its two
// topmost, since the last pair in pair order covering it is that one.
void TLayoutPainter::FindTopTwo(std::int32_t from, std::int32_t to) {
  const auto firstWord = static_cast<std::size_t>(from) / 64;
  const auto lastWord = static_cast<std::size_t>(to - 1) / 64;
  for (std::size_t w = firstWord; w <= lastWord; ++w) {
    once_[w] = twice_[w] = ~SpanBits(w, from, to);  // other columns count as done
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
      const TVisible& v = visible_[static_cast<std::size_t>(i)];
      const std::int32_t a = std::max(v.X1, from), b = std::min(v.X2, to);
      if (a >= b) continue;
      for (auto w = static_cast<std::size_t>(a) / 64; w <= static_cast<std::size_t>(b - 1) / 64;
           ++w) {
        const std::uint64_t fresh = SpanBits(w, a, b) & ~twice_[w];  // where it can still show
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
  const auto byStart = [](const TRun& p, const TRun& q) { return p.From < q.From; };
  std::sort(tops_.begin(), tops_.end(), byStart);
  std::sort(seconds_.begin(), seconds_.end(), byStart);
}

// The stretches of [from, to) made anew from the runs FindTopTwo found there.
// Every run of second squares lies inside the runs of topmost ones.
void TLayoutPainter::ReplaceStretches(std::int32_t from, std::int32_t to) {
  spliced_.clear();
  auto old = stretches_.begin();
  for (; old->To <= from; ++old) spliced_.push_back(*old);
  if (old->From < from) spliced_.push_back({old->From, from, old->Rect, old->Fill});
  std::size_t t = 0, s = 0;
  for (std::int32_t x = from; x < to;) {
    TStretch next{x, to, frame_, ToPixel(clBlack)};
    if (t < tops_.size() && tops_[t].From <= x) {
      const TRect& top = visible_[static_cast<std::size_t>(tops_[t].Square)].Bounds;
      next.To = tops_[t].To;
      if (s < seconds_.size() && seconds_[s].From <= x) {
        next.To = std::min(next.To, seconds_[s].To);
        next.Rect = Common(visible_[static_cast<std::size_t>(seconds_[s].Square)].Bounds, top);
        next.Fill = ToPixel(kOverlapColor);
      } else {
        if (s < seconds_.size()) next.To = std::min(next.To, seconds_[s].From);
        next.Rect = top;
        next.Fill = ToPixel(kSquareColor);
      }
    } else if (t < tops_.size()) {
      next.To = tops_[t].From;
    }
    spliced_.push_back(next);
    x = next.To;
    if (t < tops_.size() && tops_[t].To == x) ++t;
    if (s < seconds_.size() && seconds_[s].To == x) ++s;
  }
  while (old->To < to) ++old;
  if (old->To > to) spliced_.push_back({to, old->To, old->Rect, old->Fill});
  spliced_.insert(spliced_.end(), old + 1, stretches_.end());
  stretches_.swap(spliced_);
}

// Paints columns [from, to) of row y from the stretches.
void TLayoutPainter::PaintColumns(std::int32_t y, std::int32_t from, std::int32_t to) {
  const TPixel pen = ToPixel(clGreen);
  TPixel* const row = row_.data();
  auto it = std::partition_point(stretches_.begin(), stretches_.end(),
                                 [from](const TStretch& s) { return s.To <= from; });
  for (; it != stretches_.end() && it->From < to; ++it) {
    PaintRowOf(row, y, it->Rect, std::max(it->From, from), std::min(it->To, to), pen, it->Fill);
  }
}

void TLayoutPainter::AddRun(std::vector<TRun>& runs, std::int32_t from, std::int32_t to,
                            std::int32_t square) {
  if (!runs.empty() && runs.back().To == from && runs.back().Square == square) {
    runs.back().To = to;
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
  const TRect area = painter.Paint(backBuffer, picture.Bitmap(), squares);
  TCanvas& canvas = backBuffer.Canvas();
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clGreen;
  if (area.Left >= area.Right || area.Top >= area.Bottom) return;
  canvas.Changed(area);
  const TBitmap& shown = picture.Bitmap();
  TRect onPicture;
  if (IntersectRect(onPicture, area, TRect{0, 0, shown.Width(), shown.Height()})) {
    picture.Changed(onPicture);
  }
}

void BlankPicture(TBitmap& backBuffer, TCanvas& picture) {
  TCanvas& canvas = backBuffer.Canvas();
  canvas.Brush.Color = clBlack;
  canvas.Rectangle(0, 0, backBuffer.Width(), backBuffer.Height());
  picture.Draw(0, 0, backBuffer);
}

}  // namespace rechtecke
