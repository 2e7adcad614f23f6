#include "toolkit/quoting.h"

#include <gtest/gtest.h>

#include <string>

namespace rechtecke {
namespace {

// Whether text is valid UTF-8 without a control character: what a message
// may carry to a terminal or a page.
bool SafeToShow(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return false;
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (c >= 0x80 && c < 0xC2) return false;
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;  // C1
    i += length;
  }
  return true;
}

TEST(Quoting, EscapesWhatCouldDriveATerminalOrCutAMessageAndCutsByCharacters) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"30", "'30'"},
      {"\x1b]0;pwned\a\x1b[2J\nok", "'\\u001b]0;pwned\\u0007\\u001b[2J\\u000aok'"},
      {"ab\0cd"s, "'ab\\u0000cd'"},
      {"\x7f\xc2\x85", "'\\u007f\\u0085'"},  // DEL, C1 NEL
      {"\xe2\x80\xae"
       "1\xe2\x81\xa6",
       "'\\u202e1\\u2066'"},                           // bidi overrides
      {"\xe2\x80\xa8", "'\\u2028'"},                   // line separator
      {"\xff\xfe\xc3", "'\\xff\\xfe\\xc3'"},           // no UTF-8, a cut sequence
      {"\xc0\xaf", "'\\xc0\\xaf'"},                    // an overlong '/'
      {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},           // a surrogate
      {"\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},  // beyond U+10FFFF
      {"it's a \\u0000", "'it\\'s a \\\\u0000'"},      // a quote and a backslash
      {std::string(24, 'x'), "'" + std::string(24, 'x') + "'"},
      {std::string(25, 'x'), "'" + std::string(24, 'x') + "…'"},
      {[] {
         std::string s;
         for (int i = 0; i < 30; ++i) s += "ä";
         return s;
       }(),
       [] {
         std::string s = "'";
         for (int i = 0; i < 24; ++i) s += "ä";
         return s + "…'";
       }()},
      {[] {
         std::string s;
         for (int i = 0; i < 25; ++i) s += "\xf0\x9f\x98\x80";
         return s;
       }(),
       [] {
         std::string s = "'";
         for (int i = 0; i < 24; ++i) s += "\xf0\x9f\x98\x80";
         return s + "…'";
       }()},
      {std::string(30, '\x1b'),
       [] {
         std::string s = "'";
         for (int i = 0; i < 24; ++i) s += "\\u001b";
         return s + "…'";
       }()},
  };
  for (const auto& [text, quoted] : cases) {
    EXPECT_EQ(Quoted(text), quoted) << Escaped(text);
    EXPECT_TRUE(SafeToShow(Quoted(text))) << Escaped(text);
  }
  // Escaped leaves the text's own quotes and backslashes, and its length.
  EXPECT_EQ(Escaped("a 'b' \\ c\td"), "a 'b' \\ c\\u0009d");
  EXPECT_EQ(Escaped(std::string(100, 'y')), std::string(100, 'y'));
  EXPECT_EQ(Quoted("/a/long/path/of/more/than/24/characters", std::string::npos),
            "'/a/long/path/of/more/than/24/characters'");
}

TEST(Quoting, EveryByteStringComesOutSafe) {
  // All one- and two-byte strings, and three-byte ones around the lead
  // bytes that start longer sequences.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string text{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_TRUE(SafeToShow(Escaped(text))) << a << " " << b;
      ASSERT_TRUE(SafeToShow(Quoted(text, 1))) << a << " " << b;
      for (const int c : {0x00, 0x80, 0xBF, 0xC0}) {
        const std::string three = text + static_cast<char>(c);
        ASSERT_TRUE(SafeToShow(Escaped(three))) << a << " " << b << " " << c;
      }
    }
  }
}

}  // namespace
}  // namespace rechtecke
