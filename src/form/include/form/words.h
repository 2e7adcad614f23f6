#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace rechtecke {

// The page's languages: German, whose texts keep the window's own, and
// English.
enum class TLanguage { kGerman, kEnglish };

// One text of the page in both languages, under its key. A text may hold
// places {name} that the page fills with numbers or other texts; both
// languages name the same places.
struct TWord {
  std::string_view Key;
  std::string_view German;
  std::string_view English;
};

// Every text the page shows, announces or exports as a label: the one
// table, a key per text and a column per language.
std::span<const TWord> PageWords();

// The text of `key` in `language`; empty for a key the table lacks.
std::string_view Word(std::string_view key, TLanguage language);

// The language of a link's `lang` value ("de", "en"), or else the one a
// browser's language names: German for de, de-AT, ..., English otherwise.
TLanguage PageLanguage(std::string_view lang, std::string_view browserLanguage);

// "de" or "en".
std::string_view LanguageCode(TLanguage language);

// A text with its places {name} filled: each pair names a place and what it
// holds; a place not named stays as it is.
std::string FillPlaces(std::string_view text,
                       std::initializer_list<std::pair<std::string_view, std::string>> places);

// An integer as the language writes it: 100.000 or 100,000.
std::string GroupedNumber(std::int64_t value, TLanguage language);

}  // namespace rechtecke
