/*
 * Checks drawing on small bitmaps by turning the pixels into text and comparing that with a
 * picture in the source. Rectangles cover border, fill, clipping and degenerate coordinates, while
 * bitmap copies also check the areas reported through OnChange. The pictures rely on a new bitmap
 * being black, so untouched pixels show as dots.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pixels.h"
#include "toolkit/raster/tbitmap.h"
#include "toolkit/raster/tcanvas.h"

using namespace rechtecke;

namespace {

// Both differ from black and from each other, so border, fill and untouched pixels stay
// distinguishable.
constexpr TColor kPen = clGreen, kBrush = clRed;

// The bitmap as text, one line per row: '.' black, '#' pen, 'o' brush.
std::string Picture(const TBitmap& b) {
  std::string text;
  for (std::int32_t y = 0; y < b.Height(); ++y) {
    for (std::int32_t x = 0; x < b.Width(); ++x) {
      const TColor c = ToColor(PixelAt(b, x, y));
      // A question mark stands for a colour no test expects, so a wrong pixel fails the comparison
      // visibly.
      text += c == kPen ? '#' : c == kBrush ? 'o' : c == clBlack ? '.' : '?';
    }
    text += '\n';
  }
  return text;
}

struct RectCase {
  const char* name;
  // Left, top, right, bottom. Right and bottom are excluded, so {1, 1, 5, 4} paints columns 1 to 4
  // and rows 1 to 3. The values may lie outside the bitmap or be reversed.
  TRect r;
  std::int32_t penWidth;
  const char* expected;  // 7 x 5
};

}  // namespace

TEST(Canvas, RectangleCoversExactlyItsHalfOpenArea) {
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
  // Clipping must not move the border: {-3, -2, 3, 3} shows pen only in column 2 and row 2, its
  // true right and bottom edges. The far outside case is 4294967294 wide, more than 32 bits signed
  // can hold.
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
  EXPECT_EQ(ToColor(PixelAt(b, 0, 0)), clBlack);
  // This pixel proves that the drawing happened, as the black corner would look the same on an
  // untouched bitmap.
  EXPECT_EQ(ToColor(PixelAt(b, 1, 1)), clWhite);
  // Pen and brush settings last between calls because the same canvas object is returned.
  EXPECT_EQ(&b.Canvas(), &b.Canvas());
}

TEST(Canvas, DrawCopiesPixelForPixelWithClipping) {
  TBitmap source(3, 2);
  source.Canvas().Pen.Color = kPen;
  source.Canvas().Brush.Color = kBrush;
  source.Canvas().Rectangle(0, 0, 1, 2);  // column 0 pen, the rest black
  // The source now reads "#.." over "#.o".
  source.Row(1)[2] = ToPixel(kBrush);
  TBitmap target(4, 3);
  std::vector<TRect> changes;
  target.Canvas().OnChange = [&](const TRect& area) { changes.push_back(area); };
  target.Canvas().Draw(2, 2, source);
  // Source columns 1 and 2 land in columns 0 and 1, which brings the brush pixel to column 1 of
  // row 1.
  target.Canvas().Draw(-1, 0, source);
  target.Canvas().Draw(10, 10, source);  // entirely outside: nothing
  EXPECT_EQ(Picture(target),
            "....\n"
            ".o..\n"
            "..#.\n");
  // Areas are in target coordinates, already clipped and in call order: the 3 x 2 source at (2, 2)
  // leaves only 2 x 1 pixels. The third call reports nothing.
  EXPECT_EQ(changes, (std::vector<TRect>{{2, 2, 4, 3}, {0, 0, 2, 2}}));  // the parts written
}
