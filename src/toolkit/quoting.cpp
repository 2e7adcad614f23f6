#include "toolkit/quoting.h"

#include <cstdint>
#include <optional>

namespace rechtecke {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The code point that starts text[at] and its length in bytes, or nothing
// where no valid UTF-8 sequence starts (overlong forms, surrogates and
// values above U+10FFFF are not valid).
struct TCodePoint {
  std::uint32_t Value = 0;
  std::size_t Length = 0;
};

std::optional<TCodePoint> Decode(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return TCodePoint{lead, 1};
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07u, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(at + i) & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return TCodePoint{value, length};
}

// Control characters, the formatting characters that change the direction
// of the text around them (which can make a line read otherwise than it
// is), and the line and paragraph separators.
bool MustEscape(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendHex(std::string& out, std::uint32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xFu];
}

// Escaped up to `shown` characters; `quoting` also escapes ' and \.
std::string Escape(std::string_view text, std::size_t shown, bool quoting) {
  std::string out;
  out.reserve(text.size() + 2);
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    if (characters == shown) {
      out += "…";
      break;
    }
    const std::optional<TCodePoint> c = Decode(text, at);
    if (!c) {
      out += "\\x";
      AppendHex(out, static_cast<std::uint8_t>(text[at]), 2);
      ++at;
      continue;
    }
    if (MustEscape(c->Value)) {
      out += "\\u";
      AppendHex(out, c->Value, 4);
    } else if (quoting && (c->Value == '\'' || c->Value == '\\')) {
      out += '\\';
      out += static_cast<char>(c->Value);
    } else {
      out.append(text.substr(at, c->Length));
    }
    at += c->Length;
  }
  return out;
}

}  // namespace

std::string Escaped(std::string_view text) {
  return Escape(text, std::string_view::npos, false);
}

std::string Shown(std::string_view text, std::size_t shown) {
  return Escape(text, shown, true);
}

std::string Quoted(std::string_view text, std::size_t shown) {
  std::string quoted(1, '\'');
  quoted += Shown(text, shown);
  quoted += '\'';
  return quoted;
}

}  // namespace rechtecke
