#include "engine/rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/search.h"
#include "support/literal_painter.h"
#include "support/pixels.h"
#include "toolkit/raster/tbitmap.h"

using namespace rechtecke;

namespace {

constexpr std::int32_t kW = 409, kH = 393;

TBaseRecht Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  TBaseRecht q;
  q.SetLeft(l);
  q.SetTop(t);
  q.SetRight(r);
  q.SetBottom(b);
  return q;
}

void ExpectSamePixels(const TBitmap& a, const TBitmap& b, const std::string& what) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (std::int32_t y = 0; y < a.Height(); ++y) {
    for (std::int32_t x = 0; x < a.Width(); ++x) {
      ASSERT_EQ(PixelAt(a, x, y), PixelAt(b, x, y)) << what << " at " << x << "," << y;
    }
  }
}

TColor At(const TBitmap& b, std::int32_t x, std::int32_t y) {
  return ToColor(PixelAt(b, x, y));
}

}  // namespace

TEST(Rendering, BackBufferStartsBlackAndTheBlankPictureDependsOnThePenLeftBehind) {
  auto back = CreateBackBuffer(kW, kH);
  TBitmap picture(kW, kH);
  picture.Canvas().Brush.Color = clWhite;
  picture.Canvas().Rectangle(0, 0, kW, kH);

  BlankPicture(*back, picture.Canvas());  // before any layout: wholly black
  for (std::int32_t y = 0; y < kH; ++y) {
    for (std::int32_t x = 0; x < kW; ++x) ASSERT_EQ(At(picture, x, y), clBlack);
  }

  TRechtList squares;
  squares.Add(Rect(100, 100, 160, 160));
  TLayoutPainter painter;
  DrawLayout(*back, squares, picture.Canvas(), painter);
  BlankPicture(*back, picture.Canvas());  // after one: black with a green frame
  for (std::int32_t y = 0; y < kH; ++y) {
    for (std::int32_t x = 0; x < kW; ++x) {
      const bool frame = x == 0 || y == 0 || x == kW - 1 || y == kH - 1;
      ASSERT_EQ(At(picture, x, y), frame ? clGreen : clBlack) << x << "," << y;
    }
  }
}

TEST(Rendering, OverlapsCoverSquaresLaterSquaresCoverEarlierOnesAndColoursStay) {
  auto back = CreateBackBuffer(kW, kH);
  TBitmap picture(kW, kH);
  int changes = 0;
  picture.Canvas().OnChange = [&changes](const TRect&) { ++changes; };
  TRechtList squares;
  squares.Add(Rect(0, 0, 60, 60));        // on the frame's corner
  squares.Add(Rect(40, 40, 100, 100));    // over the first: common part 40,40 - 60,60
  squares.Add(Rect(349, 333, 409, 393));  // ending on the last column and row
  TLayoutPainter painter;
  DrawLayout(*back, squares, picture.Canvas(), painter);

  EXPECT_EQ(At(picture, 0, 30), clGreen);  // square 0's left outline on column 0
  EXPECT_EQ(At(picture, 1, 30), clRed);
  EXPECT_EQ(At(picture, 59, 20), clGreen);  // square 0's right outline
  EXPECT_EQ(At(picture, 70, 59), clRed);    // square 1 over square 0's bottom outline
  EXPECT_EQ(At(picture, 40, 50), clGreen);  // record outline
  EXPECT_EQ(At(picture, 50, 50), clBlue);   // record inside
  EXPECT_EQ(At(picture, 59, 50), clGreen);  // record's right outline
  EXPECT_EQ(At(picture, 61, 61), clRed);
  EXPECT_EQ(At(picture, 408, 380), clGreen);
  EXPECT_EQ(At(picture, 407, 380), clRed);
  EXPECT_EQ(At(picture, 200, 200), clBlack);
  EXPECT_EQ(At(picture, 200, 0), clGreen);  // frame

  for (const TBaseRecht& q : squares.Items()) EXPECT_EQ(q.Color(), 255);
  EXPECT_EQ(back->Canvas().Pen.Color, clGreen);
  EXPECT_EQ(changes, 1);
  ExpectSamePixels(picture, *back, "copy");
}

