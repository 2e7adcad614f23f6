/*
 * Checks a rectangle record first as plain storage, then as something drawn. One test sets the
 * fields and sees that the others keep their values; the other paints a record on a bitmap and
 * compares all 100 x 100 pixels, then the state left on the canvas.
 */
#include "engine/tbaserecht.h"

#include <gtest/gtest.h>

#include "support/literal_painter.h"
#include "support/pixels.h"
#include "toolkit/raster/tbitmap.h"
#include "toolkit/raster/tcanvas.h"

using namespace rechtecke;

TEST(TBaseRecht, StartsZeroAndSettersTouchOnlyTheirField) {
  TBaseRecht r;
  EXPECT_EQ(r.Bounds(), TRect{});
  EXPECT_EQ(r.CenterX(), 0);
  EXPECT_EQ(r.CenterY(), 0);
  EXPECT_EQ(r.Color(), 0);

  r.SetLeft(-7);
  r.SetTop(5);
  r.SetRight(3);  // right of left: nothing checks it
  r.SetBottom(100000);
  EXPECT_EQ(r.Bounds(), (TRect{-7, 5, 3, 100000}));
  EXPECT_EQ(r.CenterX(), 0);

  r.SetCenterX(50);
  r.SetCenterY(-60);
  r.SetColor(0x123456);
  EXPECT_EQ(r.Bounds(), (TRect{-7, 5, 3, 100000}));
  EXPECT_EQ(r.CenterX(), 50);
  EXPECT_EQ(r.CenterY(), -60);
  EXPECT_EQ(r.Color(), 0x123456);
}

// The literal painter's way of drawing one record, which the engine's
// painter is held against.
TEST(TBaseRecht, DrawnGreenOutlineAndItsColourInsideLeavingThatState) {
  TBitmap bitmap(100, 100);
  TCanvas& canvas = bitmap.Canvas();
  // Values that DrawRecht has to replace: the checks at the end want width 1 and green.
  canvas.Pen.Width = 3;
  canvas.Pen.Color = clWhite;
  TBaseRecht r;
  r.SetLeft(10);
  r.SetTop(20);
  r.SetRight(70);
  r.SetBottom(80);
  r.SetColor(clRed);
  DrawRecht(canvas, r);

  for (std::int32_t y = 0; y < 100; ++y) {
    for (std::int32_t x = 0; x < 100; ++x) {
      // Right and bottom are exclusive: a record from 10 to 70 covers columns 10 to 69, and the
      // outline is the outermost pixel of that area.
      const bool inside = x >= 10 && x <= 69 && y >= 20 && y <= 79;
      const bool ring = inside && (x == 10 || x == 69 || y == 20 || y == 79);
      const TColor expected = ring ? clGreen : inside ? clRed : clBlack;
      ASSERT_EQ(ToColor(PixelAt(bitmap, x, y)), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(canvas.Pen.Width, 1);
  EXPECT_EQ(canvas.Pen.Color, clGreen);
  EXPECT_EQ(canvas.Brush.Color, clRed);
}
