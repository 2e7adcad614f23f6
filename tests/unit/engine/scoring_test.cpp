#include "engine/scoring.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "engine/parameters.h"
#include "engine/random.h"
#include "support/overlap_records.h"

using namespace rechtecke;

namespace {

TBaseRecht Square(std::int32_t left, std::int32_t top, std::int32_t side) {
  TBaseRecht r;
  r.SetCenterX(left + side / 2);
  r.SetCenterY(top + side / 2);
  r.SetLeft(left);
  r.SetTop(top);
  r.SetRight(left + side);
  r.SetBottom(top + side);
  return r;
}

TScoringScratch scratch;

std::vector<TRechtList> Lists(std::size_t count = 10) {
  return std::vector<TRechtList>(count);
}

struct PairCase {
  const char* name;
  TBaseRecht a, b;
  bool overlaps;
  TRect common;
};

}  // namespace

TEST(Scoring, PairsOfSquares) {
  const PairCase cases[] = {
      {"right edge on left edge", Square(0, 0, 10), Square(10, 0, 10), false, {}},
      {"bottom edge on top edge", Square(0, 0, 10), Square(0, 10, 10), false, {}},
      {"corner to corner", Square(0, 0, 10), Square(10, 10, 10), false, {}},
      {"one column shared", Square(0, 0, 10), Square(9, 3, 10), true, {9, 3, 10, 10}},
      {"same centre", Square(5, 5, 60), Square(5, 5, 60), true, {5, 5, 65, 65}},
      {"one inside the other", Square(0, 0, 50), Square(10, 20, 5), true, {10, 20, 15, 25}},
      {"empty squares", Square(4, 4, 0), Square(4, 4, 0), false, {}},
      {"empty inside a square", Square(0, 0, 10), Square(4, 4, 0), false, {}},
  };
  for (const PairCase& c : cases) {
    auto layouts = Lists(1);
    auto overlaps = Lists(1);
    layouts[0].Add(c.a);
    layouts[0].Add(c.b);
    FindOverlaps(layouts, overlaps);
    std::array<std::int32_t, 1> totals{-1};
    CalcOverlapAreas(overlaps, totals);
    ASSERT_EQ(overlaps[0].Count(), c.overlaps ? 1 : 0) << c.name;
    std::array<std::int32_t, 1> direct{-1};
    CalcLayoutTotals(layouts, direct, scratch);
    EXPECT_EQ(direct[0], totals[0]) << c.name;
    if (c.overlaps) {
      const TBaseRecht& r = overlaps[0][0];
      EXPECT_EQ(r.Bounds(), c.common) << c.name;
      EXPECT_EQ(totals[0], (c.common.Right - c.common.Left) * (c.common.Bottom - c.common.Top))
          << c.name;
    } else {
      EXPECT_EQ(totals[0], 0) << c.name;
    }
  }
}

TEST(Scoring, RecordsFollowPairOrderAndASpotCoveredThriceCountsThrice) {
  auto layouts = Lists(1);
  auto overlaps = Lists(1);
  layouts[0].Add(Square(0, 0, 10));    // A
  layouts[0].Add(Square(100, 0, 10));  // far away
  layouts[0].Add(Square(5, 5, 10));    // B overlaps A
  layouts[0].Add(Square(8, 8, 10));    // C overlaps A and B
  FindOverlaps(layouts, overlaps);
  ASSERT_EQ(overlaps[0].Count(), 3);
  EXPECT_EQ(overlaps[0][0].Bounds(), (TRect{5, 5, 10, 10}));  // (0, 2)
  EXPECT_EQ(overlaps[0][1].Bounds(), (TRect{8, 8, 10, 10}));  // (0, 3)
  EXPECT_EQ(overlaps[0][2].Bounds(), (TRect{8, 8, 15, 15}));  // (2, 3)
  std::array<std::int32_t, 1> totals{};
  CalcOverlapAreas(overlaps, totals);
  EXPECT_EQ(totals[0], 25 + 4 + 49);
}

