#pragma once

// The experiment folder's one schema, shared by its writers, its readers, the
// folder policy and the tests: the name of every file and, for the CSV
// files, their columns in their order. A file or a column is added here, and
// no other place names it by position.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/experiment.h"

namespace rechtecke {

// How an experiment's files name their settings and costs. An experiment of
// the window's search alone writes them as they always were. One of other
// algorithms adds a first column "algorithm", the setting's algorithm in the
// form the list gives it ("anneal:start=25:end=1:halving=10000"), and
// "other_algorithm" after it where a row names two settings; its variation
// and mutate cells are empty for an algorithm that ignores them. One that
// counts evaluations says "evaluation" in every column name that says
// "generation" (generations_median: evaluations_median).
struct TFileStyle {
  bool Algorithms = false;
  bool Evaluations = false;
};

inline TFileStyle FileStyle(const TExperiment& experiment) {
  return {!experiment.EaAlone(), experiment.InEvaluations()};
}

// A CSV file of the folder: its name, its header's columns, how many
// settings a row names (the algorithm columns that TFileStyle adds), and
// how many of the last columns only a file that names its algorithms has
// (files of the window's search alone keep the columns they always had).
template <std::size_t N>
struct TCsvFormat {
  const char* Name = "";
  std::array<const char*, N> Columns{};
  std::size_t Settings = 1;
  std::size_t AlgorithmTail = 0;

  // The columns that the style puts before Columns.
  std::size_t Lead(TFileStyle style) const { return style.Algorithms ? Settings : 0; }
  // How many of Columns the style writes.
  std::size_t Count(TFileStyle style) const { return style.Algorithms ? N : N - AlgorithmTail; }
  // The header line, with its '\n'.
  std::string Header(TFileStyle style = {}) const {
    std::string line = Lead(style) == 0   ? ""
                       : Lead(style) == 1 ? "algorithm"
                                          : "algorithm,other_algorithm";
    for (std::size_t i = 0; i < Count(style); ++i) {
      if (!line.empty()) line += ',';
      std::string name = Columns[i];
      if (const auto at = name.find("generation"); style.Evaluations && at != std::string::npos) {
        name.replace(at, 10, "evaluation");
      }
      line += name;
    }
    return line + '\n';
  }
  // The position of a column; a name that is not one fails to compile where
  // it is used in a constant expression.
  constexpr std::size_t Column(std::string_view name) const {
    for (std::size_t i = 0; i < N; ++i) {
      if (name == Columns[i]) return i;
    }
    throw "no such column";
  }
};

// A row of a CSV file, its cells set by column name and written in the
// format's order: the one way a writer makes a row. A name that is not a
// column of the format throws std::logic_error; a cell left unset is empty.
template <std::size_t N>
class TCsvRow {
 public:
  explicit TCsvRow(const TCsvFormat<N>& format, TFileStyle style = {})
      : format_(&format), lead_(format.Lead(style)), count_(format.Count(style)) {}

  TCsvRow& Set(std::string_view column, std::string_view text) {
    std::size_t i = 0;
    while (i < N && column != format_->Columns[i]) ++i;
    if (i == N) {
      throw std::logic_error(std::string(format_->Name) + " has no column " + std::string(column));
    }
    cells_[i].assign(text);
    return *this;
  }
  // The algorithm of the row's setting, or of its second setting (which = 1),
  // where the style names them.
  TCsvRow& SetAlgorithm(std::size_t which, std::string_view text) {
    if (which < lead_) algorithms_[which].assign(text);
    return *this;
  }
  // The row with its '\n'.
  std::string Text() const {
    std::string line;
    for (std::size_t i = 0; i < lead_; ++i) line += algorithms_[i] + ',';
    for (std::size_t i = 0; i < count_; ++i) {
      if (i > 0) line += ',';
      line += cells_[i];
    }
    return line + '\n';
  }

