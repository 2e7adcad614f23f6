/*
 * Turns an experiment's lists of values into numbered settings and runs, writes the experiment as
 * JSON, reads that JSON back, and checks its limits. A setting has no record of its own: SettingAt
 * computes it from an index and ReferenceIndex goes the other way, so both must agree on the order
 * in which SettingsOf lays out the algorithms. AlgorithmText is the shared identity of an
 * algorithm, used for writing, lookup and duplicate checks. Reading goes through
 * ParseExperimentJson, which fills the fields, resolves the reference against the algorithms
 * already set, runs CheckExperiment, and then requires that Json reproduces the input exactly.
 */
#include "experiment/experiment.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "experiment/experiment_format.h"
#include "toolkit/integers.h"
#include "toolkit/quoting.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace {

// The separator is a comma and one space because JsonNumbers splits on exactly that. An empty list
// gives "[]".
std::string JsonList(const std::vector<std::int32_t>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(values[i]);
  }
  return text + "]";
}

}  // namespace

// The smaller of the two counts, but at least 1, so a zero or negative argument cannot wrap round
// in the unsigned cast. For example, 8 processors and 3 repeats give 3, and 0 processors give 1.
std::uint32_t ShardsFor(std::int32_t processors, std::int32_t repeat) {
  return static_cast<std::uint32_t>(std::max(1, std::min(processors, repeat)));
}

// Splits at the first slash and accepts the pair only if both halves parse and the index is below
// the count. That comparison also refuses a count of 0, since no unsigned index is below it. "2/4"
// gives index 2 of 4, while "4/4" throws.
TShard ParseShard(const std::string& text) {
  const auto slash = text.find('/');
  if (slash != std::string::npos) {
    const auto index = ParseInteger<std::uint32_t>(text.substr(0, slash));
    const auto count = ParseInteger<std::uint32_t>(text.substr(slash + 1));
    if (index && count && *index < *count) return TShard{*index, *count};
    // Reached only when the pair has already been refused, so this test does not decide
    // acceptance. It merely chooses the more helpful message.
    if (HasLeadingZero(text.substr(0, slash)) || HasLeadingZero(text.substr(slash + 1))) {
      throw std::invalid_argument("expected I/N with 0 <= I < N, got " + Quoted(text) +
                                  ": numbers are written without leading zeros");
    }
  }
  throw std::invalid_argument("expected I/N with 0 <= I < N, got " + Quoted(text));
}

// Settings come out in index order, so element i equals SettingAt(i). Results stored by position
// can therefore be matched to a setting by index alone.
std::vector<TSetting> TExperiment::Settings() const {
  std::vector<TSetting> settings;
  settings.reserve(SettingCount());
  for (std::size_t i = 0; i < SettingCount(); ++i) settings.push_back(SettingAt(i));
  return settings;
}

// An algorithm that moves squares and has no pinned values runs the full grid of V and M; any
// other runs one setting. With 3 variations and 2 mutates that is 6 settings against 1.
std::size_t TExperiment::SettingsOf(std::size_t algorithm) const {
  return Moves(algorithm) && !PinnedMoves(algorithm) ? Variations.size() * Mutates.size() : 1;
}

// This sum is also the stride between problems in the numbering of settings: problem p begins at
// index p times this value.
std::size_t TExperiment::SettingsPerProblem() const {
  std::size_t count = 0;
  for (std::size_t a = 0; a < Algorithms.size(); ++a) count += SettingsOf(a);
  return count;
}

// Writes pinned values in the syntax that ParseItem reads, with the variation before the mutate.
// The fixed order matters because algorithms are compared by this text.
std::string TExperiment::AlgorithmText(std::size_t algorithm) const {
  const std::optional<TPinnedMoves> pinned = PinnedMoves(algorithm);
  return Algorithms[algorithm].Text() + (pinned
                                             ? ":variation=" + std::to_string(pinned->Variation) +
                                                   ":mutate=" + std::to_string(pinned->Mutate)
                                             : "");
}