TEST(Scoring, TotalsStayPerLayoutAndRecordsStartClearOnReusedStorage) {
  auto layouts = Lists();
  auto overlaps = Lists();
  for (std::int32_t i = 0; i < 10; ++i) {
    // Layout i: i + 1 identical 4 x 4 squares: i(i+1)/2 pairs of area 16.
    for (std::int32_t k = 0; k <= i; ++k) layouts[static_cast<std::size_t>(i)].Add(Square(1, 1, 4));
  }
  std::array<std::int32_t, 10> totals{};
  for (int generation = 0; generation < 2; ++generation) {
    for (auto& list : overlaps) list.Clear();
    FindOverlaps(layouts, overlaps);
    CalcOverlapAreas(overlaps, totals);
    for (std::size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(totals[i], static_cast<std::int32_t>(i * (i + 1) / 2 * 16));
      for (TBaseRecht& r : overlaps[i].Items()) {
        EXPECT_EQ(r.CenterX(), 0);
        EXPECT_EQ(r.CenterY(), 0);
        EXPECT_EQ(r.Color(), 0);
        // What the drawing writes into a record must not survive into the
        // record found in the same storage next generation.
        r.SetColor(0xFF0000);
      }
    }
  }
}

TEST(Scoring, FindingAgainWithoutEmptyingAppendsEveryRecordOnceMore) {
  auto layouts = Lists(1);
  auto overlaps = Lists(1);
  layouts[0].Add(Square(0, 0, 10));
  layouts[0].Add(Square(5, 5, 10));
  FindOverlaps(layouts, overlaps);
  FindOverlaps(layouts, overlaps);
  ASSERT_EQ(overlaps[0].Count(), 2);
  EXPECT_EQ(overlaps[0][1].Bounds(), overlaps[0][0].Bounds());
}

// The totals computed without records equal those of the records, on real
// seeded layouts from sparse to dense overlap, and stay the same when a
// layout is moved to coordinates far from the picture, either way.
TEST(Scoring, TotalsWithoutRecordsEqualTheRecordsTotals) {
  struct Case {
    std::int32_t n, s;
  };
  TRandom random(7);
  for (const Case c : {Case{1, 30}, Case{2, 0}, Case{20, 30}, Case{100, 30}, Case{100, 100},
                       Case{63, 10}, Case{65, 50}}) {
    TPopulation p;
    p.CreatePopulation();
    p.SeedLayouts(c.n, c.s, 409, 393, random);
    std::array<std::int32_t, 10> fromRecords{}, direct{};
    auto overlaps = Lists();
    FindOverlaps(p.Layouts, overlaps);
    CalcOverlapAreas(overlaps, fromRecords);
    CalcLayoutTotals(p.Layouts, direct, scratch);
    EXPECT_EQ(direct, fromRecords) << "N " << c.n << ", S " << c.s;
    for (const std::int32_t shift : {-16384, 15975, 16000, -70000, 1 << 20}) {
      for (TRechtList& layout : p.Layouts) {
        for (TBaseRecht& q : layout.Items()) {
          q.SetLeft(q.Left() + shift);
          q.SetTop(q.Top() - shift / 2);
          q.SetRight(q.Right() + shift);
          q.SetBottom(q.Bottom() - shift / 2);
        }
      }
      std::array<std::int32_t, 10> moved{};
      CalcLayoutTotals(p.Layouts, moved, scratch);
      EXPECT_EQ(moved, fromRecords) << "N " << c.n << ", S " << c.s << ", moved by " << shift;
    }
  }
}