 private:
  const TCsvFormat<N>* format_;
  std::size_t lead_;
  std::size_t count_;
  std::array<std::string, 2> algorithms_;
  std::array<std::string, N> cells_;
};

// One row per run, in run order.
inline constexpr TCsvFormat<11> kRunsFormat{
    "runs.csv",
    {"run", "numbers", "size", "variation", "mutate", "repetition", "seed", "generations",
     "best_total", "finished", "seconds"}};

// One row per setting. The ERT's interval names its method
// (kErtIntervalMethod), so that a reader knows what its bounds mean. A file
// that names its algorithms ends with what the problem allows
// (TProblemBounds): whether a layout without overlap exists (1 or 0) and
// the least total the areas allow.
inline constexpr const char* kErtIntervalMethod = "bootstrap-t-log";
inline constexpr TCsvFormat<25> kSummaryFormat{"summary.csv",
                                               {"numbers",
                                                "size",
                                                "variation",
                                                "mutate",
                                                "runs",
                                                "finished",
                                                "generations_median",
                                                "generations_q1",
                                                "generations_q3",
                                                "best_total_median",
                                                "best_total_min",
                                                "best_total_max",
                                                "seconds_median",
                                                "success_rate",
                                                "success_low",
                                                "success_high",
                                                "ert",
                                                "generations_all_median",
                                                "generations_all_low",
                                                "generations_all_high",
                                                "ert_low",
                                                "ert_high",
                                                "ert_interval",
                                                "overlap_free_possible",
                                                "total_lower_bound"},
                                               1,
                                               2};

// One row per comparison within a problem: a setting (its four values) with
// another of the same problem (its variation and mutate), the reference
// unless every pair is compared; then A12's interval, the ERT ratio of the
// setting to the other with its interval (empty when neither has a
// finished run), and the power to find an A12 of 0.42 (TComparison).
inline constexpr TCsvFormat<16> kComparisonFormat{
    "comparison.csv",
    {"numbers", "size", "variation", "mutate", "other_variation", "other_mutate", "p_value",
     "p_holm", "a12", "indistinguishable", "a12_low", "a12_high", "ert_ratio", "ert_ratio_low",
     "ert_ratio_high", "power_a12_042"},
    2};

// One row per target and setting with runs.
inline constexpr TCsvFormat<7> kTargetsFormat{
    "targets.csv", {"numbers", "size", "variation", "mutate", "target", "reached", "ert"}};

// One row per problem (the picture with numbers and size): a Kruskal-Wallis
// test over all its settings.
inline constexpr TCsvFormat<5> kOmnibusFormat{
    "omnibus.csv", {"numbers", "size", "settings", "h", "p_value"}, 0};

// With two or more problems: each search setting's mean rank of its ERT
// across the problems, and a Friedman test over the settings that every
// problem has: chi2 and p_value corrected for ties (scipy's), which the
// post-hoc test and its critical difference follow, and then the test as
// Demšar reports it, chi2_f without the correction and Iman and Davenport's
// f_f with its degrees of freedom df1, df2 and p_value_f.
inline constexpr TCsvFormat<4> kRankingFormat{"ranking.csv",
                                              {"variation", "mutate", "mean_rank", "problems"}};
inline constexpr TCsvFormat<10> kFriedmanFormat{
    "friedman.csv",
    {"settings", "problems", "chi2", "p_value", "critical_difference", "chi2_f", "f_f", "df1",
     "df2", "p_value_f"},
    0};

// After a Friedman test with p < 0.05 (of at most 30 settings): every pair
// of search settings, their mean ranks over the test's problems and
// Nemenyi's p-value; told apart when it is below 0.05. Only the header
// otherwise. friedman.csv's critical_difference is Nemenyi's at 5 %.
inline constexpr TCsvFormat<8> kPostHocFormat{
    "posthoc.csv",
    {"variation", "mutate", "other_variation", "other_mutate", "mean_rank", "other_mean_rank",
     "p_nemenyi", "told_apart"},
    2};

// Per setting with runs and per budget of 10, 100, 1,000, ... below the
// experiment's, and the experiment's: the best total after that many
// generations, over the runs.
inline constexpr TCsvFormat<9> kBudgetsFormat{
    "budgets.csv",
    {"numbers", "size", "variation", "mutate", "budget", "runs", "best_total_median",
     "best_total_q1", "best_total_q3"}};

// Per search setting: the area under its runtime distribution aggregated
// over the problems (TAreaUnderEcdf), with its bootstrap interval.
inline constexpr TCsvFormat<7> kAreaFormat{
    "auc.csv", {"variation", "mutate", "problems", "runs", "auc", "auc_low", "auc_high"}};

// Each run's improvements, in run order.
inline constexpr TCsvFormat<3> kHistoryFormat{
    "history.csv", {"run", "generation", "best_total"}, 0};

// The list of the result files with their CRC-32C, written after them.
inline constexpr TCsvFormat<2> kChecksumsFormat{"checksums.csv", {"file", "crc32c"}, 0};

// The arguments that define the experiment (TExperiment::Json).
inline constexpr const char* kExperimentFile = "experiment.json";
// Far above what the longest lists of experiment.json take (some 40 KiB):
// a longer file is not one, and is refused without being read whole.
inline constexpr std::size_t kMaxExperimentJson = std::size_t{1} << 20;
// Every finished run, appended as it ends (journal_format.h).
inline constexpr const char* kJournalFile = "journal.csv";
// The one writer's lock.
inline constexpr const char* kLockFile = ".lock";

// The result set, in the order it is written; then, with two or more
// problems, ranking.csv, friedman.csv and posthoc.csv, and last
// checksums.csv.
inline constexpr std::array<const char*, 9> kResultFiles{
    kRunsFormat.Name,    kSummaryFormat.Name, kComparisonFormat.Name,
    kTargetsFormat.Name, kHistoryFormat.Name, kExperimentFile,
    kOmnibusFormat.Name, kBudgetsFormat.Name, kAreaFormat.Name};
inline constexpr std::array<const char*, 3> kProblemFiles{kRankingFormat.Name, kFriedmanFormat.Name,
                                                          kPostHocFormat.Name};

// The files that checksums.csv lists, in the order they are written: all of
// them and no others, or the set is broken.
inline std::vector<const char*> ResultSetFiles(bool ranked) {
  std::vector<const char*> names(kResultFiles.begin(), kResultFiles.end());
  if (ranked) names.insert(names.end(), kProblemFiles.begin(), kProblemFiles.end());
  return names;
}

// DIR/NAME.
inline std::string InFolder(const std::string& dir, const char* name) {
  return dir + '/' + name;
}

}  // namespace rechtecke
