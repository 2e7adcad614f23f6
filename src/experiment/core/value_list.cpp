/*
 * Parses lists such as "1,5,10:20:5" into distinct 32-bit values, in the order written. Each item
 * is a number or a range with an optional step; whatever does not fit throws std::invalid_argument
 * naming the item or value at fault.
 */
#include "experiment/value_list.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "toolkit/integers.h"
#include "toolkit/quoting.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace {

// The text is one part of the item; the whole item is passed along for the message.
std::int64_t Number(const std::string& text, const std::string& item) {
  if (const auto value = ParseInteger<std::int64_t>(text)) return *value;
  if (HasLeadingZero(text)) {
    throw std::invalid_argument(Quoted(item) + ": numbers are written without leading zeros");
  }
  throw std::invalid_argument(Quoted(item) + " is not an integer, a:b or a:b:step");
}

}  // namespace

std::vector<std::int32_t> ParseValueList(const std::string& text, std::int32_t lo, std::int32_t hi,
                                         std::size_t maxValues) {
  const std::string range = "from " + std::to_string(lo) + " to " + std::to_string(hi);
  std::vector<std::int32_t> values;
  for (const std::string& item : Split(text, ',')) {
    if (item.empty()) throw std::invalid_argument("empty item in " + Quoted(text));
    const std::vector<std::string> parts = Split(item, ':');
    if (parts.size() > 3) {
      throw std::invalid_argument(Quoted(item) + " is not an integer, a:b or a:b:step");
    }
    const std::int64_t first = Number(parts[0], item);
    // A single number becomes a range from itself to itself, so one loop serves all three forms.
    const std::int64_t last = parts.size() > 1 ? Number(parts[1], item) : first;
    const std::int64_t step = parts.size() > 2 ? Number(parts[2], item) : 1;
    if (step <= 0) throw std::invalid_argument(Quoted(item) + ": the step must be at least 1");
    if (last < first) throw std::invalid_argument(Quoted(item) + ": the range runs backwards");
    // Checking both ends covers the values between them, and keeps the cast to 32 bits below
    // exact.
    for (const std::int64_t value : {first, last}) {
      if (value < lo || value > hi) {
        throw std::invalid_argument("expected values " + range + ", got " + std::to_string(value) +
                                    " in " + Quoted(item));
      }
    }
    for (std::int64_t value = first;; value += step) {
      const auto v = static_cast<std::int32_t>(value);
      // Also catches overlaps between items: "1:3,2" fails at the second 2.
      if (std::find(values.begin(), values.end(), v) != values.end()) {
        throw std::invalid_argument("the value " + std::to_string(v) + " appears twice");
      }
      // Tested before adding, so maxValues entries pass and a huge range stops at the next one.
      if (values.size() == maxValues) {
        throw std::invalid_argument("more than " + std::to_string(maxValues) + " values");
      }
      values.push_back(v);
      // For 1:10:4 the values are 1, 5 and 9; then 10 - 9 is less than 4 and the loop ends.
      if (last - value < step) break;  // the next one would pass last (or overflow)
    }
  }
  return values;
}

// Empty text gives an empty list here and never reaches the parser.
std::vector<std::int32_t> ParseTargetList(const std::string& text) {
  if (text.empty()) return {};
  return ParseValueList(text, 0, std::numeric_limits<std::int32_t>::max(), kMaxTargets);
}

}  // namespace rechtecke
