#include "main/rendering.h"

#include <algorithm>

#include "toolkit/raster/row_bits.h"
#include "toolkit/raster/tbitmap.h"

namespace {

// Pixels [from, to) of one row of rectangle r drawn with a one-pixel outline:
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

std::int64_t ClippedArea(const TRechtList& list, const TBitmap& bitmap) {
  std::int64_t area = 0;
  for (const TBaseRecht& r : list.Items()) {
    const std::int64_t w =
        std::int64_t{std::min(r.Right(), bitmap.Width())} - std::max(r.Left(), 0);
    const std::int64_t h =
        std::int64_t{std::min(r.Bottom(), bitmap.Height())} - std::max(r.Top(), 0);
    if (w > 0 && h > 0) area += w * h;
  }
  return area;
}

bool Bit(const std::uint64_t* bits, std::int32_t x) {
  return ((bits[static_cast<std::size_t>(x) / 64] >> (static_cast<unsigned>(x) % 64)) & 1u) != 0;
}

}  // namespace

void TLayoutPainter::Paint(TCanvas& target, const TRechtList& squares, const TRechtList& overlaps) {
  if (squares.Count() == 0 && overlaps.Count() == 0) return;
  // Filling rows costs about a tenth of a nanosecond per pixel, the painters
  // below a few hundred microseconds whatever the overlap: up to some sixteen
  // pictures' worth of rectangles, drawing them one by one is the cheaper way.
  const TBitmap& bitmap = target.Bitmap();
  const std::int64_t picture = std::int64_t{bitmap.Width()} * bitmap.Height();
  const std::int64_t area = ClippedArea(squares, bitmap) + ClippedArea(overlaps, bitmap);
  if (area <= oneByOneAreaFactor_ * picture) {
    for (const TBaseRecht& square : squares.Items()) square.Draw(target);
    for (const TBaseRecht& record : overlaps.Items()) record.Draw(target);
    return;
  }
  if (ArePairOverlaps(squares, overlaps)) {
    PaintPairOverlaps(target, squares);
  } else {
    PaintAnySeries(target, squares, overlaps);
  }
  // What the last TBaseRecht::Draw leaves behind.
  target.Pen.Width = 1;
  target.Pen.Color = clGreen;
  target.Brush.Color = overlaps.Count() > 0 ? overlaps[overlaps.Count() - 1].Color()
                                            : squares[squares.Count() - 1].Color();
}

bool TLayoutPainter::ArePairOverlaps(const TRechtList& squares, const TRechtList& overlaps) {
  const std::int32_t n = squares.Count();
  const std::int32_t records = overlaps.Count();
  std::int32_t next = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    if (squares[k].Color() != kSquareColor) return false;
    const TRect a = squares[k].Bounds();
    for (std::int32_t j = k + 1; j < n; ++j) {
      TRect common;
      if (!IntersectRect(common, a, squares[j].Bounds())) continue;
      if (next == records || overlaps[next].Bounds() != common ||
          overlaps[next].Color() != kOverlapColor) {
        return false;
      }
      ++next;
    }
  }
  return next == records;
}

