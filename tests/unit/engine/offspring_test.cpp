#include "engine/offspring.h"

#include <gtest/gtest.h>

#include "engine/random.h"

using namespace rechtecke;

namespace {

constexpr std::int32_t kW = 409, kH = 393;

// Ten layouts seeded as the program seeds them.
TPopulation Seeded(std::int32_t n, std::int32_t s, TRandom& random) {
  TPopulation p;
  p.CreatePopulation();
  p.SeedLayouts(n, s, kW, kH, random);
  return p;
}

std::vector<TBaseRecht> Copy(const TRechtList& list) {
  return {list.Items().begin(), list.Items().end()};
}

bool Same(const TBaseRecht& a, const TBaseRecht& b) {
  return a.Bounds() == b.Bounds() && a.CenterX() == b.CenterX() && a.CenterY() == b.CenterY() &&
         a.Color() == b.Color();
}

}  // namespace

// Every child square follows the draws exactly: r, then either a new place or
// a shift, clamped, edges from the centre; the parent is not touched.
TEST(Reproduce, ChildrenFollowTheDrawsAndTheBestLayoutStays) {
  for (const std::int32_t best : {0, 4, 9}) {
    for (const TOffspringParams params :
         {TOffspringParams{1, 10, 30, kW, kH}, TOffspringParams{50, 3, 100, kW, kH},
          TOffspringParams{0, 100, 0, kW, kH}}) {
      TRandom random;
      TPopulation p = Seeded(20, 30, random);
      const std::vector<TBaseRecht> parent = Copy(p.Layouts[static_cast<std::size_t>(best)]);
      TRandom replay = random;
      Reproduce(p.Layouts, best, params, random);

      const auto clamp = [&](std::int32_t v, std::int32_t extent) {
        return std::min(std::max(v, params.S), extent - params.S);
      };
      for (std::int32_t i = 0; i < 10; ++i) {
        const TRechtList& layout = p.Layouts[static_cast<std::size_t>(i)];
        ASSERT_EQ(layout.Count(), 20);
        for (std::int32_t k = 0; k < 20; ++k) {
          const TBaseRecht& from = parent[static_cast<std::size_t>(k)];
          if (i == best) {
            EXPECT_TRUE(Same(layout[k], from));
            continue;
          }
          std::int32_t x = 0, y = 0;
          if (replay.Random(100) < params.M) {
            x = replay.Random(kW);
            y = replay.Random(kH);
          } else {
            x = from.CenterX() + replay.Random(2 * params.V + 1) - params.V;
            y = from.CenterY() + replay.Random(2 * params.V + 1) - params.V;
          }
          x = clamp(x, kW);
          y = clamp(y, kH);
          ASSERT_EQ(layout[k].CenterX(), x) << best << " " << i << " " << k;
          ASSERT_EQ(layout[k].CenterY(), y);
          EXPECT_EQ(layout[k].Bounds(),
                    (TRect{x - params.S, y - params.S, x + params.S, y + params.S}));
        }
      }
      // Three draws per child square, whatever branches were taken.
      EXPECT_EQ(random.State(), replay.State());
    }
  }
}

// Told how it made every square, breeding makes the same squares from the
// same draws, and the kind of each square is the one its first draw chose.
TEST(Reproduce, TellsWhichSquaresWereShiftedAndWhichReplaced) {
  for (const std::int32_t m : {0, 30, 100}) {
    TRandom random;
    TPopulation plain = Seeded(25, 20, random);
    TPopulation told = plain;
    TRandom plainRandom = random, replay = random;
    const TOffspringParams params{m, 10, 20, kW, kH};
    Reproduce(plain.Layouts, 6, params, plainRandom);
    std::vector<TSquareMove> moves(10 * 25, TSquareMove::kShifted);
    Reproduce(told.Layouts, 6, params, random, moves);

    EXPECT_EQ(random.State(), plainRandom.State());
    int replaced = 0;
    for (std::size_t i = 0; i < 10; ++i) {
      for (std::int32_t k = 0; k < 25; ++k) {
        ASSERT_TRUE(Same(told.Layouts[i][k], plain.Layouts[i][k]));
        TSquareMove expected = TSquareMove::kKept;
        if (i != 6) {
          expected = replay.Random(100) < m ? TSquareMove::kReplaced : TSquareMove::kShifted;
          replay.Random(2);
          replay.Random(2);
        }
        ASSERT_EQ(moves[i * 25 + static_cast<std::size_t>(k)], expected)
            << m << " " << i << " " << k;
        replaced += expected == TSquareMove::kReplaced ? 1 : 0;
      }
    }
    const bool expected = m == 0     ? replaced == 0
                          : m == 100 ? replaced == 9 * 25
                                     : replaced > 0 && replaced < 9 * 25;
    EXPECT_TRUE(expected) << m << ": " << replaced << " replaced";
  }
}

// Three draws per square of each of the nine children: 20 x 9 x 3 = 540.
TEST(Reproduce, ConsumesThreeDrawsPerChildSquare) {
  TRandom random;
  TPopulation p = Seeded(20, 30, random);
  TRandom expected = random;
  for (int i = 0; i < 20 * 9 * 3; ++i) expected.Random(2);
  Reproduce(p.Layouts, 3, TOffspringParams{50, 10, 30, kW, kH}, random);
  EXPECT_EQ(random.State(), expected.State());
}

TEST(Reproduce, ShiftsStayWithinVAndClampingHoldsAtBothBorders) {
  TRandom random;
  TPopulation p = Seeded(20, 30, random);
  // Parent squares on the borders: centre S and W - S, H - S.
  TRechtList& parent = p.Layouts[0];
  PlaceSquare(parent[0], 30, 30, 30);
  PlaceSquare(parent[1], kW - 30, kH - 30, 30);
  for (int generation = 0; generation < 50; ++generation) {
    Reproduce(p.Layouts, 0, TOffspringParams{0, 3, 30, kW, kH}, random);
    for (std::size_t i = 1; i < 10; ++i) {
      const TRechtList& child = p.Layouts[i];
      for (std::int32_t k = 0; k < 20; ++k) {
        EXPECT_LE(std::abs(child[k].CenterX() - parent[k].CenterX()), 3);
        EXPECT_LE(std::abs(child[k].CenterY() - parent[k].CenterY()), 3);
        EXPECT_GE(child[k].Left(), 0);
        EXPECT_LE(child[k].Right(), kW);
        EXPECT_GE(child[k].Top(), 0);
        EXPECT_LE(child[k].Bottom(), kH);
      }
    }
  }
}

TEST(Reproduce, ReplacedCentresLandOnTheBorderPositions) {
  // With M = 50 half the squares are re-placed over the whole picture; draws
  // from 0 to S land on S, draws from W - S up on W - S, so both border
  // positions turn up far more often than any inner one.
  TRandom random;
  TPopulation p = Seeded(100, 30, random);
  std::int32_t atLeft = 0, atRight = 0, beyond = 0;
  for (int generation = 0; generation < 20; ++generation) {
    Reproduce(p.Layouts, 0, TOffspringParams{50, 1, 30, kW, kH}, random);
    for (std::size_t i = 1; i < 10; ++i) {
      for (const TBaseRecht& q : p.Layouts[i].Items()) {
        atLeft += q.CenterX() == 30 ? 1 : 0;
        atRight += q.CenterX() == kW - 30 ? 1 : 0;
        beyond += q.CenterX() < 30 || q.CenterX() > kW - 30 ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(beyond, 0);
  EXPECT_GT(atLeft, 100);   // expected about 18000 * 0.5 * 31/409 = 682
  EXPECT_GT(atRight, 100);  // expected about 660
}
