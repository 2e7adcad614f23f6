#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parameters.h"

namespace rechtecke {

// A scroll bar moved while a search ran: bar `Bar` (an index into
// kParameters) took `Value` before generation `Generation` was made.
struct TBarChange {
  std::int32_t Generation = 0;
  std::int32_t Bar = 0;
  std::int32_t Value = 0;
  friend bool operator==(const TBarChange&, const TBarChange&) = default;
};

// What a link of the page holds: the bars when the search was created (or,
// without Start, now), the random state its create starts from, whether it
// is created on opening, and every bar change made during the search. With
// these the search replays generation for generation and pixel for pixel.
//
//   numbers=30&size=25&variation=12&mutate=2&seed=12345&start&at=3512:size=20
//
// The page's time control rides along: `speed=1|10|100` generations a second
// (none: as fast as it can, `speed=max`) and `paused`, or `paused=G` for a
// search paused at generation G (from 2; with start), which opens made to
// generation G and waits there. Neither changes the search, only when its
// generations are made. So does the page's language, `lang=de|en`.
//
// `method=random|climb|anneal` runs random search, the hill climber or
// annealing (at their start values) in place of the window's search, each
// step scoring ten layouts as a generation does; such a run takes its bars
// at its start, so its link holds no changes.
//
// `lesson=N` opens step N of the page's guided lesson (kLessonSteps), which
// sets the search up itself: only `lang` may go with it.
struct TLink {
  TParameters Setting;
  std::optional<std::uint32_t> Seed;  // none: the page's own sequence from its start
  bool Start = false;
  std::vector<TBarChange> Changes;  // in the order of their generations
  std::int32_t Speed = 0;           // generations a second; 0 as fast as possible
  bool Paused = false;
  std::int32_t PausedAt = 0;  // with Paused: the generation it waits at; 0 the first
  std::string Language;       // the page's "de" or "en"; none: the browser's
  std::string Method;         // one of kLinkMethods; none: the window's search
  std::int32_t Lesson = 0;    // a step of the lesson, from 1; 0 none
  friend bool operator==(const TLink&, const TLink&) = default;
};

// The speeds a link and the page's speed choice know, slowest first; 0 is
// "max".
inline constexpr std::array<std::int32_t, 4> kLinkSpeeds{1, 10, 100, 0};

// The searches that the page runs in place of the window's, by their
// algorithms' names.
inline constexpr std::array<std::string_view, 3> kLinkMethods{"random", "climb", "anneal"};

// The latest generation a change may name: the page's budget.
inline constexpr std::int32_t kLinkLastGeneration = kDefaultMaxGenerations;

// The longest link in bytes that the page and rechtecke-trace take: the
// longest address Chromium keeps (2 MiB), room for about 120,000 changes.
inline constexpr std::size_t kLinkLongest = std::size_t{2} * 1024 * 1024;

// Reads a link: a whole address or only its query, split as the URL
// standard splits an address: the query is what follows the first '?', up
// to the first '#', and a '/' or '?' in it is data (so a key or value that
// holds one is refused as any other). Text without a '?' is an address
// without a query when it starts as one ("https://", "file:///"), and
// otherwise the query. Keys and values may be percent-encoded. Throws
// std::invalid_argument with a one-line reason for a link longer than
// kLinkLongest, a repeated or unknown key, a value out of its range or in
// another form than the tools take (a leading zero, a sign), a value given
// to `start`, a malformed change, changes out of order or without `start`,
// a speed it does not know. Keys and values are quoted as every value from
// outside is (toolkit/quoting.h: escaped, cut short after 24 characters).
// Two changes at one generation are taken, and made in their order.
TLink ParseLink(std::string_view address);

// The query that ParseLink reads back to `link`, without the '?'.
std::string LinkQuery(const TLink& link);

// The key of a bar in links: its option without the dashes ("numbers").
std::string_view LinkKey(std::size_t bar);

}  // namespace rechtecke
