/*
 * Pins what ParseTraceOptions makes of a command line at its limits: the values without any
 * arguments, the ends of the ranges, and the message for each kind of bad input. The tests hand
 * the words straight to the parser, without a program name, and look at the returned struct or at
 * the text of the std::invalid_argument. No search runs here.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "options.h"

using namespace rechtecke;

TEST(TTraceOptions, DefaultsAreTheStartPositions) {
  const TTraceOptions o = ParseTraceOptions({});
  EXPECT_EQ(o.Parameters.Numbers, 20);
  EXPECT_EQ(o.Parameters.Size, 30);
  EXPECT_EQ(o.Parameters.Variation, 10);
  EXPECT_EQ(o.Parameters.Mutate, 1);
  EXPECT_EQ(o.Width, 409);
  EXPECT_EQ(o.Height, 393);
  EXPECT_EQ(o.Runs, 1);
  EXPECT_EQ(o.MaxGenerations, 100000);
  EXPECT_FALSE(o.Summary);
  EXPECT_TRUE(o.Draw);
  // An absent value, not an empty name, means that no picture file was asked for; an empty name is
  // an error, as the table of bad input below shows.
  EXPECT_FALSE(o.Png.has_value());
  EXPECT_EQ(o.Seed, 0u);
}

TEST(TTraceOptions, RangeEdgesJustInsideAreAccepted) {
  // Size 0 is what lets a picture of 1 by 1 through: each side must exceed twice the size, and 1 >
  // 0.
  const TTraceOptions low =
      ParseTraceOptions({"--numbers", "1", "--size", "0", "--variation", "1", "--mutate", "0",
                         "--width", "1", "--height", "1", "--runs", "1", "--max-generations", "1"});
  EXPECT_EQ(low.Parameters.Numbers, 1);
  EXPECT_EQ(low.Width, 1);
  // Height 201 is the least that goes with size 100, because 2 * 100 = 200 must be exceeded. The
  // two values have to be changed together.
  const TTraceOptions high =
      ParseTraceOptions({"--numbers",  "100",      "--size",     "100",       "--variation",
                         "100",        "--mutate", "50",         "--width",   "4096",
                         "--height",   "201",      "--runs",     "1000",      "--max-generations",
                         "2147483647", "--seed",   "4294967295", "--summary", "--no-draw"});
  EXPECT_EQ(high.Parameters.Size, 100);
  EXPECT_EQ(high.Height, 201);
  EXPECT_EQ(high.MaxGenerations, 2147483647);
  // 4294967295 is 2^32 - 1 and does not fit a signed 32-bit integer, so a seed that passed through
  // one would not come back unchanged.
  EXPECT_EQ(high.Seed, 4294967295u);
  EXPECT_TRUE(high.Summary);
  EXPECT_FALSE(high.Draw);
}

TEST(TTraceOptions, BadInputNamesTheOptionAndItsRange) {
  // The message is a part that the error text must contain, not the whole text, so a row can leave
  // out the ending it does not care about.
  struct Bad {
    std::vector<std::string> args;
    const char* message;
  };
  // Many of the numeric rows lie one step outside a range, such as 0 and 101 for 1 to 100. The
  // rows that pair --size with a side use values that are valid alone and fail only together: 200
  // is a good width, but not with size 100.
  const Bad cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--numbers"}, "--numbers: missing value"},
      {{"--numbers", "0"}, "--numbers: expected an integer from 1 to 100, got '0'"},
      {{"--numbers", "101"}, "--numbers: expected an integer from 1 to 100, got '101'"},
      {{"--size", "-1"}, "--size: expected an integer from 0 to 100"},
      {{"--size", "101"}, "--size: expected an integer from 0 to 100"},
      {{"--variation", "0"}, "--variation: expected an integer from 1 to 100"},
      {{"--mutate", "51"}, "--mutate: expected an integer from 0 to 50"},
      {{"--width", "4097"}, "--width: expected an integer from 1 to 4096"},
      {{"--height", "0"}, "--height: expected an integer from 1 to 4096"},
      {{"--runs", "1001"}, "--runs: expected an integer from 1 to 1000"},
      {{"--max-generations", "0"},
       "--max-generations: expected an integer from 1 to 2147483647, got '0'"},
      {{"--max-generations", "2147483648"},
       "--max-generations: expected an integer from 1 to 2147483647, got '2147483648'"},
      {{"--seed", "-1"}, "--seed: expected an integer from 0 to 4294967295, got '-1'"},
      {{"--seed", "4294967296"}, "--seed: expected an integer from 0 to 4294967295"},
      {{"--png", "--summary"}, "--png: missing value"},
      {{"--numbers", "--size", "5"}, "--numbers: missing value"},
      {{"--png", ""}, "--png: expected a file name, got ''"},
      {{"--numbers", "abc"}, "got 'abc'"},
      {{"--numbers", "12x"}, "got '12x'"},
      {{"--numbers", ""}, "got ''"},
      {{"--numbers", "99999999999999999999999"}, "got '99999999999999999999999'"},
      // One form per number: no octal, no second zero.
      {{"--numbers", "010"},
       "--numbers: expected an integer from 1 to 100 without leading zeros, got '010'"},
      {{"--seed", "0777"},
       "--seed: expected an integer from 0 to 4294967295 without leading zeros"},
      {{"--max-generations", "00000000100"}, "without leading zeros, got '00000000100'"},
      {{"--width", "0700"}, "--width: expected an integer from 1 to 4096 without leading zeros"},
      {{"--runs", "08"}, "--runs: expected an integer from 1 to 1000 without leading zeros"},
      {{"--size", "-0"}, "--size: expected an integer from 0 to 100, got '-0'"},
      {{"--size", "100", "--width", "200"}, "--width: must exceed twice --size (200), got 200"},
      {{"--size", "50", "--height", "100"}, "--height: must exceed twice --size (100), got 100"},
      {{"--png"}, "--png: missing value"},
      {{"--png", "x.png", "--no-draw"}, "--png: needs the drawing"},
  };
  for (const Bad& c : cases) {
    try {
      ParseTraceOptions(c.args);
      // Records the failure and lets the loop go on, so that one run reports every row that was
      // wrongly accepted. An exception of another type is not caught here and ends the test.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << "got: " << e.what() << "\nwanted: " << c.message;
    }
  }
}
