#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "main/population.h"
#include "toolkit/raster/tcanvas.h"

class TBitmap;

// Square fill and overlap record fill.
inline constexpr TColor kSquareColor = 255;
inline constexpr TColor kOverlapColor = 0xFF0000;

// Paints a layout as the program shows it: on a black background with a
// green frame, every square red and after them the common rectangle of every
// overlapping pair of squares blue, in pair order (0,1), (0,2), ..., each
// with a one-pixel green outline, exactly as drawing those rectangles one by
// one would. Works row by row and writes every pixel of both bitmaps once:
// a row is painted where it differs from the one above and copied to both.
// Keeps its working storage from call to call.
class TLayoutPainter {
 public:
  // Paints into backBuffer and copies each row onto the picture's top-left
  // corner, clipped to the picture.
  void Paint(TBitmap& backBuffer, TBitmap& picture, const TRechtList& squares);

 private:
  // A square with at least one pixel in the picture, and its columns there.
  struct Visible {
    TRect bounds;
    std::int32_t x1 = 0, x2 = 0;
  };
  // Pixels [from, to) of the current row whose topmost, or second topmost,
  // square is visible_[square].
  struct Run {
    std::int32_t from = 0, to = 0, square = 0;
  };
  // Columns [from, to) of the current row that show the same rectangle:
  // the frame, a square, or the common part of two.
  struct Stretch {
    std::int32_t from = 0, to = 0;
    TRect rect;
    TPixel fill = 0;
  };

  void Prepare(const TRechtList& squares, std::int32_t width, std::int32_t height);
  void FindTopTwo(std::int32_t from, std::int32_t to);
  void ReplaceStretches(std::int32_t from, std::int32_t to);
  void PaintColumns(std::int32_t y, std::int32_t from, std::int32_t to);
  static void AddRun(std::vector<Run>& runs, std::int32_t from, std::int32_t to,
                     std::int32_t square);

  TRect frame_;
  std::vector<Visible> visible_;
  // Per row: the columns [changedFrom_, changedTo_) that differ from the row
  // above, those [coverFrom_, coverTo_) where squares start or end covering
  // it, and those squares.
  std::vector<std::int32_t> changedFrom_, changedTo_, coverFrom_, coverTo_;
  std::vector<std::int32_t> toggleStart_, toggles_;
  std::vector<std::uint64_t> covering_;  // one bit per visible square on the row
  std::vector<std::uint64_t> once_, twice_;  // per column: one square on it, two
  std::vector<Run> tops_, seconds_;
  std::vector<Stretch> stretches_, spliced_;  // the whole row, left to right
  std::vector<TPixel> row_;
};

// The off-screen picture: width x height, filled black by a rectangle drawn
// with the new canvas's black pen and a black brush.
std::unique_ptr<TBitmap> CreateBackBuffer(std::int32_t width, std::int32_t height);

// Draws one layout with the painter into backBuffer and onto picture, and
// sets every square's colour to kSquareColor. The back buffer's canvas keeps
// the green pen of width 1 that the frame and the outlines leave on it.
void DrawLayout(TBitmap& backBuffer, TRechtList& squares, TCanvas& picture,
                TLayoutPainter& painter);

// The blank picture: backBuffer filled black with whatever pen its canvas
// holds (black before the first layout was drawn, green after), then copied
// onto picture.
void BlankPicture(TBitmap& backBuffer, TCanvas& picture);
