/*
 * Pins the generator's output for a fresh start state, the range of its draws and the way its
 * state advances.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rechtecke;

TEST(Random, KnownSequenceFromTheStartState) {
  TRandom random;
  std::vector<std::int32_t> drawn;
  for (int i = 0; i < 8; ++i) drawn.push_back(random.Random(100));
  EXPECT_EQ(drawn, (std::vector<std::int32_t>{0, 3, 86, 20, 27, 67, 31, 16}));
}

TEST(Random, FirstDrawIsZeroAndEveryDrawStaysInRange) {
  for (const std::int32_t n : {1, 2, 409, 2147483647}) {
    TRandom random;
    EXPECT_EQ(random.Random(n), 0) << n;
    for (int i = 0; i < 1000; ++i) {
      const std::int32_t r = random.Random(n);
      ASSERT_GE(r, 0);
      ASSERT_LT(r, n);
    }
  }
}

TEST(Random, StateFollowsTheCongruence) {
  TRandom random;
  std::uint32_t expected = 0;
  for (int i = 0; i < 5; ++i) {
    random.Random(7);
    // Unsigned arithmetic wraps modulo 2^32, as the state must; from 0 the first step gives 1, the
    // second 134775814.
    expected = expected * 134775813u + 1u;
    EXPECT_EQ(random.State(), expected);
  }
}
