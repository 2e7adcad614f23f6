#include "experiment/experiment.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "toolkit/integers.h"
#include "toolkit/quoting.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace {

std::string JsonList(const std::vector<std::int32_t>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(values[i]);
  }
  return text + "]";
}

constexpr const char* kShardKey = "  \"shard\": \"";

}  // namespace

TShard ParseShard(const std::string& text) {
  const auto slash = text.find('/');
  if (slash != std::string::npos) {
    const auto index = ParseInteger<std::uint32_t>(text.substr(0, slash));
    const auto count = ParseInteger<std::uint32_t>(text.substr(slash + 1));
    if (index && count && *index < *count) return TShard{*index, *count};
    if (HasLeadingZero(text.substr(0, slash)) || HasLeadingZero(text.substr(slash + 1))) {
      throw std::invalid_argument("expected I/N with 0 <= I < N, got " + Quoted(text) +
                                  ": numbers are written without leading zeros");
    }
  }
  throw std::invalid_argument("expected I/N with 0 <= I < N, got " + Quoted(text));
}

std::vector<TSetting> TExperiment::Settings() const {
  std::vector<TSetting> settings;
  settings.reserve(SettingCount());
  for (std::size_t i = 0; i < SettingCount(); ++i) settings.push_back(SettingAt(i));
  return settings;
}

std::size_t TExperiment::SettingsOf(std::size_t algorithm) const {
  return Moves(algorithm) && !PinnedMoves(algorithm) ? Variations.size() * Mutates.size() : 1;
}

std::size_t TExperiment::SettingsPerProblem() const {
  std::size_t count = 0;
  for (std::size_t a = 0; a < Algorithms.size(); ++a) count += SettingsOf(a);
  return count;
}

std::string TExperiment::AlgorithmText(std::size_t algorithm) const {
  const std::optional<TPinnedMoves> pinned = PinnedMoves(algorithm);
  return Algorithms[algorithm].Text() + (pinned
                                             ? ":variation=" + std::to_string(pinned->Variation) +
                                                   ":mutate=" + std::to_string(pinned->Mutate)
                                             : "");
}

TSetting TExperiment::SettingAt(std::size_t index) const {
  const std::size_t per = SettingsPerProblem();
  const std::size_t problem = index / per;
  std::size_t within = index % per;
  TSetting s;
  s.Size = Sizes[problem % Sizes.size()];
  s.Numbers = Numbers[problem / Sizes.size()];
  for (s.Algorithm = 0;; ++s.Algorithm) {
    const std::size_t count = SettingsOf(s.Algorithm);
    if (within < count) break;
    within -= count;
  }
  if (const std::optional<TPinnedMoves> pinned = PinnedMoves(s.Algorithm)) {
    s.Variation = pinned->Variation;
    s.Mutate = pinned->Mutate;
  } else if (Moves(s.Algorithm)) {
    s.Mutate = Mutates[within % Mutates.size()];
    s.Variation = Variations[within / Mutates.size()];
  } else {
    s.Variation = ReferenceVariation.value_or(Variations.front());
    s.Mutate = ReferenceMutate.value_or(Mutates.front());
  }
  return s;
}

std::size_t TExperiment::ReferenceIndex(std::size_t problem) const {
  const auto at = [](const std::vector<std::int32_t>& list, std::int32_t value) {
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), value) - list.begin());
  };
  const std::size_t algorithm = ReferenceAlgorithm.value_or(0);
  std::size_t index = problem * SettingsPerProblem();
  for (std::size_t a = 0; a < algorithm; ++a) index += SettingsOf(a);
  if (SettingsOf(algorithm) == 1) return index;
  return index + at(Variations, ReferenceVariation.value_or(Variations.front())) * Mutates.size() +
         at(Mutates, ReferenceMutate.value_or(Mutates.front()));
}

std::int32_t TExperiment::StepCost(const TSetting& setting) const {
  return InEvaluations() && Algorithms[setting.Algorithm].Name == "ea" ? kPopulationSize : 1;
}

