#pragma once

// experiment.json, the file in which a folder names its experiment: an
// object of one key a line, two spaces in, in the order of kExperimentKeys,
// each value as JSON writes it, the shard last. Its writer
// (TExperiment::Json), its reader (ParseExperimentJson), the journal's
// checksum of it and merge's account of how two shards differ all take the
// keys from here, as the CSV files take their columns from folder_format.h.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace rechtecke::experiment_json {

inline constexpr const char* kProgram = "program";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kNumbers = "numbers";
inline constexpr const char* kSize = "size";
inline constexpr const char* kVariation = "variation";
inline constexpr const char* kMutate = "mutate";
inline constexpr const char* kAlgorithms = "algorithms";  // only where not the window's alone
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";
inline constexpr const char* kRepeat = "repeat";
inline constexpr const char* kSeed = "seed";
inline constexpr const char* kMaxGenerations = "max_generations";  // or kMaxEvaluations
inline constexpr const char* kMaxEvaluations = "max_evaluations";
inline constexpr const char* kTarget = "target";  // only where not 100
inline constexpr const char* kCompare = "compare";
inline constexpr const char* kHolm = "holm";  // only where over the whole experiment
inline constexpr const char* kReference = "reference";
inline constexpr const char* kShard = "shard";
// The reference's own keys, inside its {}.
inline constexpr const char* kReferenceAlgorithm = "algorithm";

// Every key in the order the file has them; a file holds a subset (the
// comments above say which keys may be missing).
inline constexpr std::array kExperimentKeys = {
    kProgram,        kVersion, kNumbers, kSize,   kVariation, kMutate,
    kAlgorithms,     kWidth,   kHeight,  kRepeat, kSeed,      kMaxGenerations,
    kMaxEvaluations, kTarget,  kCompare, kHolm,   kReference, kShard};

// The program that writes experiment.json, the value of kProgram.
inline constexpr const char* kProgramName = "rechtecke-experiment";

// `text` as a JSON string: quoted, as the file's values are (they hold no
// character that JSON would escape).
inline std::string Quoted(std::string_view text) {
  std::string q = "\"";
  q += text;
  q += '"';
  return q;
}

// The line of `key` with `value`: ",\n" ended, the last line of the object
// "\n" ended.
inline std::string Line(std::string_view key, std::string_view value, bool last = false) {
  std::string line = "  ";
  line += Quoted(key);
  line += ": ";
  line += value;
  line += last ? "\n" : ",\n";
  return line;
}

// Where the line of `key` starts in `json`, or npos.
inline std::size_t LineOf(const std::string& json, std::string_view key) {
  const std::string marker = "\n  " + Quoted(key) + ": ";
  const std::size_t at = json.find(marker);
  return at == std::string::npos ? at : at + 1;
}

// The value of `key`'s line in `json` as it stands there (a string with
// its quotes), or nothing where `json` has no such line.
inline std::optional<std::string> Value(const std::string& json, std::string_view key) {
  const std::size_t at = LineOf(json, key);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t begin = at + 2 + Quoted(key).size() + 2;
  const std::size_t end = json.find('\n', begin);
  std::string text = json.substr(begin, end == std::string::npos ? end : end - begin);
  if (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

}  // namespace rechtecke::experiment_json
