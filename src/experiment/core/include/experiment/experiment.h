#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "algorithms/algorithm.h"
#include "engine/parameters.h"
#include "engine/search.h"

namespace rechtecke {

// A folder or a set of shards that does not fit what was asked: thrown by the
// folder policy, a run and a merge. Nothing has been written when it is
// thrown.
struct TExperimentRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One setting: the four parameters and the algorithm that runs them, by
// its place in the experiment's list (0, the window's search, in an
// experiment of it alone).
struct TSetting : TParameters {
  std::size_t Algorithm = 0;
};

// The V and M that a moving algorithm of an experiment runs with alone,
// instead of every pair of the lists: "ea:variation=3:mutate=2" on the
// command line and in experiment.json, what a tuning confirms.
struct TPinnedMoves {
  std::int32_t Variation = kVariation.Start;
  std::int32_t Mutate = kMutate.Start;
  friend bool operator==(const TPinnedMoves&, const TPinnedMoves&) = default;
};

// Which share of the runs one process makes: the runs whose number minus 1
// leaves remainder Index when divided by Count.
struct TShard {
  std::uint32_t Index = 0;
  std::uint32_t Count = 1;
  friend bool operator==(const TShard&, const TShard&) = default;
};

// Parses "I/N" with 0 <= I < N; throws std::invalid_argument.
TShard ParseShard(const std::string& text);

// How many shards a setting's `repeat` runs are cut into on a machine of
// `processors`, one a processor: as many as there are processors, at most
// one a run, one at least (the page's repetitions over its workers).
std::uint32_t ShardsFor(std::int32_t processors, std::int32_t repeat);

// How the settings of a problem are compared: each with the reference, or
// every pair.
enum class TCompare { kReference, kAll };

// The family over which Holm's adjustment holds the chance of any false
// alarm at 5 %: the comparisons of each problem, or all of the experiment.
enum class THolm { kProblem, kExperiment };

// The most settings of a problem that --compare all compares pairwise.
inline constexpr std::size_t kMaxPairwiseSettings = 30;

// Everything that defines an experiment. Every setting runs Repeat
// repetitions. Runs are numbered from 1:
// run = setting_index * Repeat + repetition + 1.
//
// A problem is what the search is given: the picture with numbers and size,
// numbers outermost. Its settings are the algorithms in their order, each
// that moves squares by V and M with every pair of variation and mutate
// (mutate innermost), or once with the V and M pinned to it, each other one
// once (with the reference's V and M, which it ignores). They form a block of consecutive settings;
// problem p holds the settings p * SettingsPerProblem() onwards. Results are compared only within a
// problem, each setting with the problem's reference (fixed before any run: the setting of
// ReferenceAlgorithm with ReferenceVariation and ReferenceMutate), or every pair.
//
// Costs are counted in generations in an experiment of the window's search
// alone, and in evaluations (one layout scored; ten a generation of the
// window's search) when MaxEvaluations is given, which it must be when any
// other algorithm runs. Every run's and history's figure is then a count of
// evaluations.
// The repetitions that the page offers of one setting: enough for its
// figures to mean something, few enough for a browser.
inline constexpr std::int32_t kPageRepeatMin = 10;
inline constexpr std::int32_t kPageRepeatMax = 1000;

struct TExperiment {
  std::vector<std::int32_t> Numbers{kNumbers.Start};
  std::vector<std::int32_t> Sizes{kSize.Start};
  std::vector<std::int32_t> Variations{kVariation.Start};
  std::vector<std::int32_t> Mutates{kMutate.Start};
  std::vector<TAlgorithmChoice> Algorithms{TAlgorithmChoice{}};
  // Empty, or one for each of Algorithms: the V and M it runs with alone.
  std::vector<std::optional<TPinnedMoves>> Pinned;
  std::int32_t Width = kPictureWidth;
  std::int32_t Height = kPictureHeight;
  std::int32_t Repeat = 10;
  std::uint32_t Seed = 0;
  std::int32_t MaxGenerations = kDefaultMaxGenerations;
  std::optional<std::int32_t> MaxEvaluations;
  // A run has succeeded, and stops, at a best total of Target or less.
  std::int32_t Target = DoneThreshold;
  TShard Shard;
  // The reference's values; none: the first of the list.
  std::optional<std::int32_t> ReferenceVariation, ReferenceMutate;
  std::optional<std::size_t> ReferenceAlgorithm;
  TCompare Compare = TCompare::kReference;
  THolm Holm = THolm::kProblem;

