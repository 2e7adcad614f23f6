/*
 * Checks drawing on a bitmap through its canvas: single rectangles, copied bitmaps and series of
 * rectangles. Small cases use two known colours and are turned into text by Picture, so that
 * expected and actual results can be read as drawings. The series test draws the same random
 * rectangles one by one on a second bitmap and compares the pixels.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "toolkit/raster/tbitmap.h"
#include "toolkit/raster/tcanvas.h"

namespace {

// The two colours must differ from each other and from the black of an untouched bitmap, or
// Picture could not tell them apart.
constexpr TColor kPen = clGreen, kBrush = clRed;

// The bitmap as text, one line per row: '.' black, '#' pen, 'o' brush.
std::string Picture(const TBitmap& b) {
  std::string text;
  for (std::int32_t y = 0; y < b.Height(); ++y) {
    for (std::int32_t x = 0; x < b.Width(); ++x) {
      const TColor c = ToColor(b.Pixel(x, y));
      // Any other colour becomes '?', which no expected picture contains, so a stray colour fails
      // the comparison.
      text += c == kPen ? '#' : c == kBrush ? 'o' : c == clBlack ? '.' : '?';
    }
    text += '\n';
  }
  return text;
}

// Right and Bottom of r are exclusive: {1, 1, 5, 4} covers columns 1 to 4 and rows 1 to 3.
struct RectCase {
  const char* name;
  TRect r;
  std::int32_t penWidth;
  const char* expected;  // 7 x 5
};

}  // namespace

TEST(Canvas, RectangleCoversExactlyItsHalfOpenArea) {
  // The pen lies inside the bounds: at width 2 on 7 x 5, only 3 x 1 pixels remain for the brush.
  // Clipping does not move the frame to the bitmap's edge, so cut-off sides show brush. Reversed
  // bounds draw nothing instead of being swapped. In the last case Right minus Left is 4294967294,
  // more than a signed 32-bit integer holds.
  const RectCase cases[] = {
      {"4 x 3",
       {1, 1, 5, 4},
       1,
       ".......\n"
       ".####..\n"
       ".#oo#..\n"
       ".####..\n"
       ".......\n"},
      {"one pixel wide",
       {2, 0, 3, 5},
       1,
       "..#....\n"
       "..#....\n"
       "..#....\n"
       "..#....\n"
       "..#....\n"},
      {"two pixels high",
       {1, 2, 6, 4},
       1,
       ".......\n"
       ".......\n"
       ".#####.\n"
       ".#####.\n"
       ".......\n"},
      {"clipped at the top left",
       {-3, -2, 3, 3},
       1,
       "oo#....\n"
       "oo#....\n"
       "###....\n"
       ".......\n"
       ".......\n"},
      {"clipped at the bottom right",
       {4, 2, 9, 9},
       1,
       ".......\n"
       ".......\n"
       "....###\n"
       "....#oo\n"
       "....#oo\n"},
      {"pen two wide",
       {0, 0, 7, 5},
       2,
       "#######\n"
       "#######\n"
       "##ooo##\n"
       "#######\n"
       "#######\n"},
      {"zero width", {3, 1, 3, 4}, 1, ".......\n.......\n.......\n.......\n.......\n"},
      {"reversed", {5, 4, 1, 1}, 1, ".......\n.......\n.......\n.......\n.......\n"},
      {"far outside",
       {-2147483647, 10, 2147483647, 2000000000},
       1,
       ".......\n.......\n.......\n.......\n.......\n"},
  };
  for (const RectCase& c : cases) {
    TBitmap b(7, 5);
    b.Canvas().Pen.Color = kPen;
    b.Canvas().Pen.Width = c.penWidth;
    b.Canvas().Brush.Color = kBrush;
    b.Canvas().Rectangle(c.r.Left, c.r.Top, c.r.Right, c.r.Bottom);
    EXPECT_EQ(Picture(b), c.expected) << c.name;
  }
}

TEST(Canvas, NewCanvasHasBlackPenAndWhiteBrushWhichPersist) {
  TBitmap b(4, 4);
  EXPECT_EQ(b.Canvas().Pen.Color, clBlack);
  EXPECT_EQ(b.Canvas().Pen.Width, 1);
  EXPECT_EQ(b.Canvas().Brush.Color, clWhite);
  b.Canvas().Rectangle(0, 0, 4, 4);
  EXPECT_EQ(ToColor(b.Pixel(0, 0)), clBlack);
  EXPECT_EQ(ToColor(b.Pixel(1, 1)), clWhite);
  // Settings made through Canvas() persist because repeated calls return the same object.
  EXPECT_EQ(&b.Canvas(), &b.Canvas());
}

TEST(Canvas, DrawCopiesPixelForPixelWithClipping) {
  TBitmap source(3, 2);
  source.Canvas().Pen.Color = kPen;
  source.Canvas().Brush.Color = kBrush;
  source.Canvas().Rectangle(0, 0, 1, 2);  // column 0 pen, the rest black
  // The source is now '#..' over '#.o', uneven enough for a shifted or mirrored copy to show.
  source.Row(1)[2] = ToPixel(kBrush);
  TBitmap target(4, 3);
  int changes = 0;
  target.Canvas().OnChange = [&] { ++changes; };
  // Only the left two pixels of the source's top row fit, at (2,2) and (3,2).
  target.Canvas().Draw(2, 2, source);
  // Source column 0 falls off the left edge; columns 1 and 2 land in columns 0 and 1, which puts
  // the brush pixel at (1,1).
  target.Canvas().Draw(-1, 0, source);
  target.Canvas().Draw(10, 10, source);  // entirely outside: nothing
  EXPECT_EQ(Picture(target),
            "....\n"
            ".o..\n"
            "..#.\n");
  // The copy that lay entirely outside must not report a change.
  EXPECT_EQ(changes, 2);
}

// The series must be indistinguishable from drawing every rectangle in order:
// random rectangles of every kind, many of them overlapping and clipped.
TEST(Canvas, RectangleSeriesMatchesRectangleByRectangle) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 gen(12345);
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(gen); };
  for (int round = 0; round < 300; ++round) {
    const std::int32_t w = uniform(1, 60), h = uniform(1, 60);
    // Every seventh round draws a pen width from 0 to 4; the others keep 1.
    const std::int32_t penWidth = round % 7 == 0 ? uniform(0, 4) : 1;
    std::vector<TFilledRect> series(static_cast<std::size_t>(uniform(1, 80)));
    for (TFilledRect& r : series) {
      const std::int32_t x = uniform(-20, w + 10), y = uniform(-20, h + 10);
      // Extents start at -3, so empty and reversed rectangles are among them.
      r.Bounds = {x, y, x + uniform(-3, 40), y + uniform(-3, 40)};
      r.Fill = static_cast<TColor>(uniform(0, 0xFFFFFF));
    }
    TBitmap literal(w, h), fast(w, h);
    for (TBitmap* b : {&literal, &fast}) {
      b->Canvas().Pen.Width = penWidth;
      b->Canvas().Pen.Color = clGreen;
      b->Canvas().Brush.Color = clBlue;
      b->Canvas().Rectangle(-1, 2, w / 2, h);  // something underneath
    }
    for (const TFilledRect& r : series) {
      literal.Canvas().Brush.Color = r.Fill;
      literal.Canvas().Rectangle(r.Bounds.Left, r.Bounds.Top, r.Bounds.Right, r.Bounds.Bottom);
    }
    fast.Canvas().RectangleSeries(series);
    // Drawing one by one leaves the last Fill in the brush, and the series has to leave the same
    // colour behind.
    ASSERT_EQ(fast.Canvas().Brush.Color, literal.Canvas().Brush.Color);
    for (std::int32_t y = 0; y < h; ++y) {
      for (std::int32_t x = 0; x < w; ++x) {
        ASSERT_EQ(fast.Pixel(x, y), literal.Pixel(x, y))
            << "round " << round << " at " << x << "," << y;
      }
    }
  }
}
