#pragma once

#include <cstdint>
#include <functional>

#include "toolkit/raster/tcolor.h"
#include "toolkit/raster/trect.h"

namespace rechtecke {

class TBitmap;

struct TPen {
  std::int32_t Width = 1;
  TColor Color = clBlack;
};

struct TBrush {
  TColor Color = clWhite;
};

// The drawing surface of one TBitmap. Pen and brush keep whatever was last set
// on them from one operation to the next; a new canvas has a black pen of
// width 1 and a white solid brush. Everything outside the bitmap is clipped.
class TCanvas {
 public:
  explicit TCanvas(TBitmap& bitmap);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;

  // Called after every operation that changed pixels, with the part of the
  // bitmap that changed, so that a control showing the bitmap can schedule a
  // repaint of just that part.
  std::function<void(const TRect& area)> OnChange;

  // Covers the columns x1 .. x2 - 1 and the rows y1 .. y2 - 1: the outermost
  // Pen.Width pixels of that area (at least one) in the pen colour, the rest
  // in the brush colour. A rectangle with x2 <= x1 or y2 <= y1 draws nothing.
  void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

  // Copies source pixel for pixel with its top-left corner at (x, y).
  void Draw(std::int32_t x, std::int32_t y, const TBitmap& source);

  // For painters that write the pixels themselves: the bitmap drawn on, and
  // the notice that they changed it, all of it or the given part.
  TBitmap& Bitmap() { return bitmap_; }
  void Changed() const;
  void Changed(const TRect& area) const {
    if (OnChange) OnChange(area);
  }

 private:
  TBitmap& bitmap_;
};

}  // namespace rechtecke
