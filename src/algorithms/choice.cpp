/*
 * Holds the table of known algorithms and converts between a written choice such as
 * "anneal:start=400" and its checked values. Parsing finds the name in the table, fills in the
 * start values, overwrites those the text gives, and last compares parameters that depend on each
 * other. A choice stores only its name and bare numbers, so reading a value looks the kind up
 * again and uses the parameter's position in the table as the index into Values; the two must stay
 * in the same order. Decimal parameters travel as whole numbers of their smallest step, and bad
 * input ends in std::invalid_argument.
 */
#include <algorithm>
#include <stdexcept>

#include "algorithms/algorithm.h"
#include "pagmo_algorithms.h"
#include "toolkit/integers.h"
#include "toolkit/quoting.h"
#include "toolkit/text.h"

namespace rechtecke {

// The table is built on the first call and stays unchanged afterwards, so pointers and references
// into it, as KindNamed and Kind hand out, hold for the rest of the program.
const std::vector<TAlgorithmKind>& AlgorithmKinds() {
  static const std::vector<TAlgorithmKind> kinds = [] {
    std::vector<TAlgorithmKind> ours{
        {"ea", "the window's search: ten layouts, the best kept and bred by V and M", {}, true},
        {"random", "random search: every layout placed anew as the window seeds one", {}},
        {"climb",
         "a (1+1) hill climber: one square moved a step (within V, or with chance M to a new "
         "place), kept unless the total grows",
         {},
         true},
        {"anneal",
         "simulated annealing over the climber's moves: a rise d taken with chance 2^(-d/T), T "
         "halved every `halving` moves from `start` down to `end`, then again from `start`",
         {{"start", "the temperature T at which a rise is taken half the time, at first", 1, 25,
           10000000},
          {"end", "the temperature after which T starts again (0: never)", 0, 1, 10000000},
          {"halving", "moves in which T halves", 1, 10000, 100000000}},
         true,
         {{"end", "start"}}},
    };
#if defined(RECHTECKE_PAGMO)
    // Appended last, so the window's search stays first and, as KindNamed takes the first match, a
    // name above wins over an equal one here.
    for (TAlgorithmKind& kind : PagmoKinds()) ours.push_back(std::move(kind));
#endif
    return ours;
  }();
  return kinds;
}

namespace {

// 1 for no decimals; the result fits 64 bits up to 18 decimals.
std::int64_t PowerOfTen(std::int32_t decimals) {
  std::int64_t p = 1;
  for (std::int32_t i = 0; i < decimals; ++i) p *= 10;
  return p;
}

// A decimal "D" or "D.DDD" with at most `decimals` places, in steps of
// 10^-decimals, within lo..hi; nothing for any other form (a sign, a
// leading zero, an exponent, more places).
std::optional<std::int64_t> ParseDecimal(const std::string& text, std::int32_t decimals,
                                         std::int64_t lo, std::int64_t hi) {
  const auto dot = text.find('.');
  // Without a dot, find gives npos and substr takes the whole text.
  const std::string whole = text.substr(0, dot);
  const std::string places = dot == std::string::npos ? "" : text.substr(dot + 1);
  // "5." is refused as well as "5.x"; the digit check must come before the loop below, which turns
  // characters into digits unchecked.
  if (dot != std::string::npos &&
      (places.empty() || places.size() > static_cast<std::size_t>(decimals) ||
       places.find_first_not_of("0123456789") != std::string::npos)) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> units = ParseInteger<std::int64_t>(whole, 0, hi);
  // hi counts smallest steps, so the whole part is compared with hi / 10^decimals. This also keeps
  // the multiplication below at or under hi, so it can't overflow.
  if (!units || *units > hi / PowerOfTen(decimals)) return std::nullopt;
  std::int64_t value = *units * PowerOfTen(decimals);
  std::int64_t scale = PowerOfTen(decimals);
  // Each place is worth a tenth of the one before: "0.05" with 6 decimals adds 0 * 100000, then 5
  // * 10000, giving 50000.
  for (const char c : places) {
    scale /= 10;
    value += (c - '0') * scale;
  }
  // Needed although the whole part was checked: with hi at 1000000 and 6 decimals, "1.5" passes
  // there but comes to 1500000.
  if (value < lo || value > hi) return std::nullopt;
  return value;
}

const TAlgorithmKind* KindNamed(std::string_view name) {
  for (const TAlgorithmKind& kind : AlgorithmKinds()) {
    if (name == kind.Name) return &kind;
  }
  return nullptr;
}

std::string Names() {
  std::string names;
  for (const TAlgorithmKind& kind : AlgorithmKinds()) {
    names += names.empty() ? "" : ", ";
    names += kind.Name;
  }
  return names;
}

}  // namespace

std::string TAlgorithmParameter::Text(std::int64_t value) const {
  if (Decimals == 0) return std::to_string(value);
  const std::int64_t scale = PowerOfTen(Decimals);
  // Adding scale puts a 1 in front that keeps the leading zeros, and substr drops it: 50000 of
  // 1000000 gives "1050000", then "050000", and "05" once the trailing zeros are gone. This relies
  // on a value of 0 or more.
  std::string places = std::to_string(scale + value % scale).substr(1);
  while (!places.empty() && places.back() == '0') places.pop_back();
  return std::to_string(value / scale) + (places.empty() ? "" : "." + places);
}

double TAlgorithmParameter::Number(std::int64_t value) const {
  return static_cast<double>(value) / static_cast<double>(PowerOfTen(Decimals));
}

// Looked up by name on each call, since Name can be set without going through ParseAlgorithm; an
// unlisted name throws.
const TAlgorithmKind& TAlgorithmChoice::Kind() const {
  const TAlgorithmKind* kind = KindNamed(Name);
  if (kind == nullptr) throw std::invalid_argument("unknown algorithm " + Quoted(Name));
  return *kind;
}

std::int64_t TAlgorithmChoice::Value(std::string_view key) const {
  const TAlgorithmKind& kind = Kind();
  for (std::size_t i = 0; i < kind.Parameters.size(); ++i) {
    // at() throws std::out_of_range if a choice built by hand has fewer values than its kind has
    // parameters.
    if (key == kind.Parameters[i].Key) return Values.at(i);
  }
  throw std::invalid_argument(Name + " has no parameter " + Quoted(key));
}

double TAlgorithmChoice::Number(std::string_view key) const {
  const TAlgorithmKind& kind = Kind();
  for (std::size_t i = 0; i < kind.Parameters.size(); ++i) {
    if (key == kind.Parameters[i].Key) return kind.Parameters[i].Number(Values.at(i));
  }
  throw std::invalid_argument(Name + " has no parameter " + Quoted(key));
}

namespace {

// NAME:KEY=VALUE... with every parameter, or only those away from their
// start values.
std::string Written(const TAlgorithmChoice& choice, bool everyParameter) {
  std::string text = choice.Name;
  const TAlgorithmKind& kind = choice.Kind();
  for (std::size_t i = 0; i < kind.Parameters.size(); ++i) {
    const TAlgorithmParameter& p = kind.Parameters[i];
    if (!everyParameter && choice.Values.at(i) == p.Start) continue;
    text += ':';
    text += p.Key;
    text += '=' + p.Text(choice.Values.at(i));
  }
  return text;
}

}  // namespace

std::string TAlgorithmChoice::Text() const {
  return Written(*this, true);
}

std::string TAlgorithmChoice::Label() const {
  return Written(*this, false);
}

TAlgorithmChoice ParseAlgorithm(std::string_view text) {
  const std::vector<std::string> parts = Split(std::string(text), ':');
  const TAlgorithmKind* kind = KindNamed(parts.front());
  if (kind == nullptr) {
    throw std::invalid_argument("expected an algorithm (" + Names() + "), got " +
                                Quoted(parts.front()));
  }
  TAlgorithmChoice choice{kind->Name, {}};
  std::vector<bool> given(kind->Parameters.size(), false);
  // Start values go in first, in table order, so parameters the text leaves out are already set
  // and Values[at] exists for each key.
  for (const TAlgorithmParameter& p : kind->Parameters) choice.Values.push_back(p.Start);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const auto equals = parts[i].find('=');
    const std::string key = parts[i].substr(0, equals);
    std::size_t at = 0;
    while (at < kind->Parameters.size() && key != kind->Parameters[at].Key) ++at;
    // A part without '=' has its whole text as key, so even a bare "start" must be caught here by
    // the missing sign.
    if (at == kind->Parameters.size() || equals == std::string::npos) {
      std::string keys;
      for (const TAlgorithmParameter& p : kind->Parameters)
        keys += (keys.empty() ? "" : ", ") + std::string(p.Key);
      throw std::invalid_argument(
          choice.Name + ": expected KEY=VALUE with a key of " +
          (keys.empty() ? std::string("none (it has no parameters)") : keys) + ", got " +
          Quoted(parts[i]));
    }
    if (given[at]) throw std::invalid_argument(choice.Name + ": " + key + " given twice");
    given[at] = true;
    const TAlgorithmParameter& p = kind->Parameters[at];
    const std::string value = parts[i].substr(equals + 1);
    const std::optional<std::int64_t> v = p.Decimals == 0
                                              ? ParseInteger<std::int64_t>(value, p.Min, p.Max)
                                              : ParseDecimal(value, p.Decimals, p.Min, p.Max);
    if (!v) {
      throw std::invalid_argument(choice.Name + " " + key + ": " +
                                  (p.Decimals == 0 ? IntegerExpected(value, p.Min, p.Max)
                                                   : "expected a number from " + p.Text(p.Min) +
                                                         " to " + p.Text(p.Max) + " with at most " +
                                                         std::to_string(p.Decimals) +
                                                         " decimal places, got " + Quoted(value)));
    }
    choice.Values[at] = *v;
  }
  // Checked only after all parts are read, so the order of keys doesn't matter and start values
  // count too: "anneal:start=1" is refused because end is 1 by default, while
  // "anneal:start=1:end=0" passes.
  for (const TParameterOrder& order : kind->Orders) {
    const auto shown = [&](const char* key) {
      const auto at =
          static_cast<std::size_t>(std::find_if(kind->Parameters.begin(), kind->Parameters.end(),
                                                [&](const TAlgorithmParameter& p) {
                                                  // Compared as string_view, so the text decides and
                                                  // not the address of the literals.
                                                  return key == std::string_view(p.Key);
                                                }) -
                                   kind->Parameters.begin());
      return kind->Parameters[at].Text(choice.Values[at]);
    };
    // Equal values are refused too. Value throws for a key the kind lacks, so shown runs only with
    // keys it will find.
    if (choice.Value(order.Lower) >= choice.Value(order.Upper)) {
      throw std::invalid_argument(choice.Name + ": " + order.Lower + " (" + shown(order.Lower) +
                                  ") must be below " + order.Upper + " (" + shown(order.Upper) +
                                  ")");
    }
  }
  return choice;
}

