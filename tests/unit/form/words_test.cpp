/*
 * Checks the texts the page shows and the choices that depend on its language. One test walks the
 * whole word table, comparing the two languages of each entry through a small helper that pulls
 * out the placeholders, then looks up single words by key. The rest goes through language choice,
 * placeholder filling, digit grouping and the link's language with fixed examples.
 */
#include "form/words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "algorithms/algorithm.h"
#include "experiment/experiment.h"
#include "experiment/folder_reader.h"
#include "experiment/run.h"
#include "experiment/run_experiment.h"
#include "experiment/sliced_runs.h"
#include "form/form_rules.h"
#include "form/history.h"
#include "form/lesson.h"
#include "form/link.h"
#include "form/pace.h"
#include "form/population_model.h"
#include "form/recorded_form.h"
#include "form/scroll_position.h"
#include "support/overlap_records.h"
#include "support/recording_view.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {
namespace {

// The places {name} of a text, sorted.
std::vector<std::string> Places(std::string_view text) {
  std::vector<std::string> places;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    // The braces stay in the piece, so "Layout {number}: total {total}" yields "{number}" and
    // "{total}".
    places.emplace_back(text.substr(open, text.find('}', open) - open + 1));
  }
  // The languages may order their places differently, so only sorted lists compare equal; repeats
  // are kept, so a place used twice in one language must be used twice in the other.
  std::sort(places.begin(), places.end());
  return places;
}

// Every text of the page in both languages, each key once, both naming the
// same places; the German column holds the window's own texts.
TEST(Words, EveryKeyInBothLanguagesWithTheSamePlaces) {
  std::vector<std::string_view> keys;
  for (const TWord& word : PageWords()) {
    EXPECT_FALSE(word.German.empty()) << word.Key;
    EXPECT_FALSE(word.English.empty()) << word.Key;
    EXPECT_EQ(Places(word.German), Places(word.English)) << word.Key;
    // Counted before the key is added, so a first occurrence gives 0; after the push it would find
    // itself.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), word.Key), 0) << word.Key << " twice";
    keys.push_back(word.Key);
  }
  EXPECT_EQ(Word("create", TLanguage::kGerman), kCreateCaption);
  EXPECT_EQ(Word("statusRunning", TLanguage::kGerman), kStatusRunning);
  EXPECT_EQ(Word("bar0Caption", TLanguage::kGerman), "generate per Click: ");
  EXPECT_EQ(Word("bar0Name", TLanguage::kGerman), ParameterName(kNumbers));
  EXPECT_EQ(Word("bar3Name", TLanguage::kEnglish), "Mutation rate");
  // An unknown key gives an empty text, not an error.
  EXPECT_EQ(Word("no such key", TLanguage::kEnglish), "");

  // The link's language comes first and the browser's counts only when it is empty. A region as in
  // "de-AT" is still German, but "dex" merely begins alike and falls to English, as do other
  // languages and none.
  const std::tuple<const char*, const char*, TLanguage> cases[] = {
      {"de", "en-US", TLanguage::kGerman}, {"en", "de-DE", TLanguage::kEnglish},
      {"", "de", TLanguage::kGerman},      {"", "de-AT", TLanguage::kGerman},
      {"", "dex", TLanguage::kEnglish},    {"", "fr-FR", TLanguage::kEnglish},
      {"", "", TLanguage::kEnglish},
  };
  for (const auto& [lang, browser, expected] : cases) {
    EXPECT_EQ(PageLanguage(lang, browser), expected) << lang << " " << browser;
  }
  EXPECT_EQ(ParseLink("lang=en").Language, "en");
  // No value is given for {role}, so it stays in the text as written.
  EXPECT_EQ(FillPlaces(Word("layoutName", TLanguage::kEnglish),
                       {{"number", "3"}, {"total", GroupedNumber(16532, TLanguage::kEnglish)}}),
            "Layout 3: total 16,532, {role}");
  // Six digits get one separator and none in front, 999 gets none, seven digits get two.
  EXPECT_EQ(GroupedNumber(100000, TLanguage::kGerman), "100.000");
  EXPECT_EQ(GroupedNumber(999, TLanguage::kGerman), "999");
  EXPECT_EQ(GroupedNumber(1234567, TLanguage::kEnglish), "1,234,567");
  // The bars are written even when the query left them out, and speed goes before lang whatever
  // order was read.
  EXPECT_EQ(LinkQuery(ParseLink("lang=de&speed=100")),
            "numbers=20&size=30&variation=10&mutate=1&speed=100&lang=de");
}

}  // namespace
}  // namespace rechtecke