std::int32_t TExperiment::SpentBudget(const TSetting& setting) const {
  const std::int32_t step = StepCost(setting);
  return Budget() / step * step;
}

std::int64_t TExperiment::RunCount() const {
  return static_cast<std::int64_t>(SettingCount()) * Repeat;
}

std::int64_t TExperiment::ShardRunCount() const {
  const std::int64_t all = RunCount();
  return all > Shard.Index ? (all - 1 - Shard.Index) / Shard.Count + 1 : 0;
}

std::string TExperiment::Json(const std::string& version) const {
  // The keys that 1.7.1 did not know stand only where they are not the
  // default, so that an experiment of the window's search alone reads the
  // same as it did.
  std::string json = "{\n";
  const auto line = [&json](const char* key, const std::string& value) {
    json += "  \"" + std::string(key) + "\": " + value + ",\n";
  };
  const auto quoted = [](const std::string& text) {
    std::string q = "\"";
    q += text;
    q += '"';
    return q;
  };
  line("program", quoted("rechtecke-experiment"));
  line("version", quoted(version));
  line("numbers", JsonList(Numbers));
  line("size", JsonList(Sizes));
  line("variation", JsonList(Variations));
  line("mutate", JsonList(Mutates));
  if (!EaAlone()) {
    std::string names = "[";
    for (std::size_t a = 0; a < Algorithms.size(); ++a) {
      names += (names.size() > 1 ? ", " : "") + quoted(AlgorithmText(a));
    }
    line("algorithms", names + "]");
  }
  line("width", std::to_string(Width));
  line("height", std::to_string(Height));
  line("repeat", std::to_string(Repeat));
  line("seed", std::to_string(Seed));
  if (MaxEvaluations) {
    line("max_evaluations", std::to_string(*MaxEvaluations));
  } else {
    line("max_generations", std::to_string(MaxGenerations));
  }
  if (Target != DoneThreshold) line("target", std::to_string(Target));
  line("compare", quoted(Compare == TCompare::kAll ? "all" : "reference"));
  if (Holm == THolm::kExperiment) line("holm", quoted("experiment"));
  const std::size_t reference = ReferenceAlgorithm.value_or(0);
  const std::string algorithm =
      EaAlone() ? "" : "\"algorithm\": " + quoted(AlgorithmText(reference)) + ", ";
  // A pinned reference's own V and M, unless other values were given (and
  // are refused by CheckExperiment).
  const std::optional<TPinnedMoves> pinned =
      reference < Algorithms.size() ? PinnedMoves(reference) : std::nullopt;
  const std::int32_t variation = pinned ? pinned->Variation : Variations.front();
  const std::int32_t mutate = pinned ? pinned->Mutate : Mutates.front();
  line("reference", "{" + algorithm +
                        "\"variation\": " + std::to_string(ReferenceVariation.value_or(variation)) +
                        ", \"mutate\": " + std::to_string(ReferenceMutate.value_or(mutate)) + "}");
  return json + kShardKey + std::to_string(Shard.Index) + "/" + std::to_string(Shard.Count) +
         "\"\n}\n";
}

TShard ShardOfJson(const std::string& json) {
  const auto at = json.find(kShardKey);
  if (at == std::string::npos) throw std::invalid_argument("no shard in experiment.json");
  const auto begin = at + std::char_traits<char>::length(kShardKey);
  const auto end = json.find('"', begin);
  if (end == std::string::npos) throw std::invalid_argument("no shard in experiment.json");
  return ParseShard(json.substr(begin, end - begin));
}

std::string JsonWithoutShard(const std::string& json) {
  const auto at = json.find(kShardKey);
  if (at == std::string::npos) return json;
  const auto end = json.find('\n', at);
  return json.substr(0, at) + (end == std::string::npos ? "" : json.substr(end + 1));
}

