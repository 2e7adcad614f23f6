#include "experiment/experiment.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "toolkit/integers.h"
#include "toolkit/quoting.h"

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

TSetting TExperiment::SettingAt(std::size_t index) const {
  TSetting s;
  s.Mutate = Mutates[index % Mutates.size()];
  index /= Mutates.size();
  s.Variation = Variations[index % Variations.size()];
  index /= Variations.size();
  s.Size = Sizes[index % Sizes.size()];
  s.Numbers = Numbers[index / Sizes.size()];
  return s;
}

std::size_t TExperiment::ReferenceIndex(std::size_t problem) const {
  const auto at = [](const std::vector<std::int32_t>& list, std::int32_t value) {
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), value) - list.begin());
  };
  return problem * SettingsPerProblem() +
         at(Variations, ReferenceVariation.value_or(Variations.front())) * Mutates.size() +
         at(Mutates, ReferenceMutate.value_or(Mutates.front()));
}

std::int64_t TExperiment::RunCount() const {
  return static_cast<std::int64_t>(SettingCount()) * Repeat;
}

std::int64_t TExperiment::ShardRunCount() const {
  const std::int64_t all = RunCount();
  return all > Shard.Index ? (all - 1 - Shard.Index) / Shard.Count + 1 : 0;
}

std::string TExperiment::Json(const std::string& version) const {
  return "{\n"
         "  \"program\": \"rechtecke-experiment\",\n"
         "  \"version\": \"" +
         version +
         "\",\n"
         "  \"numbers\": " +
         JsonList(Numbers) +
         ",\n"
         "  \"size\": " +
         JsonList(Sizes) +
         ",\n"
         "  \"variation\": " +
         JsonList(Variations) +
         ",\n"
         "  \"mutate\": " +
         JsonList(Mutates) +
         ",\n"
         "  \"width\": " +
         std::to_string(Width) +
         ",\n"
         "  \"height\": " +
         std::to_string(Height) +
         ",\n"
         "  \"repeat\": " +
         std::to_string(Repeat) +
         ",\n"
         "  \"seed\": " +
         std::to_string(Seed) +
         ",\n"
         "  \"max_generations\": " +
         std::to_string(MaxGenerations) +
         ",\n"
         "  \"compare\": \"" +
         (Compare == TCompare::kAll ? "all" : "reference") + "\",\n" +
         // Only where it is not the default, so that older folders read the
         // same.
         (Holm == THolm::kExperiment ? "  \"holm\": \"experiment\",\n" : "") +
         "  \"reference\": {\"variation\": " +
         std::to_string(ReferenceVariation.value_or(Variations.front())) +
         ", \"mutate\": " + std::to_string(ReferenceMutate.value_or(Mutates.front())) + "},\n" +
         kShardKey + std::to_string(Shard.Index) + "/" + std::to_string(Shard.Count) +
         "\"\n"
         "}\n";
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
    e.MaxGenerations = integer("max_generations");
    const std::string compare = value("compare");
    if (compare != "\"reference\"" && compare != "\"all\"") throw foreign();
    e.Compare = compare == "\"all\"" ? TCompare::kAll : TCompare::kReference;
    if (json.find("\n  \"holm\": ") != std::string::npos) {
      if (value("holm") != "\"experiment\"") throw foreign();
      e.Holm = THolm::kExperiment;
    }
    // {"variation": V, "mutate": M}
    const std::string reference = value("reference");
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
  if (e.ReferenceVariation) among("variation", "--variation", *e.ReferenceVariation, e.Variations);
  if (e.ReferenceMutate) among("mutate", "--mutate", *e.ReferenceMutate, e.Mutates);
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
  if (e.Shard.Count < 1 || e.Shard.Index >= e.Shard.Count) {
    throw std::invalid_argument(name("shard", "--shard") + ": " + std::to_string(e.Shard.Index) +
                                "/" + std::to_string(e.Shard.Count) + " is not I/N with I < N");
  }
}

void RequireVersion(const std::string& theirs, const std::string& ours) {
  if (theirs != ours) {
    throw std::invalid_argument("another version (" + Shown(theirs) + ", this is " + ours + ")");
  }
}

}  // namespace rechtecke