  std::vector<TSetting> Settings() const;
  std::size_t SettingCount() const { return ProblemCount() * SettingsPerProblem(); }
  // Settings()[index], without making the list.
  TSetting SettingAt(std::size_t index) const;
  std::size_t SettingsPerProblem() const;
  // Whether the algorithm at this place of the list moves squares by V
  // and M, and so has a setting for each pair of them.
  bool Moves(std::size_t algorithm) const { return Algorithms[algorithm].Kind().Moves; }
  std::optional<TPinnedMoves> PinnedMoves(std::size_t algorithm) const {
    return algorithm < Pinned.size() ? Pinned[algorithm] : std::nullopt;
  }
  // How many settings of a problem the algorithm at this place has.
  std::size_t SettingsOf(std::size_t algorithm) const;
  // The algorithm as --algorithm and experiment.json name it: its choice's
  // text, then ":variation=V:mutate=M" where it is pinned.
  std::string AlgorithmText(std::size_t algorithm) const;
  // The window's search alone, whose files name no algorithm.
  bool EaAlone() const {
    return Algorithms.size() == 1 && Algorithms.front().Name == "ea" && !PinnedMoves(0);
  }
  bool InEvaluations() const { return MaxEvaluations.has_value(); }
  // The budget of every run, in the experiment's unit of cost.
  std::int32_t Budget() const { return MaxEvaluations.value_or(MaxGenerations); }
  // What one step of the setting's algorithm costs: a generation of the
  // window's search is 10 evaluations; everything else is counted one by one.
  std::int32_t StepCost(const TSetting& setting) const;
  // What an unsuccessful run of the setting spends: the budget, the window's
  // search's rounded down to whole generations.
  std::int32_t SpentBudget(const TSetting& setting) const;
  bool Reached(std::int32_t bestTotal) const { return bestTotal <= Target; }
  std::size_t ProblemCount() const { return Numbers.size() * Sizes.size(); }
  // The index of the problem's reference setting.
  std::size_t ReferenceIndex(std::size_t problem) const;
  std::int64_t RunCount() const;
  // The setting index and repetition of a run number.
  std::int64_t SettingIndex(std::int64_t run) const { return (run - 1) / Repeat; }
  std::int32_t Repetition(std::int64_t run) const {
    return static_cast<std::int32_t>((run - 1) % Repeat);
  }
  // Repetition r of every setting starts from (Seed + r * 2654435769) mod 2^32,
  // so every setting sees the same start states.
  std::uint32_t StartState(std::int32_t repetition) const {
    return Seed + static_cast<std::uint32_t>(repetition) * 2654435769u;
  }
  bool InShard(std::int64_t run) const {
    return static_cast<std::uint64_t>(run - 1) % Shard.Count == Shard.Index;
  }
  // How many runs this shard makes, and where one of its runs stands among
  // them (from 0).
  std::int64_t ShardRunCount() const;
  std::int64_t ShardPosition(std::int64_t run) const {
    return (run - 1 - static_cast<std::int64_t>(Shard.Index)) / Shard.Count;
  }
  // The run at a place of this shard: the inverse of ShardPosition.
  std::int64_t ShardRun(std::int64_t position) const {
    return static_cast<std::int64_t>(Shard.Index) + 1 + position * Shard.Count;
  }

  // The canonical text of experiment.json. Two experiments are the same when
  // these texts are equal, and the same but for the shard when their
  // JsonWithoutShard texts are.
  std::string Json(const std::string& version) const;
};

// Reads the shard back out of a text that Json wrote; throws
// std::invalid_argument when it has none.
TShard ShardOfJson(const std::string& json);
// The text with its shard line left out.
std::string JsonWithoutShard(const std::string& json);

// Reads --algorithm's list into e.Algorithms and e.Pinned: ParseAlgorithm's
// items, each with ":variation=V:mutate=M" (both) where a moving algorithm
// runs with those alone. Throws std::invalid_argument naming the item, the
// values out of range, a pin on an algorithm that does not move, and an
// item listed twice.
void SetAlgorithms(TExperiment& e, std::string_view list);
// The place in e's list of one item as SetAlgorithms reads it; none when
// it is not listed. Throws std::invalid_argument for an item it refuses.
std::optional<std::size_t> FindAlgorithm(const TExperiment& e, std::string_view item);

// The most repetitions of a setting, and the most runs of an experiment.
inline constexpr std::int32_t kMaxRepeat = 100000;
inline constexpr std::int64_t kMaxRuns = 10'000'000;

// Holds an experiment to the limits of the command line: every list
// non-empty, without repeats, its values in the parameter's range; the
// reference's values among the lists; at most kMaxPairwiseSettings settings a
// problem when every pair is compared; the
// picture 1..kMaxPictureSide on each side and wider and higher than every
// square; Repeat 1..kMaxRepeat and at most kMaxRuns runs in all;
// MaxGenerations at least 1; a shard I/N with I < N. The one check of these
// limits, for experiment.json and the command line alike: throws
// std::invalid_argument naming the field of experiment.json, e.g.
// "\"repeat\": -5 is not from 1 to 100000", or the option, e.g. "--repeat:
// the experiment would make ... runs".
enum class TLimitNames { kJson, kOptions };
void CheckExperiment(const TExperiment& experiment, TLimitNames names = TLimitNames::kJson);

// Reads the text that TExperiment::Json wrote back; the version goes to
// *version. Throws std::invalid_argument for any other text, and for one
// that CheckExperiment refuses.
TExperiment ParseExperimentJson(const std::string& json, std::string* version);

// An experiment made by another version is refused: "another version
// (1.1.0, this is 1.3.0)". Throws std::invalid_argument.
void RequireVersion(const std::string& theirs, const std::string& ours);

}  // namespace rechtecke