TExperiment ParseExperimentJson(const std::string& json, std::string* version) {
  const auto value = [&json](const std::string& key) {
    const std::string marker = "  \"" + key + "\": ";
    const auto at = json.find(marker);
    if (at == std::string::npos) throw std::invalid_argument("no \"" + key + "\"");
    const auto begin = at + marker.size();
    auto end = json.find('\n', begin);
    std::string text = json.substr(begin, end - begin);
    if (!text.empty() && text.back() == ',') text.pop_back();
    return text;
  };
  const auto foreign = [] { return std::invalid_argument("not an experiment of this program"); };
  const auto number = [&]<typename Int>(const std::string& text, Int) {
    const std::optional<Int> parsed = ParseInteger<Int>(text);
    if (!parsed) throw foreign();
    return *parsed;
  };
  const auto integer = [&](const std::string& key) { return number(value(key), std::int32_t{}); };
  const auto list = [&](const std::string& key) {
    const std::string text = value(key);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
      throw std::invalid_argument("\"" + key + "\" is not a list");
    }
    std::vector<std::int32_t> values;
    const std::string_view items = std::string_view(text).substr(1, text.size() - 2);
    for (std::size_t begin = 0; begin < items.size();) {
      const std::size_t end = std::min(items.find(", ", begin), items.size());
      values.push_back(number(std::string(items.substr(begin, end - begin)), std::int32_t{}));
      begin = end + 2;
    }
    return values;
  };
  std::string v = value("version");
  if (v.size() < 2) throw std::invalid_argument("no version");
  *version = v.substr(1, v.size() - 2);
  TExperiment e;
  try {
    e.Numbers = list("numbers");
    e.Sizes = list("size");
    e.Variations = list("variation");
    e.Mutates = list("mutate");
    e.Width = integer("width");
    e.Height = integer("height");
    e.Repeat = integer("repeat");
    e.Seed = number(value("seed"), std::uint32_t{});
    const auto has = [&json](const char* key) {
      return json.find("\n  \"" + std::string(key) + "\": ") != std::string::npos;
    };
    if (has("algorithms")) {
      const std::string text = value("algorithms");
      if (text.size() < 4 || text.front() != '[' || text.back() != ']') throw foreign();
      std::string names;
      for (const std::string& item : Split(text.substr(1, text.size() - 2), ',')) {
        const std::string name = item.starts_with(' ') ? item.substr(1) : item;
        if (name.size() < 2 || name.front() != '"' || name.back() != '"') throw foreign();
        if (!names.empty()) names += ',';
        names += name.substr(1, name.size() - 2);
      }
      SetAlgorithms(e, names);
    }
    if (has("max_evaluations")) {
      e.MaxEvaluations = integer("max_evaluations");
    } else {
      e.MaxGenerations = integer("max_generations");
    }
    if (has("target")) e.Target = integer("target");
    const std::string compare = value("compare");
    if (compare != "\"reference\"" && compare != "\"all\"") throw foreign();
    e.Compare = compare == "\"all\"" ? TCompare::kAll : TCompare::kReference;
    if (has("holm")) {
      if (value("holm") != "\"experiment\"") throw foreign();
      e.Holm = THolm::kExperiment;
    }
    // {"variation": V, "mutate": M}, after "algorithm": "NAME", where the
    // experiment names its algorithms
    std::string reference = value("reference");
    const std::string algorithmKey = "{\"algorithm\": \"";
    if (reference.starts_with(algorithmKey)) {
      const auto end = reference.find("\", ", algorithmKey.size());
      if (end == std::string::npos) throw foreign();
      e.ReferenceAlgorithm =
          FindAlgorithm(e, reference.substr(algorithmKey.size(), end - algorithmKey.size()));
      if (!e.ReferenceAlgorithm) throw foreign();
      reference.erase(1, end + 3 - 1);  // "{" and what follows the algorithm
    }
    const std::string variationKey = "{\"variation\": ", mutateKey = ", \"mutate\": ";
    const auto comma = reference.find(mutateKey);
    if (!reference.starts_with(variationKey) || comma == std::string::npos ||
        !reference.ends_with('}')) {
      throw foreign();
    }
    e.ReferenceVariation =
        number(reference.substr(variationKey.size(), comma - variationKey.size()), std::int32_t{});
    const auto mutateAt = comma + mutateKey.size();
    e.ReferenceMutate =
        number(reference.substr(mutateAt, reference.size() - 1 - mutateAt), std::int32_t{});
  } catch (const std::invalid_argument&) {
    throw foreign();
  }
  e.Shard = ShardOfJson(json);
  CheckExperiment(e);
  // Only the program's own canonical text is accepted.
  if (e.Json(*version) != json) throw foreign();
  return e;
}