// Decodes an index from the slowest digit to the fastest: number, size, algorithm, variation,
// mutate. With 2 sizes and one algorithm of 3 variations and 2 mutates, a problem has 6 settings.
// Index 17 is then problem 2, offset 5: Numbers[1], Sizes[0], Variations[2], Mutates[1]. The index
// must lie below SettingCount(), as nothing here checks it.
TSetting TExperiment::SettingAt(std::size_t index) const {
  const std::size_t per = SettingsPerProblem();
  const std::size_t problem = index / per;
  std::size_t within = index % per;
  TSetting s;
  s.Size = Sizes[problem % Sizes.size()];
  s.Numbers = Numbers[problem / Sizes.size()];
  // Walks over the algorithms' blocks until the offset falls inside one. The loop needs no bound
  // because the offset is below the sum of all blocks. With blocks of 6, 1 and 1, offset 7 becomes
  // 1, then 0, and stops at algorithm 2.
  for (s.Algorithm = 0;; ++s.Algorithm) {
    const std::size_t count = SettingsOf(s.Algorithm);
    if (within < count) break;
    within -= count;
  }
  // A pinned algorithm takes its own V and M, which need not occur in the experiment's lists.
  if (const std::optional<TPinnedMoves> pinned = PinnedMoves(s.Algorithm)) {
    s.Variation = pinned->Variation;
    s.Mutate = pinned->Mutate;
  } else if (Moves(s.Algorithm)) {
    s.Mutate = Mutates[within % Mutates.size()];
    s.Variation = Variations[within / Mutates.size()];
  } else {
    // This algorithm does not use V and M, but the fields still need definite values. They take
    // the reference's, or the first of each list where the reference gives none.
    s.Variation = ReferenceVariation.value_or(Variations.front());
    s.Mutate = ReferenceMutate.value_or(Mutates.front());
  }
  return s;
}

// The inverse of SettingAt for the reference setting of one problem. An unset reference algorithm
// means the first one, and an unset V or M means the first of its list.
std::size_t TExperiment::ReferenceIndex(std::size_t problem) const {
  // A value that is not in the list yields the list's size, which would point into another
  // setting's place. CheckReference refuses such a reference, so the experiment should be checked
  // before this is called.
  const auto at = [](const std::vector<std::int32_t>& list, std::int32_t value) {
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), value) - list.begin());
  };
  const std::size_t algorithm = ReferenceAlgorithm.value_or(0);
  std::size_t index = problem * SettingsPerProblem();
  for (std::size_t a = 0; a < algorithm; ++a) index += SettingsOf(a);
  // A block of one setting has no inner offset. Leaving here also avoids looking up a pinned V or
  // M that the lists may not hold.
  if (SettingsOf(algorithm) == 1) return index;
  // The mutate runs fastest, as in SettingAt. For the third of 3 variations and the second of 2
  // mutates, the offset is 2 * 2 + 1 = 5.
  return index + at(Variations, ReferenceVariation.value_or(Variations.front())) * Mutates.size() +
         at(Mutates, ReferenceMutate.value_or(Mutates.front()));
}

// The budget units that one step uses up. When the budget counts evaluations, a generation of ea
// costs a whole population; otherwise a step costs one unit.
std::int32_t TExperiment::StepCost(const TSetting& setting) const {
  return InEvaluations() && Algorithms[setting.Algorithm].Name == "ea" ? kPopulationSize : 1;
}

// The integer division rounds down to whole steps, so a remainder too small for another step is
// not counted. With a step of 10, a budget of 1005 gives 1000.
std::int32_t TExperiment::SpentBudget(const TSetting& setting) const {
  const std::int32_t step = StepCost(setting);
  return Budget() / step * step;
}

std::int64_t TExperiment::RunCount() const {
  // Widened before the multiplication, so that the product is formed in 64 bits.
  return static_cast<std::int64_t>(SettingCount()) * Repeat;
}

// Counts the run numbers below RunCount() that leave the remainder Shard.Index when divided by
// Shard.Count. Of 10 runs, shard 1/4 has (10 - 1 - 1) / 4 + 1 = 3, namely 1, 5 and 9. The four
// shards have 3, 3, 2 and 2, which add up to 10.
std::int64_t TExperiment::ShardRunCount() const {
  const std::int64_t all = RunCount();
  // The guard is needed when there are fewer runs than shards. For 1 run and shard 3/4, the
  // division would round -3 / 4 to 0 and the formula would wrongly give 1.
  return all > Shard.Index ? (all - 1 - Shard.Index) / Shard.Count + 1 : 0;
}

