#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rechtecke {

// Parses a list of parameter values: comma-separated items, each a value or
// an inclusive range a:b (step 1) or a:b:step, e.g. "0,1,2:10:2" gives
// 0 1 2 4 6 8 10, in the order given. Every value must lie in lo..hi; an
// empty item, a repeated value, a step of 0 or a range that runs backwards
// is an error, and so are more than maxValues values. Throws
// std::invalid_argument with a message that does not name the option (the
// caller does).
std::vector<std::int32_t> ParseValueList(const std::string& text, std::int32_t lo, std::int32_t hi,
                                         std::size_t maxValues = SIZE_MAX);

// The most targets a fixed-target view may have.
inline constexpr std::size_t kMaxTargets = 1000;

// A list of target totals, 0..2147483647, at most kMaxTargets; empty text
// gives none (the caller's default). Throws std::invalid_argument as
// ParseValueList (the caller names its option).
std::vector<std::int32_t> ParseTargetList(const std::string& text);

}  // namespace rechtecke
