#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "main/population.h"
#include "toolkit/raster/row_sweep.h"
#include "toolkit/raster/tcanvas.h"

class TBitmap;

// Square fill and overlap record fill.
inline constexpr TColor kSquareColor = 255;
inline constexpr TColor kOverlapColor = 0xFF0000;

// Draws the squares of a layout and then its overlap records onto a canvas,
// each as TBaseRecht::Draw would with the colour it holds, in list order, and
// leaves the canvas as those calls would. Every pixel is written once or
// twice, however much the rectangles overlap. Keeps its working storage from
// call to call.
class TLayoutPainter {
 public:
  // Up to this many times the picture's area in rectangles, they are drawn
  // one by one (measured on the benchmarks' layouts).
  static constexpr std::int64_t kOneByOneAreaFactor = 16;

  explicit TLayoutPainter(std::int64_t oneByOneAreaFactor = kOneByOneAreaFactor)
      : oneByOneAreaFactor_(oneByOneAreaFactor) {}

  void Paint(TCanvas& target, const TRechtList& squares, const TRechtList& overlaps);

 private:
  // True when the records are exactly the common rectangles of the
  // overlapping pairs of squares, in pair order: what scoring finds.
  static bool ArePairOverlaps(const TRechtList& squares, const TRechtList& overlaps);
  void PaintPairOverlaps(TCanvas& target, const TRechtList& squares);
  void PaintAnySeries(TCanvas& target, const TRechtList& squares, const TRechtList& overlaps);

  std::int64_t oneByOneAreaFactor_;
  std::vector<TFilledRect> series_;
  TRowSweep sweep_;
  std::vector<std::int32_t> squareOf_;  // square index of each sweep item
  std::vector<std::uint64_t> oneLayer_, twoLayers_, cuts_, wholeRow_;
  std::vector<std::int32_t> top_, second_;
};

// The off-screen picture: width x height, filled black by a rectangle drawn
// with the new canvas's black pen and a black brush.
std::unique_ptr<TBitmap> CreateBackBuffer(std::int32_t width, std::int32_t height);

// Draws one layout: on backBuffer a black background with a green frame, then
// on target every square red and after them every overlap record blue, each in
// list order with a green outline, and finally copies the whole backBuffer
// onto picture. The squares and records keep the colours written into them.
void DrawLayout(TCanvas& target, TBitmap& backBuffer, TRechtList& squares, TRechtList& overlaps,
                TCanvas& picture, TLayoutPainter& painter);

// The blank picture: backBuffer filled black with whatever pen its canvas
// holds (black before the first layout was drawn, green after), then copied
// onto picture.
void BlankPicture(TBitmap& backBuffer, TCanvas& picture);