// The order of keys, the spacing and the omitted defaults are all part of the format, because
// ParseExperimentJson compares its input with this text character by character. A new field must
// be written here and read there, or it is lost on reading.
std::string TExperiment::Json(const std::string& version) const {
  namespace key = experiment_json;
  using experiment_json::Line;
  using experiment_json::Quoted;
  // The keys that 1.7.1 did not know stand only where they are not the
  // default, so that an experiment of the window's search alone reads the
  // same as it did.
  std::string json = "{\n";
  json += Line(key::kProgram, Quoted(key::kProgramName));
  json += Line(key::kVersion, Quoted(version));
  json += Line(key::kNumbers, JsonList(Numbers));
  json += Line(key::kSize, JsonList(Sizes));
  json += Line(key::kVariation, JsonList(Variations));
  json += Line(key::kMutate, JsonList(Mutates));
  if (!EaAlone()) {
    std::string names = "[";
    for (std::size_t a = 0; a < Algorithms.size(); ++a) {
      // The text starts as "[", so a size above 1 means that a name is already there and a
      // separator is due.
      names += (names.size() > 1 ? ", " : "") + Quoted(AlgorithmText(a));
    }
    json += Line(key::kAlgorithms, names + "]");
  }
  json += Line(key::kWidth, std::to_string(Width));
  json += Line(key::kHeight, std::to_string(Height));
  json += Line(key::kRepeat, std::to_string(Repeat));
  json += Line(key::kSeed, std::to_string(Seed));
  // Exactly one of the two budget keys is written, and the parser decides by the presence of this
  // one which budget it reads.
  if (MaxEvaluations) {
    json += Line(key::kMaxEvaluations, std::to_string(*MaxEvaluations));
  } else {
    json += Line(key::kMaxGenerations, std::to_string(MaxGenerations));
  }
  if (Target != DoneThreshold) json += Line(key::kTarget, std::to_string(Target));
  json += Line(key::kCompare, Quoted(Compare == TCompare::kAll ? "all" : "reference"));
  if (Holm == THolm::kExperiment) json += Line(key::kHolm, Quoted("experiment"));
  const std::size_t reference = ReferenceAlgorithm.value_or(0);
  const std::string algorithm =
      EaAlone() ? ""
                : Quoted(key::kReferenceAlgorithm) + ": " + Quoted(AlgorithmText(reference)) + ", ";
  // A pinned reference's own V and M, unless other values were given (and
  // are refused by CheckExperiment).
  const std::optional<TPinnedMoves> pinned =
      reference < Algorithms.size() ? PinnedMoves(reference) : std::nullopt;
  // The defaults written for the reference match what runs: a pinned algorithm's own values,
  // otherwise the first of each list. The file thus always states V and M, even when the
  // experiment left them unset.
  const std::int32_t variation = pinned ? pinned->Variation : Variations.front();
  const std::int32_t mutate = pinned ? pinned->Mutate : Mutates.front();
  json += Line(key::kReference, "{" + algorithm + Quoted(key::kVariation) + ": " +
                                    std::to_string(ReferenceVariation.value_or(variation)) + ", " +
                                    Quoted(key::kMutate) + ": " +
                                    std::to_string(ReferenceMutate.value_or(mutate)) + "}");
  json += Line(key::kShard, Quoted(std::to_string(Shard.Index) + "/" + std::to_string(Shard.Count)),
               /*last=*/true);
  return json + "}\n";
}

// Reads the shard alone, without parsing or checking the rest of the text. A missing or unquoted
// value throws, as does a bad I/N in ParseShard.
TShard ShardOfJson(const std::string& json) {
  const std::optional<std::string> shard = experiment_json::Value(json, experiment_json::kShard);
  // The size test comes first because a lone quotation mark would pass as both front and back, and
  // the length size - 2 below would wrap round.
  if (!shard || shard->size() < 2 || shard->front() != '"' || shard->back() != '"') {
    throw std::invalid_argument("no shard in experiment.json");
  }
  return ParseShard(shard->substr(1, shard->size() - 2));
}

// Removes the shard's line together with its line break, so that the texts of two shards of the
// same experiment become equal. A text without a shard comes back unchanged. The result is for
// comparison: ParseExperimentJson would refuse it for want of a shard.
std::string JsonWithoutShard(const std::string& json) {
  const auto at = experiment_json::LineOf(json, experiment_json::kShard);
  if (at == std::string::npos) return json;
  const auto end = json.find('\n', at);
  return json.substr(0, at) + (end == std::string::npos ? "" : json.substr(end + 1));
}