// The widest squares the 16-bit edges hold, laid on each other: every pair's
// area is 32767^2, the sum of two such products just fits a 32-bit lane, and
// the total wraps modulo 2^32 as the 32-bit edges' total does, for rows of
// every length modulo eight.
TEST(Scoring, WidestSquaresWrapAsThe32BitTotal) {
  constexpr std::int64_t kSide = 32767;
  for (std::int32_t n = 2; n <= 19; ++n) {
    auto layouts = Lists(1);
    for (std::int32_t k = 0; k < n; ++k) layouts[0].Add(Square(-16384, -16384, kSide));
    const std::int64_t pairs = std::int64_t{n} * (n - 1) / 2;
    const auto expected =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(pairs * kSide * kSide));
    std::array<std::int32_t, 1> narrow{-1}, wide{-1};
    CalcLayoutTotals(layouts, narrow, scratch);
    EXPECT_EQ(narrow[0], expected) << "N " << n;
    // One pixel further left and the edges need 32 bits.
    for (TBaseRecht& q : layouts[0].Items()) q.SetLeft(q.Left() - 1);
    CalcLayoutTotals(layouts, wide, scratch);
    const auto widened =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(pairs * (kSide + 1) * kSide));
    EXPECT_EQ(wide[0], widened) << "N " << n;
  }
}

namespace rechtecke {
namespace {

// Whether n squares of half side s fit into a w x h picture without
// overlap, centres on whole numbers from s to w - s: a search of every
// placement, in order so that each is tried once.
bool FitsWithoutOverlap(std::int32_t n, std::int32_t s, std::int32_t w, std::int32_t h,
                        std::vector<std::pair<std::int32_t, std::int32_t>>& placed,
                        std::int32_t from = 0) {
  if (static_cast<std::int32_t>(placed.size()) == n) return true;
  const std::int32_t across = w - 2 * s + 1;
  for (std::int32_t at = from; at < across * (h - 2 * s + 1); ++at) {
    const std::int32_t x = s + at % across, y = s + at / across;
    bool free = true;
    for (const auto& [px, py] : placed)
      free = free && (std::abs(px - x) >= 2 * s || std::abs(py - y) >= 2 * s);
    if (!free) continue;
    placed.emplace_back(x, y);
    if (FitsWithoutOverlap(n, s, w, h, placed, at + 1)) return true;
    placed.pop_back();
  }
  return false;
}

// The figures of what a problem allows: the window's picture at the
// tightest packing (a 10 x 10 grid at S 19) and just beyond it, and on small
// pictures against a search of every placement.
TEST(ProblemBounds, AGridSaysWhetherNoOverlapIsPossibleAndTheAreasBoundTheTotal) {
  struct Case {
    std::int32_t N, S;
    bool Free;
    std::int64_t AtLeast;
  };
  const Case window[] = {{20, 30, true, 0},  {100, 19, true, 0}, {101, 19, false, 0},
                         {91, 20, false, 0}, {90, 20, true, 0},  {100, 25, false, 89263},
                         {100, 0, true, 0},  {1, 100, true, 0},  {37, 30, false, 0}};
  for (const Case& c : window) {
    const TProblemBounds b = ProblemBounds(c.N, c.S, kPictureWidth, kPictureHeight);
    EXPECT_EQ(b.OverlapFree, c.Free) << c.N << " " << c.S;
    EXPECT_EQ(b.TotalAtLeast, c.AtLeast) << c.N << " " << c.S;
  }
  for (std::int32_t s = 1; s <= 2; ++s) {
    for (std::int32_t w = 4 * s; w <= 4 * s + 3; ++w) {
      for (std::int32_t h = 4 * s; h <= 6 * s + 1; ++h) {
        for (std::int32_t n = 1; n <= 7; ++n) {
          std::vector<std::pair<std::int32_t, std::int32_t>> placed;
          EXPECT_EQ(ProblemBounds(n, s, w, h).OverlapFree, FitsWithoutOverlap(n, s, w, h, placed))
              << n << " squares of half side " << s << " in " << w << " x " << h;
        }
      }
    }
  }
}

}  // namespace
}  // namespace rechtecke