// The drawing of real generations, from small layouts to the largest, equals
// drawing every rectangle one by one. Breeding leaves the best layout alone,
// so after a step it is still what was drawn.
TEST(Rendering, DrawLayoutEqualsTheLiteralPainterOnRealGenerations) {
  struct Case {
    std::int32_t n, s, m, v, generations;
  };
  for (const Case c : {Case{20, 30, 1, 10, 40}, Case{100, 30, 5, 10, 20}, Case{100, 100, 1, 10, 25},
                       Case{50, 0, 1, 10, 3}, Case{60, 70, 50, 100, 20}}) {
    TSearch search;
    search.CreatePopulation();
    search.CreateBackBuffer(kW, kH);
    search.Restart(c.n, c.s, kW, kH, nullptr);
    TBitmap picture(kW, kH);
    TFixedView view({c.m, c.v, c.s, kW, kH}, &picture.Canvas());
    for (std::int32_t g = 0; g < c.generations; ++g) {
      const TGenerationRecord record = search.Evolve(view);
      const auto best = static_cast<std::size_t>(record.BestIndex);
      const TPopulation& p = search.Population();
      TBitmap literal(kW, kH);
      LiteralDrawLayout(literal, p.Layouts[best]);
      ExpectSamePixels(picture, literal,
                       "n " + std::to_string(c.n) + " s " + std::to_string(c.s) + " generation " +
                           std::to_string(g));
      if (record.Finished()) break;
    }
  }
}

// Hand-made layouts of every kind, one painter for all of them: pictures from
// one pixel to a few 64-column words wide, squares reaching over the
// picture's edge, empty and reversed ones, and many squares on one spot.
TEST(Rendering, DrawLayoutEqualsTheLiteralPainterOnAnyLayout) {
  std::mt19937 gen(2024);
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(gen); };
  TLayoutPainter painter;
  for (int round = 0; round < 500; ++round) {
    const std::int32_t w = round % 5 == 0 ? uniform(1, 4) : uniform(1, 200);
    const std::int32_t h = round % 7 == 0 ? uniform(1, 4) : uniform(1, 120);
    TRechtList squares;
    const int n = uniform(0, round % 3 == 0 ? 120 : 25);
    for (int k = 0; k < n; ++k) {
      const std::int32_t x = uniform(-30, w + 5), y = uniform(-30, h + 5);
      const std::int32_t side = round % 11 == 0 ? uniform(-3, 3) : uniform(0, 90);
      squares.Add(Rect(x, y, x + side, y + side));
    }
    if (round % 13 == 0 && n > 0) {  // squares stacked exactly on each other
      for (std::int32_t k = 1; k < n; ++k) squares[k] = squares[0];
    }
    auto back = CreateBackBuffer(w, h);
    TBitmap picture(w, h), literal(w, h);
    LiteralDrawLayout(literal, squares);
    DrawLayout(*back, squares, picture.Canvas(), painter);
    const std::string what =
        "round " + std::to_string(round) + " (" + std::to_string(w) + "x" + std::to_string(h) + ")";
    ExpectSamePixels(picture, literal, what);
    ExpectSamePixels(*back, literal, what);
    if (::testing::Test::HasFailure()) return;
  }
}

namespace {

// Stands in for the window: a picture of its own that records the parts its
// canvas reports as changed, and fixed breeding parameters.
class PictureView : public TSearchView {
 public:
  PictureView(std::int32_t w, std::int32_t h, TOffspringParams p) : picture(w, h), p_(p) {
    picture.Canvas().OnChange = [this](const TRect& area) { areas.push_back(area); };
  }
  TCanvas* PictureCanvas() override { return &picture.Canvas(); }
  void ShowBestTotal(std::int32_t) override {}
  void ShowFinished() override {}
  TOffspringParams ReadOffspringParams() override { return p_; }

  TBitmap picture;
  std::vector<TRect> areas;

 private:
  TOffspringParams p_;
};

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Bits(), a.Bits() + std::ptrdiff_t{a.Width()} * a.Height(), b.Bits());
}

// Every pixel that differs between before and after lies in one of areas.
void ExpectChangesInside(const TBitmap& before, const TBitmap& after,
                         const std::vector<TRect>& areas, const std::string& what) {
  for (std::int32_t y = 0; y < after.Height(); ++y) {
    for (std::int32_t x = 0; x < after.Width(); ++x) {
      if (PixelAt(before, x, y) == PixelAt(after, x, y)) continue;
      const bool inside = std::any_of(areas.begin(), areas.end(), [&](const TRect& r) {
        return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
      });
      ASSERT_TRUE(inside) << what << ": pixel " << x << "," << y << " changed unreported";
    }
  }
}

}  // namespace