namespace {

std::invalid_argument Foreign() {
  return std::invalid_argument("not an experiment of this program");
}

// A number of experiment.json in its one form.
template <typename Int>
Int JsonNumber(const std::string& text) {
  const std::optional<Int> parsed = ParseInteger<Int>(text);
  if (!parsed) throw Foreign();
  return *parsed;
}

// A list of numbers: [a, b, ...].
std::vector<std::int32_t> JsonNumbers(const std::string& text, const char* name) {
  // At least two characters are required, so that "[" alone cannot serve as both brackets. "[]"
  // passes and gives an empty list, which CheckLists refuses later.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
    throw std::invalid_argument("\"" + std::string(name) + "\" is not a list");
  }
  std::vector<std::int32_t> values;
  const std::string_view items = std::string_view(text).substr(1, text.size() - 2);
  for (std::size_t begin = 0; begin < items.size();) {
    // For the last item find returns npos, which the minimum turns into the end of the text. For
    // "3, 12" the first item ends at 1 and the next begins at 3; that one ends at 5, begin becomes
    // 7, and the loop stops.
    const std::size_t end = std::min(items.find(", ", begin), items.size());
    values.push_back(JsonNumber<std::int32_t>(std::string(items.substr(begin, end - begin))));
    begin = end + 2;
  }
  return values;
}

// The algorithms' list ["a", "b:x=1", ...] as --algorithm gives it: a,b:x=1.
std::string JsonAlgorithms(const std::string& text) {
  // Four characters is the shortest list with one quoted item, two brackets and two quotation
  // marks.
  if (text.size() < 4 || text.front() != '[' || text.back() != ']') throw Foreign();
  std::string names;
  for (const std::string& item : Split(text.substr(1, text.size() - 2), ',')) {
    // Splitting at the comma leaves the separator's space at the front of later items. One space
    // is removed; a second one makes the quotation mark test fail.
    const std::string name = item.starts_with(' ') ? item.substr(1) : item;
    if (name.size() < 2 || name.front() != '"' || name.back() != '"') throw Foreign();
    if (!names.empty()) names += ',';
    names += name.substr(1, name.size() - 2);
  }
  return names;
}

// The reference, {"variation": V, "mutate": M}, after "algorithm": "NAME"
// where the experiment names its algorithms, into e.
void ReadReference(std::string reference, TExperiment& e) {
  namespace key = experiment_json;
  // {"key": , and ", "key": ": appended piece by piece, as GCC 12 warns
  // falsely of overlap (-Wrestrict) for "{" + a string here.
  const auto opening = [](const char* before, const char* name, const char* after) {
    std::string text = before;
    text += key::Quoted(name);
    text += after;
    return text;
  };
  const std::string algorithmKey = opening("{", key::kReferenceAlgorithm, ": \"");
  if (reference.starts_with(algorithmKey)) {
    const auto end = reference.find("\", ", algorithmKey.size());
    if (end == std::string::npos) throw Foreign();
    // Looks among the algorithms already in e, so SetAlgorithms must have run before this.
    e.ReferenceAlgorithm =
        FindAlgorithm(e, reference.substr(algorithmKey.size(), end - algorithmKey.size()));
    if (!e.ReferenceAlgorithm) throw Foreign();
    // Cuts out the algorithm so that the rest has the same form as a reference without one. From
    // {"algorithm": "ea", "variation": 1, "mutate": 2} it leaves {"variation": 1, "mutate": 2}.
    reference.erase(1, end + 3 - 1);  // "{" and what follows the algorithm
  }
  const std::string variationKey = opening("{", key::kVariation, ": "),
                    mutateKey = opening(", ", key::kMutate, ": ");
  // The key begins with the separating comma, so the text between the two keys is exactly the
  // variation's number.
  const auto comma = reference.find(mutateKey);
  if (!reference.starts_with(variationKey) || comma == std::string::npos ||
      !reference.ends_with('}')) {
    throw Foreign();
  }
  e.ReferenceVariation =
      JsonNumber<std::int32_t>(reference.substr(variationKey.size(), comma - variationKey.size()));
  const auto mutateAt = comma + mutateKey.size();
  // The length leaves out the closing brace, whose presence was checked above.
  e.ReferenceMutate =
      JsonNumber<std::int32_t>(reference.substr(mutateAt, reference.size() - 1 - mutateAt));
}

}  // namespace

