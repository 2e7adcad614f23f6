/*
 * Checks the sort that puts layout totals in ascending order and tells which layout had the least.
 * SortAreas reorders the totals in place and writes positions into a second array, so the tests
 * pass copies and compare both afterwards. Its bounds are inclusive: ten totals take 0 and 9.
 */
#include "engine/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace rechtecke;

namespace {

struct SelectCase {
  const char* name;
  std::array<std::int32_t, 10> totals;
  std::int32_t bestIndex;
};

}  // namespace

TEST(SortAreas, BestIsTheLowestIndexOfTheLeastTotalAndTheTotalsEndSorted) {
  const SelectCase cases[] = {
      {"tie after a larger first", {500, 300, 300, 900, 999, 999, 999, 999, 999, 999}, 1},
      {"layout 0 ties with 5", {50, 80, 90, 70, 60, 50, 99, 98, 97, 96}, 0},
      {"all equal", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"least only at 9", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 9},
      {"7 3 5 1", {7, 3, 5, 1, 8, 9, 10, 11, 12, 13}, 3},
      {"descending run then tie", {40, 30, 20, 10, 10, 50, 10, 60, 70, 80}, 3},
  };
  for (const SelectCase& c : cases) {
    std::array<std::int32_t, 10> totals = c.totals;
    // Starts as all zeros, so the 9 expected for "least only at 9" has to come from the call.
    std::array<std::int32_t, 10> indices{};
    SortAreas(totals, indices, 0, 9);
    EXPECT_EQ(indices[0], c.bestIndex) << c.name;
    std::array<std::int32_t, 10> sorted = c.totals;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(totals, sorted) << c.name;
  }
}

TEST(SortAreas, LeavesPositionsOutsideTheRangeAndShortRangesAlone) {
  std::vector<std::int32_t> totals{9, 5, 3, 1, 0};
  std::vector<std::int32_t> indices{0, 1, 7, 7, 7};
  SortAreas(totals, indices, 1, 3);
  // Positions 1 to 3 held 5, 3, 1. The least came from position 3, counted from the array's start
  // and not from the range's.
  EXPECT_EQ(totals, (std::vector<std::int32_t>{9, 1, 3, 5, 0}));
  EXPECT_EQ(indices[1], 3);
  EXPECT_EQ(indices[0], 0);

  std::vector<std::int32_t> single{4, 2};
  std::vector<std::int32_t> untouched{-1, -1};
  SortAreas(single, untouched, 1, 1);
  EXPECT_EQ(single, (std::vector<std::int32_t>{4, 2}));
  EXPECT_EQ(untouched, (std::vector<std::int32_t>{-1, -1}));
}
