/*
 * Checks that ParseValueList turns comma-separated numbers and first:last[:step] ranges into the
 * exact list of values, and throws std::invalid_argument for malformed, repeated or out-of-bounds
 * input.
 */
#include "experiment/value_list.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "experiment/curves.h"
#include "experiment/experiment.h"
#include "experiment/experiment_format.h"
#include "experiment/folder_reader.h"
#include "experiment/journal_format.h"
#include "experiment/journal_reader.h"
#include "experiment/numbers.h"
#include "experiment/results.h"
#include "experiment/run.h"
#include "experiment/run_experiment.h"
#include "support/journal_text.h"
#include "support/result_texts.h"
#include "toolkit/crc.h"

using namespace rechtecke;

TEST(ValueList, ParsesValuesAndRangesInTheOrderGiven) {
  struct Good {
    const char* text;
    std::vector<std::int32_t> values;
  };
  // A range's end is included only if a step lands on it: 1:10:4 gives 1, 5, 9. Both bounds, 0 and
  // 50, are themselves allowed.
  const Good cases[] = {
      {"7", {7}},
      {"0,1,2:10:2", {0, 1, 2, 4, 6, 8, 10}},
      {"5:7", {5, 6, 7}},
      {"9,3", {9, 3}},
      {"0:50:25", {0, 25, 50}},
      {"1:10:4", {1, 5, 9}},
      {"50", {50}},
  };
  for (const Good& c : cases) EXPECT_EQ(ParseValueList(c.text, 0, 50), c.values) << c.text;

  // Repeats count across items too: "1:3,2" expands to 1, 2, 3 and then meets 2 again.
  const char* bad[] = {"",   "1,,2", "1,",   ",1", "1,1",     "1:3,2", "1:5:0", "5:1",
                       "51", "-1",   "0:51", "a",  "1:2:3:4", "1.5",   "1:",    "0x3"};
  for (const char* text : bad) {
    EXPECT_THROW(ParseValueList(text, 0, 50), std::invalid_argument) << text;
  }
  // One form per number: "010" is neither 8 nor 10.
  for (const char* text : {"010", "1,08", "2:010", "00"}) {
    // EXPECT_THROW would not show the message, which must name the leading zeros.
    try {
      ParseValueList(text, 0, 50);
      ADD_FAILURE() << text << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("without leading zeros"), std::string::npos) << e.what();
    }
  }

  // Near the top of the int32 range: no overflow, and a cap on the count.
  constexpr std::int32_t kTop = 2147483647;
  // The next step, 2147483640 + 40, no longer fits in an int32.
  EXPECT_EQ(ParseValueList("2147483600:2147483647:40", 0, kTop),
            (std::vector<std::int32_t>{2147483600, 2147483640}));
  // Here even a 64-bit sum, 1 plus the step, would overflow.
  EXPECT_EQ(ParseValueList("1:5:9223372036854775807", 0, kTop), (std::vector<std::int32_t>{1}));
  EXPECT_THROW(ParseValueList("1:9223372036854775807", 0, kTop), std::invalid_argument);
  EXPECT_THROW(ParseValueList("0:2147483647", 0, kTop, 1000), std::invalid_argument);
  // Exactly as many values as the cap of 1000 still pass.
  EXPECT_EQ(ParseValueList("0:999", 0, kTop, 1000).size(), 1000u);
}
