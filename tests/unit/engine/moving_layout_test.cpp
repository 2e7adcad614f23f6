#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/population.h"
#include "engine/random.h"
#include "engine/scoring.h"
#include "support/overlap_records.h"

namespace rechtecke {
namespace {

// Random layouts whose squares move one at a time, half of the moves made:
// after every move the running total is a whole scoring's, and every move's
// total is the whole scoring of the layout it would make. Rows of every
// length modulo eight, squares of no width to the widest, places inside and
// outside the picture, and places beyond 16 bits (the 32-bit path).
TEST(MovingLayout, EveryMovesTotalIsTheWholeScoringOfItsLayout) {
  TRandom random(2027);
  for (const std::int32_t n : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 50, 99, 100}) {
    for (const std::int32_t s : {0, 1, 15, 30, 100}) {
      TRechtList layout;
      for (std::int32_t k = 0; k < n; ++k) {
        TBaseRecht square;
        PlaceSquare(square, s + random.Random(409 - 2 * s), s + random.Random(393 - 2 * s), s);
        layout.Add(square);
      }
      TMovingLayout moving;
      moving.Load(layout);
      ASSERT_EQ(moving.Total(), LiteralTotal(layout)) << n << " " << s;
      for (int step = 0; step < 300; ++step) {
        const std::int32_t k = random.Random(n);
        std::int32_t x = random.Random(409);
        std::int32_t y = random.Random(393);
        if (step % 50 == 49) x += 20000;  // beyond 16 bits
        if (step % 50 == 48) y -= 500;    // outside the picture
        TRechtList moved = layout;
        PlaceSquare(moved[k], x, y, s);
        const std::int32_t total = moving.TotalWith(k, moved[k].Bounds());
        ASSERT_EQ(total, LiteralTotal(moved)) << n << " " << s << " step " << step;
        if (random.Random(2) == 0) {
          moving.Move(k, moved[k].Bounds(), total);
          layout = moved;
        }
        ASSERT_EQ(moving.Total(), LiteralTotal(layout)) << n << " " << s << " step " << step;
        ASSERT_EQ(moving.Place(k), layout[k].Bounds());
      }
    }
  }
}

}  // namespace
}  // namespace rechtecke