// Where records are the pairwise overlaps in pair order, the record on top at
// a pixel covered by two or more squares is that of the two topmost of them
// (the pair order puts the pair with the largest first index last, and its
// second square is then the topmost one). So the picture follows from the
// two topmost squares of every pixel: one square, a red square's pixel; two
// or more, a blue record's pixel, outlines green. Squares are laid down from
// the last one, and each pixel takes at most two of them.
void TLayoutPainter::PaintPairOverlaps(TCanvas& target, const TRechtList& squares) {
  TBitmap& bitmap = target.Bitmap();
  const std::int32_t width = bitmap.Width();
  const std::int32_t height = bitmap.Height();
  sweep_.Begin(height);
  squareOf_.clear();
  for (std::int32_t k = 0; k < squares.Count(); ++k) {
    const TRect r = squares[k].Bounds();
    const std::int32_t y1 = std::max(r.Top, 0), y2 = std::min(r.Bottom, height);
    if (std::max(r.Left, 0) >= std::min(r.Right, width) || y1 >= y2) continue;
    sweep_.Add(y1, y2);
    squareOf_.push_back(k);
  }
  const std::size_t words = static_cast<std::size_t>(width) / 64 + 1;
  oneLayer_.resize(words);
  twoLayers_.resize(words);
  cuts_.resize(words);
  top_.resize(static_cast<std::size_t>(width));
  second_.resize(static_cast<std::size_t>(width));
  std::uint64_t* const one = oneLayer_.data();
  std::uint64_t* const two = twoLayers_.data();
  std::uint64_t* const cuts = cuts_.data();
  std::int32_t* const top = top_.data();
  std::int32_t* const second = second_.data();
  const TPixel pen = ToPixel(clGreen);
  const TPixel squareFill = ToPixel(kSquareColor);
  const TPixel overlapFill = ToPixel(kOverlapColor);
  // The bits of a whole row: once every pixel has its two topmost squares,
  // the squares further down cannot show.
  wholeRow_.resize(words);
  for (std::size_t w = 0; w < words; ++w) wholeRow_[w] = SpanMask(w, 0, width);
  const std::uint64_t* const whole = wholeRow_.data();

  sweep_.Run([&](std::int32_t y) {
    std::fill(oneLayer_.begin(), oneLayer_.end(), 0);
    std::fill(twoLayers_.begin(), twoLayers_.end(), 0);
    std::fill(cuts_.begin(), cuts_.end(), 0);
    // Every run of pixels that takes a square starts a new stretch of equal
    // pixels, and so does the pixel after it: `cuts` marks where.
    const auto cut = [cuts, width](std::int32_t x) {
      if (x < width) SetBits(cuts, x, x + 1);
    };
    sweep_.ForEachCovering([&](std::int32_t item) {
      const std::int32_t k = squareOf_[static_cast<std::size_t>(item)];
      const TRect r = squares[k].Bounds();
      const std::int32_t x1 = std::max(r.Left, 0), x2 = std::min(r.Right, width);
      const auto firstWord = static_cast<std::size_t>(x1) / 64;
      const auto lastWord = static_cast<std::size_t>(x2 - 1) / 64;
      const std::uint64_t firstMask = ~std::uint64_t{0} << (static_cast<unsigned>(x1) % 64);
      const std::uint64_t lastMask = ~std::uint64_t{0} >> (63 - static_cast<unsigned>(x2 - 1) % 64);
      for (std::size_t w = firstWord; w <= lastWord; ++w) {
        const std::uint64_t span = (w == firstWord ? firstMask : ~std::uint64_t{0}) &
                                   (w == lastWord ? lastMask : ~std::uint64_t{0});
        const std::uint64_t firstHere = span & ~one[w];
        const std::uint64_t secondHere = span & one[w] & ~two[w];
        if ((firstHere | secondHere) == 0) continue;  // two squares above already
        one[w] |= span;
        two[w] |= secondHere;
        const auto base = static_cast<std::int32_t>(w * 64);
        ForEachRun(firstHere, base, [&](std::int32_t a, std::int32_t b) {
          std::fill(top + a, top + b, k);
          cut(a);
          cut(b);
        });
        ForEachRun(secondHere, base, [&](std::int32_t a, std::int32_t b) {
          std::fill(second + a, second + b, k);
          cut(a);
          cut(b);
        });
      }
      for (std::size_t w = 0; w < words; ++w) {
        if (two[w] != whole[w]) return true;
      }
      return false;  // covered twice everywhere: done with this row
    });

    TPixel* row = bitmap.Row(y);
    for (std::size_t w = 0; w < words; ++w) {
      ForEachRun(one[w], static_cast<std::int32_t>(w * 64), [&](std::int32_t a, std::int32_t b) {
        for (std::int32_t x = a; x < b;) {
          // The pixels from x on with the same one or two topmost squares.
          const std::int32_t end = NextBit(cuts, x + 1, b, true);
          const std::int32_t t = top[x];
          const bool record = Bit(two, x);
          if (record) {
            const std::int32_t s = second[x];
            TRect common;
            IntersectRect(common, squares[s].Bounds(), squares[t].Bounds());
            PaintRowOf(row, y, common, x, end, pen, overlapFill);
          } else {
            PaintRowOf(row, y, squares[t].Bounds(), x, end, pen, squareFill);
          }
          x = end;
        }
      });
    }
  });
  target.Changed();
}

void TLayoutPainter::PaintAnySeries(TCanvas& target, const TRechtList& squares,
                                    const TRechtList& overlaps) {
  series_.clear();
  for (const TBaseRecht& square : squares.Items())
    series_.push_back({square.Bounds(), square.Color()});
  for (const TBaseRecht& record : overlaps.Items())
    series_.push_back({record.Bounds(), record.Color()});
  target.Pen.Width = 1;
  target.Pen.Color = clGreen;
  target.RectangleSeries(series_);
}

std::unique_ptr<TBitmap> CreateBackBuffer(std::int32_t width, std::int32_t height) {
  auto backBuffer = std::make_unique<TBitmap>(width, height);
  TCanvas& canvas = backBuffer->Canvas();
  canvas.Brush.Color = clBlack;
  canvas.Rectangle(0, 0, backBuffer->Width(), backBuffer->Height());
  return backBuffer;
}

void DrawLayout(TCanvas& target, TBitmap& backBuffer, TRechtList& squares, TRechtList& overlaps,
                TCanvas& picture, TLayoutPainter& painter) {
  TCanvas& canvas = backBuffer.Canvas();
  canvas.Brush.Color = clBlack;
  canvas.Pen.Color = clGreen;
  canvas.Rectangle(0, 0, backBuffer.Width(), backBuffer.Height());

  for (TBaseRecht& square : squares.Items()) square.SetColor(kSquareColor);
  for (TBaseRecht& record : overlaps.Items()) record.SetColor(kOverlapColor);
  painter.Paint(target, squares, overlaps);

  picture.Draw(0, 0, backBuffer);
}

void BlankPicture(TBitmap& backBuffer, TCanvas& picture) {
  TCanvas& canvas = backBuffer.Canvas();
  canvas.Brush.Color = clBlack;
  canvas.Rectangle(0, 0, backBuffer.Width(), backBuffer.Height());
  picture.Draw(0, 0, backBuffer);
}
