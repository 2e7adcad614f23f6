/*
 * Turns the text of a link into a TLink and back again. ParseLink cuts the query out of the
 * address, splits it at '&', decodes each part and stores it by its key; rules that join several
 * keys are checked after the last part, since keys may come in any order. A refusal at any point
 * throws, so a caller gets a complete TLink or none. LinkQuery writes the parts in one fixed
 * order, and both directions take the bars' names from LinkKey and the speeds' from SpeedText, so
 * what one writes the other reads.
 */
#include "form/link.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "form/lesson.h"
#include "toolkit/integers.h"
#include "toolkit/quoting.h"

namespace rechtecke {

namespace {

// A key named in a refusal, escaped and cut short as values are.
[[noreturn]] void Refuse(std::string_view key, const std::string& reason) {
  throw std::invalid_argument(Shown(key) + ": " + reason);
}

// Takes both cases; -1 marks a character that is no hex digit, which Decoded tests before it uses
// the value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding as a browser's URLSearchParams does it: "%3A" is ':' and '+'
// a blank; a '%' without two hex digits stands for itself.
std::string Decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      // "%3A" gives 3 * 16 + 10 = 58, which is ':'. Each escape makes one byte, so a character of
      // several UTF-8 bytes comes together from several escapes.
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      // Skips the two digits; the loop's own step passes the '%'.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Whether text starts as a whole address does: a scheme and "//"
// ("https://", "file:///").
bool IsAddress(std::string_view text) {
  const auto colon = text.find("://");
  // An empty scheme is refused here, so that front() below has a character to read.
  if (colon == std::string_view::npos || colon == 0) return false;
  const auto scheme = text.substr(0, colon);
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(scheme.front())) return false;
  for (const char c : scheme) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// The query of a link as the URL standard splits an address: what follows
// its first '?', up to its first '#'; a '/' or a '?' after that first '?'
// is data. Text without a '?' is an address without a query when it starts
// as one, and otherwise the query itself.
std::string_view QueryOf(std::string_view link) {
  // The fragment goes first: a '?' behind the '#' must not be taken for the start of the query.
  if (const auto hash = link.find('#'); hash != std::string_view::npos) {
    link = link.substr(0, hash);
  }
  if (const auto question = link.find('?'); question != std::string_view::npos) {
    return link.substr(question + 1);
  }
  return IsAddress(link) ? std::string_view() : link;
}

// Works in 64 bits so that a seed's whole unsigned 32-bit range fits; callers may narrow the
// result because their bounds fit the narrower type.
std::int64_t Integer(std::string_view key, std::string_view text, std::int64_t lo,
                     std::int64_t hi) {
  const std::optional<std::int64_t> value = ParseInteger<std::int64_t>(text, lo, hi);
  if (!value) Refuse(key, IntegerExpected(text, lo, hi));
  return *value;
}

// The bar named `key`, or kParameters.size() for none.
std::size_t BarNamed(std::string_view key) {
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    if (LinkKey(i) == key) return i;
  }
  return kParameters.size();
}

// `bar` must be an index below kParameters.size(): callers rule out BarNamed's "none" first.
std::int32_t BarValue(std::string_view key, std::size_t bar, std::string_view text) {
  const TParameter& p = *kParameters[bar].Parameter;
  return static_cast<std::int32_t>(Integer(key, text, p.Min, p.Max));
}

// "GENERATION:NAME=VALUE"
TBarChange Change(std::string_view text) {
  const auto colon = text.find(':');
  // The '=' is looked for only behind the colon, so one before it does not count. In
  // "3512:size=20" the colon is at 4 and the '=' at 9, so the name is the 4 characters from 5 and
  // the value starts at 10.
  const auto equals = text.find('=', colon == std::string_view::npos ? 0 : colon);
  if (colon == std::string_view::npos || equals == std::string_view::npos) {
    Refuse("at", "expected GENERATION:NAME=VALUE, such as 3512:size=20, got " + Quoted(text));
  }
  TBarChange change;
  // Starts at 2: the bars for generation 1 are the link's own setting.
  change.Generation = static_cast<std::int32_t>(
      Integer("at generation", text.substr(0, colon), 2, kLinkLastGeneration));
  const std::string_view name = text.substr(colon + 1, equals - colon - 1);
  const std::size_t bar = BarNamed(name);
  if (bar == kParameters.size()) {
    Refuse("at", "expected a bar (numbers, size, variation or mutate), got " + Quoted(name));
  }
  change.Bar = static_cast<std::int32_t>(bar);
  change.Value = BarValue("at " + std::string(name), bar, text.substr(equals + 1));
  return change;
}

std::string SpeedText(std::int32_t speed) {
  return speed == 0 ? "max" : std::to_string(speed);
}

// Compares whole texts rather than numbers, so "010" is refused, and so is "0", whose only
// spelling is "max".
std::int32_t Speed(std::string_view text) {
  for (const std::int32_t speed : kLinkSpeeds) {
    if (text == SpeedText(speed)) return speed;
  }
  Refuse("speed", "expected 1, 10, 100 or max, got " + Quoted(text));
}

}  // namespace

// Drops the option's two leading dashes. The view points into the parameter's own text, so nothing
// is copied.
std::string_view LinkKey(std::size_t bar) {
  return std::string_view(kParameters[bar].Parameter->Option).substr(2);
}

