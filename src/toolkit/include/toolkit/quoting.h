#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rechtecke {

// How much of a value from outside a message quotes: this many characters
// (code points), then "…".
inline constexpr std::size_t kQuotedLength = 24;

// Text from outside (a link, an option's value, a line of a file) made safe
// to show: valid UTF-8 stays as it is, but every control character (C0,
// DEL, C1), every formatting character that turns the direction of the
// text around it, and the line and paragraph separators are written as
// "\uXXXX", and every byte that does not belong to a valid UTF-8 sequence
// as "\xHH". What comes out is valid UTF-8 without a control character, so
// it can neither cut a message short (a NUL) nor drive a terminal.
std::string Escaped(std::string_view text);

// Escaped, with a quote or a backslash of text itself escaped too (so that
// a value in quotes cannot seem to end early or to hold an escape it does
// not), and cut after `shown` characters, never inside one, with "…" where
// text went on. An escape counts as the one character it stands for.
std::string Shown(std::string_view text, std::size_t shown = kQuotedLength);

// Shown in single quotes: "'ab\u0000cd'", "'it\'s'".
std::string Quoted(std::string_view text, std::size_t shown = kQuotedLength);

}  // namespace rechtecke