// The painter skips layouts it has drawn and writes only where squares moved,
// yet after every step both bitmaps hold exactly what a fresh painter draws
// into fresh bitmaps, and every changed pixel lies in a reported part. The
// searches include a delete, a create during a run and a change of the
// picture's size, as the window and the tools make them.
TEST(Rendering, EveryStepLeavesBothBitmapsAsAFullDrawingWhateverWasSkipped) {
  struct Case {
    const char* name;
    std::int32_t n, s, v, m, generations;
  };
  const Case cases[] = {{"start values", 20, 30, 10, 1, 3000},
                        {"N 100, S 100", 100, 100, 10, 1, 300},
                        {"N 1", 1, 30, 10, 1, 5},
                        {"M 50", 20, 30, 10, 50, 300},
                        {"V 100", 20, 30, 100, 1, 300}};
  for (const Case& c : cases) {
    std::int32_t w = kW, h = kH;
    TSearch search;
    search.CreateBackBuffer(w, h);
    auto view = std::make_unique<PictureView>(w, h, TOffspringParams{c.m, c.v, c.s, w, h});
    search.Restart(c.n, c.s, w, h, &view->picture.Canvas());
    bool finished = false;
    for (std::int32_t g = 1; g <= c.generations && !finished; ++g) {
      const std::string what = std::string(c.name) + ", step " + std::to_string(g);
      if (g == 40) {  // "Rechtecke löschen", then "Rechtecke erstellen"
        search.Clear(&view->picture.Canvas());
        for (std::int32_t y = 0; y < h; ++y) {
          for (std::int32_t x = 0; x < w; ++x) {
            const bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            ASSERT_EQ(At(view->picture, x, y), frame ? clGreen : clBlack) << what;
          }
        }
        search.Restart(c.n, c.s, w, h, &view->picture.Canvas());
      } else if (g == 80) {  // "Rechtecke erstellen" during the run
        search.Restart(c.n, c.s, w, h, &view->picture.Canvas());
      } else if (g == 120) {  // another picture size, room for S 100: new bitmaps
        w = 300;
        h = 250;
        search.CreateBackBuffer(w, h);
        view = std::make_unique<PictureView>(w, h, TOffspringParams{c.m, c.v, c.s, w, h});
        search.Restart(c.n, c.s, w, h, &view->picture.Canvas());
      }
      TBitmap before(w, h);
      before.Canvas().Draw(0, 0, view->picture);
      view->areas.clear();

      const TGenerationRecord record = search.Evolve(*view);
      finished = record.Finished();

      auto back = CreateBackBuffer(w, h);
      TBitmap full(w, h);
      TLayoutPainter fresh;
      DrawLayout(*back, search.Population().Layouts[static_cast<std::size_t>(record.BestIndex)],
                 full.Canvas(), fresh);
      ASSERT_TRUE(SamePixels(view->picture, full)) << what << ": the picture";
      ASSERT_TRUE(SamePixels(*search.BackBuffer(), full)) << what << ": the back buffer";
      ExpectChangesInside(before, view->picture, view->areas, what);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Breeding keeps the best layout, so the drawn picture changes only when a
// better one is found: over a search at N 100, S 100 the picture reports a
// change exactly in the steps whose drawn squares differ from the step
// before, and those are few.
TEST(Rendering, ALayoutDrawnAgainChangesNoPixel) {
  constexpr std::int32_t kSteps = 2000;
  TSearch search;
  search.CreateBackBuffer(kW, kH);
  PictureView view(kW, kH, TOffspringParams{1, 10, 100, kW, kH});
  search.Restart(100, 100, kW, kH, &view.picture.Canvas());
  std::vector<TRect> previous;
  std::int32_t newLayouts = 0, reportingSteps = 0;
  for (std::int32_t g = 1; g <= kSteps; ++g) {
    view.areas.clear();
    const TGenerationRecord record = search.Evolve(view);
    std::vector<TRect> drawn;
    for (const TBaseRecht& q :
         search.Population().Layouts[static_cast<std::size_t>(record.BestIndex)].Items()) {
      drawn.push_back(q.Bounds());
    }
    const bool changed = g == 1 || drawn != previous;
    newLayouts += changed ? 1 : 0;
    reportingSteps += view.areas.empty() ? 0 : 1;
    ASSERT_EQ(view.areas.empty(), !changed) << "step " << g;
    previous = std::move(drawn);
  }
  EXPECT_EQ(reportingSteps, newLayouts);
  EXPECT_LT(newLayouts, kSteps / 10);
  EXPECT_GT(newLayouts, 1);
}
