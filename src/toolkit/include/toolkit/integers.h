#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/quoting.h"

namespace rechtecke {

// The one integer parser of the project, for every number that comes from
// the command line or a file: the whole of text as a decimal integer of type
// Int within lo..hi, or nothing when text is empty, holds anything else (a
// space, a '+', a fraction), does not fit Int, or lies outside the range. A
// '-' is taken for signed types only. Every number has one form: a leading
// zero ("010", which other parsers read as octal 8) and "-0" are refused.
// Whether text is an integer written with a leading zero ("010", "-05",
// "00"): the second form that ParseInteger refuses, which callers name in
// their messages.
inline bool HasLeadingZero(std::string_view text) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  return digits.size() > 1 && digits.front() == '0' &&
         digits.find_first_not_of("0123456789") == std::string_view::npos;
}

template <typename Int>
std::optional<Int> ParseInteger(std::string_view text, Int lo = std::numeric_limits<Int>::min(),
                                Int hi = std::numeric_limits<Int>::max()) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || (digits.front() == '0' && text.size() > 1)) return std::nullopt;
  Int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end || value < lo || value > hi) return std::nullopt;
  return value;
}

// Why ParseInteger refused text, in the words of every tool's message:
// "expected an integer from LO to HI[ without leading zeros], got 'TEXT'",
// with TEXT quoted as every value from outside is (Quoted: escaped, cut
// short after kQuotedLength characters).
inline std::string IntegerExpected(std::string_view text, std::int64_t lo, std::int64_t hi) {
  std::string message =
      "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
  // "010" reads as 8 to some parsers and as 10 to others: it is refused.
  if (HasLeadingZero(text)) message += " without leading zeros";
  message += ", got ";
  message += Quoted(text);
  return message;
}

}  // namespace rechtecke