std::vector<TAlgorithmChoice> ParseAlgorithmList(std::string_view text) {
  std::vector<TAlgorithmChoice> choices;
  for (const std::string& item : Split(std::string(text), ',')) {
    TAlgorithmChoice choice = ParseAlgorithm(item);
    for (const TAlgorithmChoice& earlier : choices) {
      // Compared after parsing, so "anneal,anneal:start=25" counts as a repeat, as 25 is the start
      // value; the same algorithm with different values may appear more than once.
      if (earlier == choice) throw std::invalid_argument(Quoted(item) + " is listed twice");
    }
    choices.push_back(std::move(choice));
  }
  return choices;
}

// Built from the same table the parser uses, so ranges and start values shown in brackets match
// what is accepted; Text writes decimals in the form a choice takes.
std::string AlgorithmHelp() {
  std::string help =
      "NAME or NAME:KEY=VALUE:KEY=VALUE, e.g. anneal:start=400:halving=500; the algorithms:\n";
  for (const TAlgorithmKind& kind : AlgorithmKinds()) {
    help += "  " + std::string(kind.Name) + ": " + kind.Help + "\n";
    for (const TAlgorithmParameter& p : kind.Parameters) {
      help += "    " + std::string(p.Key) + ": " + p.Help + ", " + p.Text(p.Min) + ".." +
              p.Text(p.Max) + " (" + p.Text(p.Start) + ")\n";
    }
  }
  return help;
}

}  // namespace rechtecke