// The pointer must not be null. The version is stored before the other fields are read, so a
// caller that catches a later exception still has it and can tell a different version from a
// malformed text.
TExperiment ParseExperimentJson(const std::string& json, std::string* version) {
  namespace key = experiment_json;
  const auto value = [&json](const char* name) {
    std::optional<std::string> text = experiment_json::Value(json, name);
    if (!text) throw std::invalid_argument("no \"" + std::string(name) + "\"");
    return *text;
  };
  const auto has = [&json](const char* name) {
    return experiment_json::LineOf(json, name) != std::string::npos;
  };
  const auto integer = [&](const char* name) { return JsonNumber<std::int32_t>(value(name)); };
  const auto list = [&](const char* name) { return JsonNumbers(value(name), name); };
  std::string v = value(key::kVersion);
  // Guards the subtraction below. Whether the two characters removed really are quotation marks is
  // settled by the final comparison, since Json writes them itself.
  if (v.size() < 2) throw std::invalid_argument("no version");
  *version = v.substr(1, v.size() - 2);
  TExperiment e;
  try {
    e.Numbers = list(key::kNumbers);
    e.Sizes = list(key::kSize);
    e.Variations = list(key::kVariation);
    e.Mutates = list(key::kMutate);
    e.Width = integer(key::kWidth);
    e.Height = integer(key::kHeight);
    e.Repeat = integer(key::kRepeat);
    e.Seed = JsonNumber<std::uint32_t>(value(key::kSeed));
    // Must come before ReadReference, which turns the algorithm's name into an index into this
    // list. Without the key, the default algorithms of TExperiment stay.
    if (has(key::kAlgorithms)) SetAlgorithms(e, JsonAlgorithms(value(key::kAlgorithms)));
    if (has(key::kMaxEvaluations)) {
      e.MaxEvaluations = integer(key::kMaxEvaluations);
    } else {
      e.MaxGenerations = integer(key::kMaxGenerations);
    }
    if (has(key::kTarget)) e.Target = integer(key::kTarget);
    const std::string compare = value(key::kCompare);
    if (compare != "\"reference\"" && compare != "\"all\"") throw Foreign();
    e.Compare = compare == "\"all\"" ? TCompare::kAll : TCompare::kReference;
    if (has(key::kHolm)) {
      if (value(key::kHolm) != "\"experiment\"") throw Foreign();
      e.Holm = THolm::kExperiment;
    }
    ReadReference(value(key::kReference), e);
  } catch (const std::invalid_argument&) {
    throw Foreign();
  }
  e.Shard = ShardOfJson(json);
  // Must precede the call of Json, which takes the front of the variations and mutates and so
  // needs lists that are not empty.
  CheckExperiment(e);
  // Only the program's own canonical text is accepted.
  if (e.Json(*version) != json) throw Foreign();
  return e;
}

