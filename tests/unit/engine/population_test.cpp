/*
 * Checks creating, seeding and clearing a population of ten layouts, with the random generator as
 * the yardstick. Seeding advances the generator it is given, so a second one begun from the same
 * start state can replay the draws and predict each centre. Equal states at the end then show that
 * seeding took no draw beyond those replayed. CreatePopulation comes first in each test, because a
 * new population holds no layouts to seed.
 */
#include "engine/population.h"

#include <gtest/gtest.h>

#include "engine/random.h"

using namespace rechtecke;

TEST(Population, CreatePopulationGivesTenEmptyLayouts) {
  TPopulation p;
  EXPECT_EQ(p.PopulationSize(), 0);
  p.CreatePopulation();
  EXPECT_EQ(p.PopulationSize(), 10);
  ASSERT_EQ(p.Layouts.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(p.Layouts[static_cast<std::size_t>(i)].Count(), 0);
  }
}

struct SeedCase {
  std::int32_t n, s;
};

class SeedLayouts : public ::testing::TestWithParam<SeedCase> {};

// Every square has side 2s, its centre s away from its left and top edges,
// colour 0, and lies in the ranges the draws allow; the draws come x then y,
// square by square, layout by layout, two per square.
TEST_P(SeedLayouts, SquaresFollowTheDrawsAndStayInRange) {
  const auto [n, s] = GetParam();
  constexpr std::int32_t w = 409, h = 393;
  TPopulation p;
  p.CreatePopulation();
  TRandom random;
  p.SeedLayouts(n, s, w, h, random);

  TRandom replay;
  for (const TRechtList& layout : p.Layouts) {
    ASSERT_EQ(layout.Count(), n);
    for (const TBaseRecht& q : layout.Items()) {
      EXPECT_EQ(q.CenterX(), s + replay.Random(w - 2 * s));
      EXPECT_EQ(q.CenterY(), s + replay.Random(h - 2 * s));
      EXPECT_EQ(q.Right() - q.Left(), 2 * s);
      EXPECT_EQ(q.Bottom() - q.Top(), 2 * s);
      EXPECT_EQ(q.CenterX() - q.Left(), s);
      EXPECT_EQ(q.CenterY() - q.Top(), s);
      EXPECT_GE(q.Left(), 0);
      // The largest draw is w - 2s - 1, so the right edge ends at w - 1 at most: with s = 30 the
      // centre reaches 30 + 348 = 378 and the edge 408.
      EXPECT_LE(q.Right(), w - 1);
      EXPECT_GE(q.Top(), 0);
      EXPECT_LE(q.Bottom(), h - 1);
      EXPECT_EQ(q.Color(), 0);
    }
  }
  EXPECT_EQ(random.State(), replay.State());
}

INSTANTIATE_TEST_SUITE_P(Cases, SeedLayouts,
                         ::testing::Values(SeedCase{20, 30}, SeedCase{1, 30}, SeedCase{7, 0},
                                           SeedCase{100, 100}));

TEST(Population, SeedingAtTheExtremesReachesTheWholeRange) {
  // Over many squares, the centres cover s .. W - s - 1 exactly.
  TPopulation p;
  p.CreatePopulation();
  TRandom random;
  constexpr std::int32_t s = 100;
  for (int round = 0; round < 60; ++round) p.SeedLayouts(100, s, 409, 393, random);
  std::int32_t minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  for (const TRechtList& layout : p.Layouts) {
    for (const TBaseRecht& q : layout.Items()) {
      minX = std::min(minX, q.CenterX());
      maxX = std::max(maxX, q.CenterX());
      minY = std::min(minY, q.CenterY());
      maxY = std::max(maxY, q.CenterY());
    }
  }
  // The x draw has 409 - 200 = 209 values, 0 to 208, giving centres 100 to 308; the y draw has
  // 193, giving 100 to 292.
  EXPECT_EQ(minX, 100);
  EXPECT_EQ(maxX, 308);
  EXPECT_EQ(minY, 100);
  EXPECT_EQ(maxY, 292);
}

TEST(Population, ClearingEmptiesEveryListAndNothingIsDrawnForNoSquares) {
  TPopulation p;
  p.CreatePopulation();
  TRandom random;
  p.SeedLayouts(5, 10, 409, 393, random);
  p.ClearLayouts();
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(p.Layouts[i].Count(), 0);
  // Taken after the first seeding, so the comparison covers only the call with no squares.
  const std::uint32_t before = random.State();
  p.SeedLayouts(0, 10, 409, 393, random);
  EXPECT_EQ(random.State(), before);
  EXPECT_EQ(p.Layouts[0].Count(), 0);
}
