#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/parameters.h"

namespace rechtecke {

// What the tools share in their command lines: options whose values are
// checked by one set of rules, and errors as one line that names the option
// and, for numbers, both ends of its range.

// An integer option in lo..hi. A value that is not a plain decimal integer in
// range is rejected with "NAME: expected an integer from LO to HI, got 'X'".
template <typename Int>
CLI::Option* AddInteger(CLI::App& app, const std::string& name, Int& target, std::int64_t lo,
                        std::int64_t hi, const std::string& help);

// A plain decimal integer in lo..hi; throws std::invalid_argument "expected
// an integer from LO to HI, got 'X'", saying "without leading zeros" for
// one that has them (the caller adds the option's name).
std::int64_t ParseIntegerIn(const std::string& text, std::int64_t lo, std::int64_t hi);

// The four search parameters, with their ranges, start values and help
// from the parameter table.
void AddParameters(CLI::App& app, TParameters& target);

// --width and --height of the picture, 1..kMaxPictureSide, the window's size
// unless given.
void AddPictureSize(CLI::App& app, std::int32_t& width, std::int32_t& height);

// Every square must fit the picture: W - 2S >= 1 and H - 2S >= 1 for the
// largest half side S. Throws std::invalid_argument naming --width or
// --height and `sizeName` ("--size", "the largest --size").
void CheckPictureFits(std::int32_t width, std::int32_t height, std::int32_t largestSize,
                      const std::string& sizeName);

// --max-generations, 1..2^31-1 (kDefaultMaxGenerations).
void AddMaxGenerations(CLI::App& app, std::int32_t& target);

// A text option that must not be empty: "NAME: expected EXPECTED, got ''".
CLI::Option* AddText(CLI::App& app, const std::string& name, std::string& target,
                     const std::string& help, const std::string& expected = "a file name");

// Runs parse() for an option's value; a std::invalid_argument it throws is
// thrown again with the option's name in front: "--targets: ...".
template <typename Parse>
auto ForOption(const std::string& option, Parse&& parse) -> decltype(parse()) {
  try {
    return parse();
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument(option + ": " + e.what());
  }
}

// The outcome of a parse.
enum class TParseResult { kRun, kHelp, kVersion };

// Parses args (without the program name). Returns kHelp or kVersion when the
// user asked for them; throws std::invalid_argument with one line on any
// error in the command line.
TParseResult ParseCommandLine(CLI::App& app, std::vector<std::string> args);

// The text that --version prints: "NAME VERSION".
std::string VersionText(const std::string& program);

extern template CLI::Option* AddInteger<std::int32_t>(CLI::App&, const std::string&, std::int32_t&,
                                                      std::int64_t, std::int64_t,
                                                      const std::string&);
extern template CLI::Option* AddInteger<std::int64_t>(CLI::App&, const std::string&, std::int64_t&,
                                                      std::int64_t, std::int64_t,
                                                      const std::string&);
extern template CLI::Option* AddInteger<std::uint32_t>(CLI::App&, const std::string&,
                                                       std::uint32_t&, std::int64_t, std::int64_t,
                                                       const std::string&);

}  // namespace rechtecke