namespace {

// The algorithms' part of CheckExperiment.
template <typename Name, typename Range>
void CheckAlgorithms(const TExperiment& e, const Name& name, const Range& range) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  if (e.Algorithms.empty())
    throw std::invalid_argument(name("algorithms", "--algorithm") + " is empty");
  // Either no algorithm is pinned and the list is empty, or it runs parallel to the algorithms
  // with one entry for each.
  if (!e.Pinned.empty() && e.Pinned.size() != e.Algorithms.size()) {
    throw std::invalid_argument(name("algorithms", "--algorithm") + ": pinned moves do not match");
  }
  // Here moves records whether some algorithm without pinned values runs the whole grid of V and
  // M, and ea whether a generation's cost limits the budget.
  bool moves = false, ea = false;
  for (std::size_t a = 0; a < e.Algorithms.size(); ++a) {
    e.Algorithms[a].Kind();  // a name this program knows
    for (std::size_t earlier = 0; earlier < a; ++earlier) {
      // Comparing the full texts lets the same algorithm stand twice with different pinned values,
      // or once pinned and once not.
      if (e.AlgorithmText(earlier) == e.AlgorithmText(a)) {
        throw std::invalid_argument(name("algorithms", "--algorithm") + ": " + e.AlgorithmText(a) +
                                    " appears twice");
      }
    }
    if (const std::optional<TPinnedMoves> pinned = e.PinnedMoves(a)) {
      if (!e.Moves(a)) {
        throw std::invalid_argument(name("algorithms", "--algorithm") + ": " +
                                    e.Algorithms[a].Name + " does not move squares by V and M");
      }
      range("algorithms", "--algorithm", pinned->Variation, kVariation.Min, kVariation.Max,
            " (a pinned variation)");
      range("algorithms", "--algorithm", pinned->Mutate, kMutate.Min, kMutate.Max,
            " (a pinned mutate)");
    } else {
      moves = moves || e.Moves(a);
    }
    ea = ea || e.Algorithms[a].Name == "ea";
  }
  // When no algorithm runs the grid, SettingsOf is 1 throughout and further values would have no
  // effect. The message names the variation first if both lists are too long.
  if (!moves && (e.Variations.size() > 1 || e.Mutates.size() > 1)) {
    throw std::invalid_argument(
        name(e.Variations.size() > 1 ? "variation" : "mutate",
             e.Variations.size() > 1 ? "--variation" : "--mutate") +
        ": no algorithm of " + name("algorithms", "--algorithm") +
        " moves squares by every V and M, so more than one value would repeat the same runs");
  }
  if (!e.EaAlone() && !e.MaxEvaluations) {
    throw std::invalid_argument(name("max_evaluations", "--max-evaluations") +
                                " is the budget of every algorithm but the window's search alone");
  }
  if (e.MaxEvaluations) {
    // The lower limit is the cost of one step, because SpentBudget rounds down: 9 evaluations for
    // ea would come to 9 / 10 * 10 = 0.
    range("max_evaluations", "--max-evaluations", *e.MaxEvaluations, ea ? kPopulationSize : 1,
          kMost, ea ? " (a generation of ea is 10 evaluations)" : "");
  }
  range("target", "--target", e.Target, 0, kMost);
  // CheckReference treats an index out of range as the first algorithm, so the index itself is
  // refused here.
  if (e.ReferenceAlgorithm && *e.ReferenceAlgorithm >= e.Algorithms.size()) {
    throw std::invalid_argument(name("reference", "--reference") + ": no such algorithm");
  }
}

}  // namespace

namespace {

// The four lists' part of CheckExperiment: each in its parameter's range,
// no value twice.
template <typename Name, typename Range>
void CheckLists(const TExperiment& e, const Name& name, const Range& range) {
  namespace key = experiment_json;
  // Paired with kParameters by position, so the two must keep the same order. Otherwise a list
  // would be checked against another parameter's range and option.
  const std::pair<const char*, const std::vector<std::int32_t>*> lists[] = {
      {key::kNumbers, &e.Numbers},
      {key::kSize, &e.Sizes},
      {key::kVariation, &e.Variations},
      {key::kMutate, &e.Mutates}};
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    const auto& [field, values] = lists[i];
    const TParameter& p = *kParameters[i].Parameter;
    if (values->empty()) throw std::invalid_argument(name(field, p.Option) + " is empty");
    for (auto v = values->begin(); v != values->end(); ++v) {
      range(field, p.Option, *v, p.Min, p.Max);
      // Searches only the values before v, and getting v back means that none of them is equal.
      // For 5, 7, 5 the third value finds the first and throws.
      if (std::find(values->begin(), v, *v) != v) {
        throw std::invalid_argument(name(field, p.Option) + ": " + std::to_string(*v) +
                                    " appears twice");
      }
    }
  }
}

