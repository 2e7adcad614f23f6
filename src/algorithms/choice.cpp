#include <stdexcept>

#include "algorithms/algorithm.h"
#include "toolkit/integers.h"
#include "toolkit/quoting.h"
#include "toolkit/text.h"

namespace rechtecke {

const std::vector<TAlgorithmKind>& AlgorithmKinds() {
  static const std::vector<TAlgorithmKind> kinds{
      {"ea", "the window's search: ten layouts, the best kept and bred by V and M", {}},
      {"random", "random search: every layout placed anew as the window seeds one", {}},
      {"climb",
       "a (1+1) hill climber: one square moved a step (within V, or with chance M to a new "
       "place), kept unless the total grows",
       {}},
      {"anneal",
       "simulated annealing over the climber's moves: a rise d taken with chance 2^(-d/T), T "
       "halved every `halving` moves from `start` down to `end`, then again from `start`",
       {{"start", "the temperature T at which a rise is taken half the time, at first", 1, 25,
         10000000},
        {"end", "the temperature after which T starts again (0: never)", 0, 1, 10000000},
        {"halving", "moves in which T halves", 1, 10000, 100000000}}},
  };
  return kinds;
}

namespace {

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

const TAlgorithmKind& TAlgorithmChoice::Kind() const {
  const TAlgorithmKind* kind = KindNamed(Name);
  if (kind == nullptr) throw std::invalid_argument("unknown algorithm " + Quoted(Name));
  return *kind;
}

std::int64_t TAlgorithmChoice::Value(std::string_view key) const {
  const TAlgorithmKind& kind = Kind();
  for (std::size_t i = 0; i < kind.Parameters.size(); ++i) {
    if (key == kind.Parameters[i].Key) return Values.at(i);
  }
  throw std::invalid_argument(Name + " has no parameter " + Quoted(key));
}

std::string TAlgorithmChoice::Text() const {
  std::string text = Name;
  const TAlgorithmKind& kind = Kind();
  for (std::size_t i = 0; i < kind.Parameters.size(); ++i) {
    text += ':';
    text += kind.Parameters[i].Key;
    text += '=' + std::to_string(Values.at(i));
  }
  return text;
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
  for (const TAlgorithmParameter& p : kind->Parameters) choice.Values.push_back(p.Start);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const auto equals = parts[i].find('=');
    const std::string key = parts[i].substr(0, equals);
    std::size_t at = 0;
    while (at < kind->Parameters.size() && key != kind->Parameters[at].Key) ++at;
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
    const std::optional<std::int64_t> v = ParseInteger<std::int64_t>(value, p.Min, p.Max);
    if (!v)
      throw std::invalid_argument(choice.Name + " " + key + ": " +
                                  IntegerExpected(value, p.Min, p.Max));
    choice.Values[at] = *v;
  }
  if (choice.Name == "anneal" && choice.Value("end") >= choice.Value("start")) {
    throw std::invalid_argument("anneal: end (" + std::to_string(choice.Value("end")) +
                                ") must be below start (" + std::to_string(choice.Value("start")) +
                                ")");
  }
  return choice;
}

std::vector<TAlgorithmChoice> ParseAlgorithmList(std::string_view text) {
  std::vector<TAlgorithmChoice> choices;
  for (const std::string& item : Split(std::string(text), ',')) {
    TAlgorithmChoice choice = ParseAlgorithm(item);
    for (const TAlgorithmChoice& earlier : choices) {
      if (earlier == choice) throw std::invalid_argument(Quoted(item) + " is listed twice");
    }
    choices.push_back(std::move(choice));
  }
  return choices;
}

std::string AlgorithmHelp() {
  std::string help =
      "NAME or NAME:KEY=VALUE:KEY=VALUE, e.g. anneal:start=400:halving=500; the algorithms:\n";
  for (const TAlgorithmKind& kind : AlgorithmKinds()) {
    help += "  " + std::string(kind.Name) + ": " + kind.Help + "\n";
    for (const TAlgorithmParameter& p : kind.Parameters) {
      help += "    " + std::string(p.Key) + ": " + p.Help + ", " + std::to_string(p.Min) + ".." +
              std::to_string(p.Max) + " (" + std::to_string(p.Start) + ")\n";
    }
  }
  return help;
}

}  // namespace rechtecke
