#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/population.h"
#include "toolkit/raster/tbitmap.h"
#include "toolkit/raster/tcanvas.h"

namespace rechtecke {

// The fill of a square, and of the common rectangle of two overlapping
// squares.
inline constexpr TColor kSquareColor = 255;
inline constexpr TColor kOverlapColor = 0xFF0000;

// Paints a layout as the program shows it: on a black background with a
// green frame, every square red and after them the common rectangle of every
// overlapping pair of squares blue, in pair order (0,1), (0,2), ..., each
// with a one-pixel green outline, exactly as drawing those rectangles one by
// one would. Works row by row and writes every pixel of both bitmaps once:
// a row is painted where it differs from the one above and copied to both.
// Keeps its working storage from call to call.
//
// It remembers what it painted last: while neither bitmap has been written
// by anyone else since (their stamps), only the squares that moved change
// pixels, and only within their old and new places. So a layout painted
// again costs nothing, and a new one writes only the part that differs.
class TLayoutPainter {
 public:
  // Paints into backBuffer and copies each row onto the picture's top-left
  // corner, clipped to the picture. Returns the part of backBuffer whose
  // pixels may have changed (empty when none did); the picture's is the same
  // part clipped to the picture.
  TRect Paint(TBitmap& backBuffer, TBitmap& picture, const TRechtList& squares);

 private:
  // A square with at least one pixel in the picture, and its columns there.
  struct TVisible {
    TRect Bounds;
    std::int32_t X1 = 0, X2 = 0;
  };
  // Pixels [from, to) of the current row whose topmost, or second topmost,
  // square is visible_[square].
  struct TRun {
    std::int32_t From = 0, To = 0, Square = 0;
  };
  // Columns [from, to) of the current row that show the same rectangle:
  // the frame, a square, or the common part of two.
  struct TStretch {
    std::int32_t From = 0, To = 0;
    TRect Rect;
    TPixel Fill = 0;
  };

  // Whether both bitmaps hold what the painter last painted, for a layout
  // of as many squares.
  bool Holds(const TBitmap& backBuffer, const TBitmap& picture, const TRechtList& squares) const;
  // Where the picture of squares differs from what the bitmaps hold.
  TRect ChangedArea(const TBitmap& backBuffer, const TBitmap& picture,
                    const TRechtList& squares) const;
  void Prepare(const TRechtList& squares, std::int32_t width, std::int32_t height);
  void FindTopTwo(std::int32_t from, std::int32_t to);
  void ReplaceStretches(std::int32_t from, std::int32_t to);
  void PaintColumns(std::int32_t y, std::int32_t from, std::int32_t to);
  static void AddRun(std::vector<TRun>& runs, std::int32_t from, std::int32_t to,
                     std::int32_t square);

  TRect frame_;
  std::vector<TVisible> visible_;
  // Per row: the columns [changedFrom_, changedTo_) that differ from the row
  // above, those [coverFrom_, coverTo_) where squares start or end covering
  // it, and those squares.
  std::vector<std::int32_t> changedFrom_, changedTo_, coverFrom_, coverTo_;
  std::vector<std::int32_t> toggleStart_, toggles_;
  std::vector<std::uint64_t> covering_;      // one bit per visible square on the row
  std::vector<std::uint64_t> once_, twice_;  // per column: one square on it, two
  std::vector<TRun> tops_, seconds_;
  std::vector<TStretch> stretches_, spliced_;  // the whole row, left to right
  std::vector<TPixel> row_;
  // The squares of the last picture painted, and both bitmaps' stamps after it.
  std::vector<TRect> drawn_;
  TBitmapStamp drawnBack_, drawnPicture_;
};

// The off-screen picture: width x height, filled black by a rectangle drawn
// with the new canvas's black pen and a black brush.
std::unique_ptr<TBitmap> CreateBackBuffer(std::int32_t width, std::int32_t height);

// Draws one layout with the painter into backBuffer and onto picture, and
// sets every square's colour to kSquareColor. The back buffer's canvas keeps
// the green pen of width 1 that the frame and the outlines leave on it. Both
// canvases report the part that changed, and nothing when nothing did.
void DrawLayout(TBitmap& backBuffer, TRechtList& squares, TCanvas& picture,
                TLayoutPainter& painter);

// The blank picture: backBuffer filled black with whatever pen its canvas
// holds (black before the first layout was drawn, green after), then copied
// onto picture.
void BlankPicture(TBitmap& backBuffer, TCanvas& picture);

}  // namespace rechtecke