// The reference's part of CheckExperiment: one of the settings, its values
// among the lists; a pinned reference runs its own V and M.
template <typename Name>
void CheckReference(const TExperiment& e, const Name& name) {
  namespace key = experiment_json;
  const auto among = [&name](const char* field, const char* option, std::int32_t value,
                             const std::vector<std::int32_t>& list) {
    if (std::find(list.begin(), list.end(), value) != list.end()) return;
    std::string message = name(key::kReference, "--reference") + ": " + field + ' ' +
                          std::to_string(value) + " is not among " + name(field, option) + " (";
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) message += ',';
      message += std::to_string(list[i]);
    }
    throw std::invalid_argument(message + ')');
  };
  // A pinned reference: any V and M given are its own.
  const std::optional<TPinnedMoves> pinned =
      e.ReferenceAlgorithm && *e.ReferenceAlgorithm < e.Algorithms.size()
          ? e.PinnedMoves(*e.ReferenceAlgorithm)
          : e.PinnedMoves(0);
  // A value left out counts as the pinned one. The lists are not consulted, since a pinned
  // algorithm does not draw from them.
  if (pinned) {
    if (e.ReferenceVariation.value_or(pinned->Variation) != pinned->Variation ||
        e.ReferenceMutate.value_or(pinned->Mutate) != pinned->Mutate) {
      throw std::invalid_argument(name(key::kReference, "--reference") +
                                  ": the reference's algorithm runs with variation " +
                                  std::to_string(pinned->Variation) + " and mutate " +
                                  std::to_string(pinned->Mutate) + " alone");
    }
  } else {
    // Each value is checked on its own, as either may be given without the other.
    if (e.ReferenceVariation)
      among(key::kVariation, "--variation", *e.ReferenceVariation, e.Variations);
    if (e.ReferenceMutate) among(key::kMutate, "--mutate", *e.ReferenceMutate, e.Mutates);
  }
}

}  // namespace

// Throws at the first limit that is broken, so the order decides which message appears. CheckLists
// has to come first: the largest size below is read through an iterator that would be invalid for
// an empty list.
void CheckExperiment(const TExperiment& e, TLimitNames names) {
  namespace key = experiment_json;
  // A limit's name: the field of experiment.json, or the option.
  const auto name = [names](const char* field, const char* option) {
    return names == TLimitNames::kJson ? '"' + std::string(field) + '"' : std::string(option);
  };
  // Takes 64-bit values so that limits computed from 32-bit fields can be compared without
  // overflow.
  const auto range = [&name](const char* field, const char* option, std::int64_t value,
                             std::int64_t lo, std::int64_t hi, const std::string& why = {}) {
    if (value < lo || value > hi) {
      throw std::invalid_argument(name(field, option) + ": " + std::to_string(value) +
                                  " is not from " + std::to_string(lo) + " to " +
                                  std::to_string(hi) + why);
    }
  };
  CheckLists(e, name, range);
  CheckReference(e, name);
  if (e.Compare == TCompare::kAll && e.SettingsPerProblem() > kMaxPairwiseSettings) {
    throw std::invalid_argument(name(key::kCompare, "--compare all") + ": all pairs of " +
                                std::to_string(e.SettingsPerProblem()) +
                                " settings a problem, at most " +
                                std::to_string(kMaxPairwiseSettings) + " are compared pairwise");
  }
  // The sides are tested twice for the sake of the message. A width of 0 is reported against the
  // plain range, while one that is merely too small for the sizes gets the reason added.
  range(key::kWidth, "--width", e.Width, 1, kMaxPictureSide);
  range(key::kHeight, "--height", e.Height, 1, kMaxPictureSide);
  // Widened before doubling. A largest size of 20 gives 40, so a side must be at least 41.
  const std::int64_t largest = 2 * std::int64_t{*std::max_element(e.Sizes.begin(), e.Sizes.end())};
  const std::string wider = " (wider than twice the largest " + name(key::kSize, "--size") + ")";
  range(key::kWidth, "--width", e.Width, largest + 1, kMaxPictureSide, wider);
  range(key::kHeight, "--height", e.Height, largest + 1, kMaxPictureSide, wider);
  range(key::kRepeat, "--repeat", e.Repeat, 1, kMaxRepeat);
  if (e.RunCount() > kMaxRuns) {
    throw std::invalid_argument(name(key::kRepeat, "--repeat") + ": the experiment would make " +
                                std::to_string(e.RunCount()) + " runs, at most " +
                                std::to_string(kMaxRuns) + " are allowed");
  }
  // Applies even when the budget is in evaluations and this field is not the one in use.
  range(key::kMaxGenerations, "--max-generations", e.MaxGenerations, 1,
        std::numeric_limits<std::int32_t>::max());
  CheckAlgorithms(e, name, range);
  if (e.Shard.Count < 1 || e.Shard.Index >= e.Shard.Count) {
    throw std::invalid_argument(name(key::kShard, "--shard") + ": " +
                                std::to_string(e.Shard.Index) + "/" +
                                std::to_string(e.Shard.Count) + " is not I/N with I < N");
  }
}