TLink ParseLink(std::string_view address) {
  if (address.size() > kLinkLongest) {
    throw std::invalid_argument("the link has " + std::to_string(address.size()) +
                                " bytes, more than the " + std::to_string(kLinkLongest) +
                                " that a link may have");
  }
  TLink link;
  std::vector<std::string> seen;
  std::string_view query = QueryOf(address);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;

    // Split before decoding, so an escaped '&' or '=' stays data. Only the first '=' separates: in
    // "at=3512:size=20" the second belongs to the value.
    const auto equals = part.find('=');
    const std::string key = Decoded(part.substr(0, equals));
    // Keeps "start" (no value) apart from "start=" (an empty one): the second is refused, as is
    // "paused=".
    const std::optional<std::string> value = equals == std::string_view::npos
                                                 ? std::nullopt
                                                 : std::optional(Decoded(part.substr(equals + 1)));
    // Only "at" may repeat. An unknown key throws in its own turn, so `seen` stays as short as the
    // list of known keys.
    if (key != "at") {
      for (const std::string& earlier : seen) {
        if (earlier == key) Refuse(key, "given twice; a link names each key once");
      }
      seen.push_back(key);
    }

    if (const std::size_t bar = BarNamed(key); bar < kParameters.size()) {
      link.Setting.*kParameters[bar].Value = BarValue(key, bar, value.value_or(""));
    } else if (key == "seed") {
      link.Seed = static_cast<std::uint32_t>(
          Integer(key, value.value_or(""), 0, std::numeric_limits<std::uint32_t>::max()));
    } else if (key == "start") {
      // The message opens its quote before the key, so the value's own opening quote is cut off:
      // 'start=1'.
      if (value) Refuse(key, "takes no value, got '" + key + "=" + Quoted(*value).substr(1));
      link.Start = true;
    } else if (key == "paused") {
      link.Paused = true;
      if (value) {
        link.PausedAt =
            static_cast<std::int32_t>(Integer("paused generation", *value, 2, kLinkLastGeneration));
      }
    } else if (key == "speed") {
      link.Speed = Speed(value.value_or(""));
    } else if (key == "lang") {
      link.Language = value.value_or("");
      if (link.Language != "de" && link.Language != "en") {
        Refuse(key, "expected de or en, got " + Quoted(link.Language));
      }
    } else if (key == "method") {
      link.Method = value.value_or("");
      if (std::find(kLinkMethods.begin(), kLinkMethods.end(), link.Method) == kLinkMethods.end()) {
        Refuse(key, "expected random, climb or anneal (none for the window's search), got " +
                        Quoted(link.Method));
      }
    } else if (key == "lesson") {
      link.Lesson = static_cast<std::int32_t>(
          Integer(key, value.value_or(""), 1, static_cast<std::int64_t>(kLessonSteps.size())));
    } else if (key == "at") {
      const TBarChange change = Change(value.value_or(""));
      // Comparing with the last change alone keeps the whole list ascending; an equal generation
      // passes.
      if (!link.Changes.empty() && change.Generation < link.Changes.back().Generation) {
        Refuse(key, "changes come in the order of their generations, got " +
                        std::to_string(change.Generation) + " after " +
                        std::to_string(link.Changes.back().Generation));
      }
      link.Changes.push_back(change);
    } else {
      throw std::invalid_argument("unknown key " + Quoted(key) +
                                  "; a link knows numbers, size, variation, mutate, seed, start, "
                                  "at, speed, paused, lang, method and lesson");
    }
  }
  if (!link.Changes.empty() && !link.Start) {
    Refuse("at", "changes during a search need start");
  }
  if (!link.Changes.empty() && !link.Method.empty()) {
    Refuse("at", "changes replay the window's search; a method's run takes its bars at its start");
  }
  if (link.Lesson > 0) {
    // "at" is never in `seen`, yet a lesson with changes still fails: changes need start, and
    // start is refused here.
    for (const std::string& key : seen) {
      if (key != "lesson" && key != "lang") {
        Refuse("lesson",
               "a lesson's step sets the search itself; give it alone (or with lang), "
               "not with " +
                   Quoted(key));
      }
    }
  }
  // A plain "paused" leaves PausedAt at 0 and so needs no start.
  if (link.PausedAt > 0 && !link.Start) {
    Refuse("paused", "a generation to wait at needs start");
  }
  return link;
}

// Nothing is percent-encoded or checked here: Language and Method must be names that ParseLink
// takes, and Changes must be in ascending order.
std::string LinkQuery(const TLink& link) {
  std::string query;
  if (link.Lesson > 0) {
    query = "lesson=" + std::to_string(link.Lesson);
    if (!link.Language.empty()) query += "&lang=" + link.Language;
    return query;
  }
  // Every bar is written, even at its start value, so the link does not lean on the defaults.
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    if (i > 0) query += '&';
    query += LinkKey(i);
    query += '=';
    query += std::to_string(link.Setting.*kParameters[i].Value);
  }
  if (link.Seed) query += "&seed=" + std::to_string(*link.Seed);
  if (link.Start) query += "&start";
  for (const TBarChange& change : link.Changes) {
    query += "&at=" + std::to_string(change.Generation) + ':';
    query += LinkKey(static_cast<std::size_t>(change.Bar));
    query += '=' + std::to_string(change.Value);
  }
  // Speed 0 is left out because a link without the key reads back as 0.
  if (link.Speed != 0) query += "&speed=" + SpeedText(link.Speed);
  if (link.Paused) query += "&paused";
  // Completes the key just written, giving "&paused=3512"; a PausedAt without Paused is not
  // written.
  if (link.Paused && link.PausedAt > 0) {
    query += '=';
    query += std::to_string(link.PausedAt);
  }
  if (!link.Language.empty()) query += "&lang=" + link.Language;
  if (!link.Method.empty()) query += "&method=" + link.Method;
  return query;
}

}  // namespace rechtecke