namespace {

// The algorithms' part of CheckExperiment.
template <typename Name, typename Range>
void CheckAlgorithms(const TExperiment& e, const Name& name, const Range& range) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  if (e.Algorithms.empty())
    throw std::invalid_argument(name("algorithms", "--algorithm") + " is empty");
  if (!e.Pinned.empty() && e.Pinned.size() != e.Algorithms.size()) {
    throw std::invalid_argument(name("algorithms", "--algorithm") + ": pinned moves do not match");
  }
  bool moves = false, ea = false;
  for (std::size_t a = 0; a < e.Algorithms.size(); ++a) {
    e.Algorithms[a].Kind();  // a name this program knows
    for (std::size_t earlier = 0; earlier < a; ++earlier) {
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
    range("max_evaluations", "--max-evaluations", *e.MaxEvaluations, ea ? kPopulationSize : 1,
          kMost, ea ? " (a generation of ea is 10 evaluations)" : "");
  }
  range("target", "--target", e.Target, 0, kMost);
  if (e.ReferenceAlgorithm && *e.ReferenceAlgorithm >= e.Algorithms.size()) {
    throw std::invalid_argument(name("reference", "--reference") + ": no such algorithm");
  }
}

}  // namespace

void CheckExperiment(const TExperiment& e, TLimitNames names) {
  // A limit's name: the field of experiment.json, or the option.
  const auto name = [names](const char* field, const char* option) {
    return names == TLimitNames::kJson ? '"' + std::string(field) + '"' : std::string(option);
  };
  const auto range = [&name](const char* field, const char* option, std::int64_t value,
                             std::int64_t lo, std::int64_t hi, const std::string& why = {}) {
    if (value < lo || value > hi) {
      throw std::invalid_argument(name(field, option) + ": " + std::to_string(value) +
                                  " is not from " + std::to_string(lo) + " to " +
                                  std::to_string(hi) + why);
    }
  };
  const std::pair<const char*, const std::vector<std::int32_t>*> lists[] = {
      {"numbers", &e.Numbers},
      {"size", &e.Sizes},
      {"variation", &e.Variations},
      {"mutate", &e.Mutates}};
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    const auto& [field, values] = lists[i];
    const TParameter& p = *kParameters[i].Parameter;
    if (values->empty()) throw std::invalid_argument(name(field, p.Option) + " is empty");
    for (auto v = values->begin(); v != values->end(); ++v) {
      range(field, p.Option, *v, p.Min, p.Max);
      if (std::find(values->begin(), v, *v) != v) {
        throw std::invalid_argument(name(field, p.Option) + ": " + std::to_string(*v) +
                                    " appears twice");
      }
    }
  }
  // The reference is one of the settings: its values among the lists.
  const auto among = [&name](const char* field, const char* option, std::int32_t value,
                             const std::vector<std::int32_t>& list) {
    if (std::find(list.begin(), list.end(), value) != list.end()) return;
    std::string message = name("reference", "--reference") + ": " + field + ' ' +
                          std::to_string(value) + " is not among " + name(field, option) + " (";
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) message += ',';
      message += std::to_string(list[i]);
    }
    throw std::invalid_argument(message + ')');
  };
  // A pinned reference runs its own V and M; any given are those.
  const std::optional<TPinnedMoves> pinned =
      e.ReferenceAlgorithm && *e.ReferenceAlgorithm < e.Algorithms.size()
          ? e.PinnedMoves(*e.ReferenceAlgorithm)
          : e.PinnedMoves(0);
  if (pinned) {
    if (e.ReferenceVariation.value_or(pinned->Variation) != pinned->Variation ||
        e.ReferenceMutate.value_or(pinned->Mutate) != pinned->Mutate) {
      throw std::invalid_argument(name("reference", "--reference") +
                                  ": the reference's algorithm runs with variation " +
                                  std::to_string(pinned->Variation) + " and mutate " +
                                  std::to_string(pinned->Mutate) + " alone");
    }
  } else {
    if (e.ReferenceVariation)
      among("variation", "--variation", *e.ReferenceVariation, e.Variations);
    if (e.ReferenceMutate) among("mutate", "--mutate", *e.ReferenceMutate, e.Mutates);
  }
  if (e.Compare == TCompare::kAll && e.SettingsPerProblem() > kMaxPairwiseSettings) {
    throw std::invalid_argument(name("compare", "--compare all") + ": all pairs of " +
                                std::to_string(e.SettingsPerProblem()) +
                                " settings a problem, at most " +
                                std::to_string(kMaxPairwiseSettings) + " are compared pairwise");
  }
  range("width", "--width", e.Width, 1, kMaxPictureSide);
  range("height", "--height", e.Height, 1, kMaxPictureSide);
  const std::int64_t largest = 2 * std::int64_t{*std::max_element(e.Sizes.begin(), e.Sizes.end())};
  const std::string wider = " (wider than twice the largest " + name("size", "--size") + ")";
  range("width", "--width", e.Width, largest + 1, kMaxPictureSide, wider);
  range("height", "--height", e.Height, largest + 1, kMaxPictureSide, wider);
  range("repeat", "--repeat", e.Repeat, 1, kMaxRepeat);
  if (e.RunCount() > kMaxRuns) {
    throw std::invalid_argument(name("repeat", "--repeat") + ": the experiment would make " +
                                std::to_string(e.RunCount()) + " runs, at most " +
                                std::to_string(kMaxRuns) + " are allowed");
  }
  range("max_generations", "--max-generations", e.MaxGenerations, 1,
        std::numeric_limits<std::int32_t>::max());
  CheckAlgorithms(e, name, range);
  if (e.Shard.Count < 1 || e.Shard.Index >= e.Shard.Count) {
    throw std::invalid_argument(name("shard", "--shard") + ": " + std::to_string(e.Shard.Index) +
                                "/" + std::to_string(e.Shard.Count) + " is not I/N with I < N");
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

void SetAlgorithms(TExperiment& e, std::string_view list) {
  TExperiment parsed;
  parsed.Algorithms.clear();
  bool anyPinned = false;
  for (const std::string& item : Split(std::string(list), ',')) {
    auto [choice, pinned] = ParseItem(item);
    anyPinned = anyPinned || pinned.has_value();
    parsed.Algorithms.push_back(std::move(choice));
    parsed.Pinned.push_back(pinned);
    for (std::size_t earlier = 0; earlier + 1 < parsed.Algorithms.size(); ++earlier) {
      if (parsed.AlgorithmText(earlier) == parsed.AlgorithmText(parsed.Algorithms.size() - 1)) {
        throw std::invalid_argument(Quoted(item) + " is listed twice");
      }
    }
  }
  if (!anyPinned) parsed.Pinned.clear();
  e.Algorithms = std::move(parsed.Algorithms);
  e.Pinned = std::move(parsed.Pinned);
}

std::optional<std::size_t> FindAlgorithm(const TExperiment& e, std::string_view item) {
  TExperiment one;
  SetAlgorithms(one, item);
  const std::string text = one.AlgorithmText(0);
  for (std::size_t a = 0; a < e.Algorithms.size(); ++a) {
    if (e.AlgorithmText(a) == text) return a;
  }
  return std::nullopt;
}

void RequireVersion(const std::string& theirs, const std::string& ours) {
  if (theirs != ours) {
    throw std::invalid_argument("another version (" + Shown(theirs) + ", this is " + ours + ")");
  }
}

}  // namespace rechtecke