namespace {

// One item of an algorithm list, its pinned V and M taken out.
std::pair<TAlgorithmChoice, std::optional<TPinnedMoves>> ParseItem(std::string_view item) {
  std::string choice;
  std::optional<std::int32_t> variation, mutate;
  for (const std::string& part : Split(std::string(item), ':')) {
    const bool isVariation = part.starts_with("variation="), isMutate = part.starts_with("mutate=");
    if (!isVariation && !isMutate) {
      if (!choice.empty()) choice += ':';
      choice += part;
      continue;
    }
    const TParameter& p = isVariation ? kVariation : kMutate;
    std::optional<std::int32_t>& value = isVariation ? variation : mutate;
    const std::string key = isVariation ? "variation" : "mutate";
    if (value) throw std::invalid_argument(Quoted(std::string(item)) + ": " + key + " given twice");
    const std::string text = part.substr(key.size() + 1);
    value = ParseInteger<std::int32_t>(text, p.Min, p.Max);
    if (!value) {
      throw std::invalid_argument(Quoted(std::string(item)) + ": " + key + " " +
                                  IntegerExpected(text, p.Min, p.Max));
    }
  }
  TAlgorithmChoice parsed = ParseAlgorithm(choice);
  // One value alone would leave the other undetermined, and TPinnedMoves holds a single setting of
  // both.
  if (variation.has_value() != mutate.has_value()) {
    throw std::invalid_argument(Quoted(std::string(item)) +
                                ": give both variation and mutate, or neither");
  }
  if (!variation) return {std::move(parsed), std::nullopt};
  if (!parsed.Kind().Moves) {
    throw std::invalid_argument(Quoted(std::string(item)) + ": " + parsed.Name +
                                " does not move squares by V and M");
  }
  return {std::move(parsed), TPinnedMoves{*variation, *mutate}};
}

}  // namespace

// Everything is built in a separate experiment and moved over at the end, so e is unchanged when
// an item throws. ReferenceAlgorithm is not touched: as an index into the old list, it must be set
// again by the caller if the order changes.
void SetAlgorithms(TExperiment& e, std::string_view list) {
  TExperiment parsed;
  parsed.Algorithms.clear();
  bool anyPinned = false;
  for (const std::string& item : Split(std::string(list), ',')) {
    auto [choice, pinned] = ParseItem(item);
    anyPinned = anyPinned || pinned.has_value();
    parsed.Algorithms.push_back(std::move(choice));
    // Added for unpinned items too, to keep both lists parallel. It must happen before the
    // comparison below, whose texts include the pinned values.
    parsed.Pinned.push_back(pinned);
    for (std::size_t earlier = 0; earlier + 1 < parsed.Algorithms.size(); ++earlier) {
      if (parsed.AlgorithmText(earlier) == parsed.AlgorithmText(parsed.Algorithms.size() - 1)) {
        throw std::invalid_argument(Quoted(item) + " is listed twice");
      }
    }
  }
  // An empty list is the one form for no pinned algorithm, rather than a list of empty entries.
  if (!anyPinned) parsed.Pinned.clear();
  e.Algorithms = std::move(parsed.Algorithms);
  e.Pinned = std::move(parsed.Pinned);
}

// Parses the item and compares canonical texts, so "ea:mutate=2:variation=1" finds
// "ea:variation=1:mutate=2". A malformed item throws, while a well-formed one that the experiment
// lacks gives nothing.
std::optional<std::size_t> FindAlgorithm(const TExperiment& e, std::string_view item) {
  TExperiment one;
  SetAlgorithms(one, item);
  const std::string text = one.AlgorithmText(0);
  for (std::size_t a = 0; a < e.Algorithms.size(); ++a) {
    if (e.AlgorithmText(a) == text) return a;
  }
  return std::nullopt;
}

// The versions must be equal as text; no order or compatibility between them is considered.
void RequireVersion(const std::string& theirs, const std::string& ours) {
  if (theirs != ours) {
    throw std::invalid_argument("another version (" + Shown(theirs) + ", this is " + ours + ")");
  }
}

}  // namespace rechtecke
