#include "toolkit/raster/tcanvas.h"

#include <algorithm>
#include <cstring>

#include "toolkit/raster/tbitmap.h"

namespace rechtecke {

namespace {

// Edges are widened to 64 bits so that no input, however far outside the
// bitmap, can overflow the outline arithmetic.
struct TSpan {
  std::int64_t Left, Top, Right, Bottom;  // the rectangle as given
  std::int32_t X1, Y1, X2, Y2;            // its part inside the bitmap
  std::int64_t Ring;                      // outline thickness in pixels

  bool Empty() const { return X1 >= X2 || Y1 >= Y2; }
  bool RingRow(std::int32_t y) const { return y < Top + Ring || y >= Bottom - Ring; }
};

TSpan Clip(const TRect& r, std::int32_t penWidth, std::int32_t width, std::int32_t height) {
  TSpan s{r.Left, r.Top, r.Right, r.Bottom, 0, 0, 0, 0, std::max<std::int64_t>(1, penWidth)};
  if (r.Right <= r.Left || r.Bottom <= r.Top) return s;
  s.X1 = std::max(r.Left, 0);
  s.Y1 = std::max(r.Top, 0);
  s.X2 = std::min(r.Right, width);
  s.Y2 = std::min(r.Bottom, height);
  return s;
}

std::int32_t ClampTo(std::int64_t v, std::int32_t lo, std::int32_t hi) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, lo, hi));
}

}  // namespace

void TCanvas::Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const TSpan s = Clip(TRect{x1, y1, x2, y2}, Pen.Width, bitmap_.Width(), bitmap_.Height());
  if (s.Empty()) return;
  const TPixel pen = ToPixel(Pen.Color);
  const TPixel brush = ToPixel(Brush.Color);
  // Inside columns [innerLeft, innerRight) take the brush on rows that are not
  // part of the top or bottom outline; everything else in the clip is outline.
  const std::int32_t innerLeft = ClampTo(s.Left + s.Ring, s.X1, s.X2);
  const std::int32_t innerRight = std::max(innerLeft, ClampTo(s.Right - s.Ring, s.X1, s.X2));
  for (std::int32_t y = s.Y1; y < s.Y2; ++y) {
    TPixel* row = bitmap_.Row(y);
    if (s.RingRow(y)) {
      std::fill(row + s.X1, row + s.X2, pen);
    } else {
      std::fill(row + s.X1, row + innerLeft, pen);
      std::fill(row + innerLeft, row + innerRight, brush);
      std::fill(row + innerRight, row + s.X2, pen);
    }
  }
  Changed(TRect{s.X1, s.Y1, s.X2, s.Y2});
}

TCanvas::TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}

void TCanvas::Changed() const {
  Changed(TRect{0, 0, bitmap_.Width(), bitmap_.Height()});
}
TCanvas::~TCanvas() = default;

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
  Changed(TRect{static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1),
                static_cast<std::int32_t>(x2), static_cast<std::int32_t>(y2)});
}

}  // namespace rechtecke
