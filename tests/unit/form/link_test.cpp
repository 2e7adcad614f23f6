/*
 * Checks ParseLink, which turns an address or a bare query into a TLink, and LinkQuery, which
 * writes a TLink back as a query in a fixed form. The first test takes accepted links through
 * parsing and writing, and for several of them parses the written text again and expects an equal
 * TLink. The second feeds links that must be refused and looks at the message of the
 * std::invalid_argument thrown.
 */
#include "form/link.h"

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
#include "form/pace.h"
#include "form/population_model.h"
#include "form/recorded_form.h"
#include "form/scroll_position.h"
#include "form/words.h"
#include "support/overlap_records.h"
#include "support/recording_view.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {
namespace {

TEST(Link, ReadsAddressesAndQueriesAndWritesWhatItReads) {
  // The last change is percent-escaped: %3A is ':' and %3D is '=', so it has to come out like the
  // two plain ones before it. The path before '?' and the '#top' at the end leave no trace in the
  // result.
  const TLink link = ParseLink(
      "file:///usr/share/rechtecke/rechtecke.html?numbers=30&size=25&variation=12&mutate=2&seed="
      "12345&start&at=3512:size=20&at=3512:mutate=5&at=4000%3Anumbers%3D7#top");
  EXPECT_EQ(link.Setting, (TParameters{30, 25, 12, 2}));
  EXPECT_EQ(link.Seed, 12345u);
  EXPECT_TRUE(link.Start);
  // A change holds the generation, the bar's index in the order numbers, size, variation, mutate,
  // and the new value: 3512:size=20 becomes {3512, 1, 20}. Two changes may share a generation and
  // keep the order in which they were given.
  EXPECT_EQ(link.Changes, (std::vector<TBarChange>{{3512, 1, 20}, {3512, 3, 5}, {4000, 0, 7}}));
  // Writing uses plain ':' and '=', so the text differs from the escaped input; the round trip
  // below therefore compares the parsed links, not the strings.
  EXPECT_EQ(LinkQuery(link),
            "numbers=30&size=25&variation=12&mutate=2&seed=12345&start&at=3512:size=20&at=3512:"
            "mutate=5&at=4000:numbers=7");
  EXPECT_EQ(ParseLink(LinkQuery(link)), link);
  // The time control rides along; as fast as possible is the default and
  // is not written.
  for (const auto& [query, speed, paused] :
       {std::tuple("start&speed=10&paused", 10, true), std::tuple("speed=1", 1, false),
        std::tuple("paused&speed=100", 100, true), std::tuple("speed=max", 0, false)}) {
    // Speed 0 stands for speed=max and is also the default. A bare paused is accepted without
    // start, unlike paused with a generation, which the refusals below cover.
    const TLink timed = ParseLink(query);
    EXPECT_EQ(timed.Speed, speed) << query;
    EXPECT_EQ(timed.Paused, paused) << query;
    EXPECT_EQ(ParseLink(LinkQuery(timed)), timed) << query;
  }
  EXPECT_EQ(LinkQuery(ParseLink("speed=max")), LinkQuery(TLink{}));
  // The keys are written in a fixed order whatever the order of the input: speed comes before
  // paused here, and the four bar values appear even though the input named none of them.
  EXPECT_EQ(LinkQuery(ParseLink("paused&speed=10")),
            "numbers=20&size=30&variation=10&mutate=1&speed=10&paused");
  EXPECT_EQ(ParseLink("start&paused=205").PausedAt, 205);
  EXPECT_EQ(LinkQuery(ParseLink("start&paused=205&speed=10")),
            "numbers=20&size=30&variation=10&mutate=1&start&speed=10&paused=205");
  EXPECT_EQ(ParseLink("start&method=anneal").Method, "anneal");
  EXPECT_EQ(ParseLink("lang=en&lesson=3").Lesson, 3);
  // A lesson is written without the bar values, since a link that gives both a lesson and a bar is
  // refused.
  EXPECT_EQ(LinkQuery(ParseLink("lesson=6&lang=en")), "lesson=6&lang=en");
  // Every step of the lesson sets up a search the page can open.
  for (const TLessonStep& step : kLessonSteps) {
    EXPECT_NO_THROW(ParseLink(step.Link)) << step.Link;
    // Lesson 0 means that the link names no lesson, so a step's link must describe a search and
    // not lead to another lesson.
    EXPECT_EQ(ParseLink(step.Link).Lesson, 0) << step.Link;
  }
  EXPECT_EQ(LinkQuery(ParseLink("method=climb&lang=en&start")),
            "numbers=20&size=30&variation=10&mutate=1&start&lang=en&method=climb");
  // No query at all: the start values, the page's own sequence, no search.
  EXPECT_EQ(ParseLink("file:///tmp/rechtecke.html"), TLink{});
  // Without a '?' the address has no query, and what follows '#' is not read, so this numbers=30
  // has no effect.
  EXPECT_EQ(ParseLink("https://example.org/rechtecke.html#numbers=30"), TLink{});
  EXPECT_EQ(ParseLink(""), TLink{});
  // The query ends at the first '#', whatever follows it; the longest link
  // is taken.
  EXPECT_EQ(ParseLink("?numbers=30#top/x?y=1").Setting.Numbers, 30);
  // Nothing but separators: the empty fields between them are skipped, which leaves the defaults
  // at exactly the permitted length.
  EXPECT_EQ(ParseLink(std::string(kLinkLongest, '&')), TLink{});
}

TEST(Link, RefusesWhatItCannotReplayWithTheReason) {
  // Each pair is a link and a piece that its message must contain. Where a link has several faults
  // the pair fixes which one is reported: numbers=010&x=/ names the leading zero, not the unknown
  // x. The seed with 30 digits shows that a long value is quoted with its first 24 characters and
  // an ellipsis.
  const std::pair<const char*, const char*> cases[] = {
      {"seed=1&seed=2", "seed: given twice"},
      {"start&start", "start: given twice"},
      {"numbers=20&colour=red", "unknown key 'colour'"},
      {"start=0", "start: takes no value, got 'start=0'"},
      {"numbers=010",
       "numbers: expected an integer from 1 to 100 without leading zeros, got '010'"},
      {"mutate=51", "mutate: expected an integer from 0 to 50, got '51'"},
      {"size=-0", "size: expected an integer from 0 to 100, got '-0'"},
      {"seed=4294967296", "seed: expected an integer from 0 to 4294967295, got '4294967296'"},
      {"seed=123456789012345678901234567890",
       "seed: expected an integer from 0 to 4294967295, got '123456789012345678901234…'"},
      {"numbers", "numbers: expected an integer from 1 to 100, got ''"},
      {"at=5:size=20", "at: changes during a search need start"},
      {"start&at=1:size=20", "at generation: expected an integer from 2 to 100000, got '1'"},
      {"start&at=5size20", "at: expected GENERATION:NAME=VALUE"},
      {"start&at=5:colour=2",
       "at: expected a bar (numbers, size, variation or mutate), got "
       "'colour'"},
      {"start&at=5:size=101", "at size: expected an integer from 0 to 100, got '101'"},
      {"speed=5", "speed: expected 1, 10, 100 or max, got '5'"},
      {"speed", "speed: expected 1, 10, 100 or max, got ''"},
      {"start&paused=yes", "paused generation: expected an integer from 2 to 100000, got 'yes'"},
      {"start&paused=1", "paused generation: expected an integer from 2 to 100000, got '1'"},
      {"paused=205", "paused: a generation to wait at needs start"},
      {"lang=fr", "lang: expected de or en, got 'fr'"},
      {"lesson=7", "lesson: expected an integer from 1 to 6, got '7'"},
      {"lesson=0", "lesson: expected an integer from 1 to 6, got '0'"},
      {"lesson=2&numbers=20",
       "lesson: a lesson's step sets the search itself; give it alone (or with lang), not with "
       "'numbers'"},
      {"method=ea",
       "method: expected random, climb or anneal (none for the window's search), "
       "got 'ea'"},
      {"method=cmaes", "method: expected random, climb or anneal"},
      {"start&method=climb&at=5:size=20", "at: changes replay the window's search"},
      {"start&at=9:size=3&at=5:size=4",
       "at: changes come in the order of their generations, "
       "got 5 after 9"},
      // A '/' or a second '?' in the query is data, refused as any other.
      {"numbers=010&x=/",
       "numbers: expected an integer from 1 to 100 without leading zeros, got '010'"},
      {"?numbers=30&start/", "unknown key 'start/'"},
      {"https://x/r.html?junk/junk?numbers=30", "unknown key 'junk/junk?numbers'"},
      {"?seed=%3C/b%3E", "seed: expected an integer from 0 to 4294967295, got '</b>'"},
      {"x:y", "unknown key 'x:y'"},
      {"links.txt", "unknown key 'links.txt'"},
      // Keys and values are shown escaped.
      {"x%1B=1", "unknown key 'x\\u001b'"},
      {"seed=%00", "got '\\u0000'"},
  };
  // One byte over the limit, 2097152 + 1, and again only separators, so that the length is the
  // only reason to refuse it.
  const std::string longer(kLinkLongest + 1, '&');
  try {
    ParseLink(longer);
    ADD_FAILURE() << "a link longer than the longest was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "the link has 2097153 bytes, more than the 2097152 that a link may have");
  }
  for (const auto& [address, reason] : cases) {
    try {
      ParseLink(address);
      // Reached only when nothing was thrown. ADD_FAILURE records the failure without leaving the
      // test, so the remaining cases still run.
      ADD_FAILURE() << address << " was taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos)
          << address << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace rechtecke
