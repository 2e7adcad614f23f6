#include "experiment/results.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "engine/scoring.h"
#include "experiment/across.h"
#include "experiment/comparison.h"
#include "experiment/curves.h"
#include "experiment/folder_format.h"
#include "experiment/numbers.h"
#include "experiment/setting_runs.h"
#include "experiment/statistics.h"
#include "toolkit/crc.h"
#include "toolkit/files/atomic_file.h"
#include "toolkit/files/plain_file.h"

namespace rechtecke {

namespace {

// Microseconds (whole, or a quantile of whole ones) as exact seconds.
std::string Seconds(double microseconds) {
  std::string digits = FormatNumber(microseconds);
  auto point = digits.find('.');
  std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  std::string whole = digits.substr(0, point);
  whole.insert(0, 7 - std::min<std::size_t>(whole.size(), 7), '0');
  fraction = whole.substr(whole.size() - 6) + fraction;
  whole.erase(whole.size() - 6);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
  return fraction.empty() ? whole : whole + "." + fraction;
}

// A setting's variation and mutate, under the given names, and its
// algorithm where the files name it (the row's first setting, or its
// second, `which` 1).
template <std::size_t N>
TCsvRow<N>& SetSearch(TCsvRow<N>& row, const TExperiment& e, const TSetting& s,
                      std::size_t which = 0, const char* variation = "variation",
                      const char* mutate = "mutate") {
  row.SetAlgorithm(which, e.Algorithms[s.Algorithm].Text());
  if (!e.Moves(s.Algorithm)) return row;
  return row.Set(variation, std::to_string(s.Variation)).Set(mutate, std::to_string(s.Mutate));
}

// A setting's columns of a row: its problem and its search.
template <std::size_t N>
TCsvRow<N>& SetSetting(TCsvRow<N>& row, const TExperiment& e, const TSetting& s) {
  row.Set("numbers", std::to_string(s.Numbers)).Set("size", std::to_string(s.Size));
  return SetSearch(row, e, s);
}

std::string Optional(const std::optional<double>& value) {
  return value ? FormatNumber(*value) : std::string();
}

std::string RunsRow(const TExperiment& experiment, const TRunResult& r) {
  const TSetting s = experiment.SettingAt(static_cast<std::size_t>(experiment.SettingIndex(r.Run)));
  const std::int32_t repetition = experiment.Repetition(r.Run);
  TCsvRow row(kRunsFormat, FileStyle(experiment));
  SetSetting(row, experiment, s)
      .Set("run", std::to_string(r.Run))
      .Set("repetition", std::to_string(repetition))
      .Set("seed", std::to_string(experiment.StartState(repetition)))
      .Set("generations", std::to_string(r.Generations))
      .Set("best_total", std::to_string(r.BestTotal))
      .Set("finished", r.Finished ? "1" : "0")
      .Set("seconds", Seconds(static_cast<double>(r.Microseconds)));
  return row.Text();
}

class TSink {
 public:
  explicit TSink(std::FILE* file = nullptr) : file_(file) {}
  void Put(std::string_view text) {
    crc_ = Crc32c(text, crc_);
    if (file_ != nullptr && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
      written_ = false;
    }
  }
  std::uint32_t Crc() const { return crc_; }
  bool Written() const { return written_; }

 private:
  std::FILE* file_;
  std::uint32_t crc_ = 0;
  bool written_ = true;
};

// The sinks of a result set, one a file, in the order of its names
// (ResultSetFiles): a file is reached by its format's name, and one that
// the set leaves out (the ranking's, for a single problem) takes what is
// put into it and drops it.
class TResultSinks {
 public:
  TResultSinks(const std::vector<const char*>& names, const std::vector<std::FILE*>& files)
      : names_(names) {
    for (std::size_t i = 0; i < names.size(); ++i) sinks_.emplace_back(files[i]);
  }
  TSink& operator[](std::string_view name) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (name == names_[i]) return sinks_[i];
    }
    return dropped_;
  }
  // checksums.csv's text: every file's CRC-32C, in the order of the names.
  std::string Checksums() const {
    std::string list = kChecksumsFormat.Header();
    for (std::size_t i = 0; i < names_.size(); ++i) {
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08x", sinks_[i].Crc());
      list += TCsvRow(kChecksumsFormat).Set("file", names_[i]).Set("crc32c", hex).Text();
    }
    return list;
  }
  bool Written() const {
    return std::all_of(sinks_.begin(), sinks_.end(), [](const TSink& s) { return s.Written(); });
  }

 private:
  const std::vector<const char*>& names_;
  std::vector<TSink> sinks_;
  TSink dropped_;
};

// The files that are written problem by problem.
struct TProblemSinks {
  TSink &Runs, &Summary, &Comparison, &Targets, &History, &Omnibus, &Budgets;
};

// What is gathered across problems while they are written: each search
// setting's area under its aggregated runtime distribution.
struct TAcross {
  std::vector<TAreaUnderEcdf> Areas;                   // per search setting
  std::vector<std::vector<std::int32_t>> EcdfTargets;  // per problem
};

// A row of summary.csv.
std::string SummaryRow(const TExperiment& experiment, const TSettingSummary& s) {
  TCsvRow row(kSummaryFormat, FileStyle(experiment));
  SetSetting(row, experiment, s.Setting)
      .Set("runs", std::to_string(s.Runs))
      .Set("finished", std::to_string(s.Finished))
      .Set("generations_median", Optional(s.GenerationsMedian))
      .Set("generations_q1", Optional(s.GenerationsQ1))
      .Set("generations_q3", Optional(s.GenerationsQ3))
      .Set("best_total_median", Optional(s.BestTotalMedian))
      .Set("best_total_min", Optional(s.BestTotalMin))
      .Set("best_total_max", Optional(s.BestTotalMax))
      .Set("seconds_median", s.MicrosecondsMedian ? Seconds(*s.MicrosecondsMedian) : "");
  const TProblemBounds bounds =
      ProblemBounds(s.Setting.Numbers, s.Setting.Size, experiment.Width, experiment.Height);
  row.Set("overlap_free_possible", bounds.OverlapFree ? "1" : "0")
      .Set("total_lower_bound", std::to_string(bounds.TotalAtLeast));
  if (!s.Success) return row.Text();
  row.Set("success_rate", FormatNumber(s.Success->Rate))
      .Set("success_low", FormatNumber(s.Success->Low))
      .Set("success_high", FormatNumber(s.Success->High))
      .Set("ert", Optional(s.Ert))
      .Set("generations_all_median", Optional(s.GenerationsAllMedian))
      .Set("ert_low", FormatNumber(s.ErtInterval->Low))
      .Set("ert_high", FormatNumber(s.ErtInterval->High))
      .Set("ert_interval", kErtIntervalMethod);
  if (s.GenerationsAllInterval) {
    row.Set("generations_all_low", FormatNumber(s.GenerationsAllInterval->Low))
        .Set("generations_all_high", FormatNumber(s.GenerationsAllInterval->High));
  }
  return row.Text();
}

std::string ComparisonRow(const TExperiment& experiment, const TComparison& c) {
  TCsvRow row(kComparisonFormat, FileStyle(experiment));
  SetSetting(row, experiment, experiment.SettingAt(c.Setting));
  SetSearch(row, experiment, experiment.SettingAt(c.Other), 1, "other_variation", "other_mutate")
      .Set("p_value", FormatNumber(c.P))
      .Set("p_holm", FormatNumber(c.PHolm))
      .Set("a12", FormatNumber(c.A12))
      .Set("indistinguishable", c.Indistinguishable ? "1" : "0")
      .Set("a12_low", FormatNumber(c.A12Bounds.Low))
      .Set("a12_high", FormatNumber(c.A12Bounds.High))
      .Set("power_a12_042", FormatNumber(c.Power));
  if (c.Ratio) {
    row.Set("ert_ratio", FormatNumber(c.Ratio->Ratio))
        .Set("ert_ratio_low", FormatNumber(c.Ratio->Interval.Low))
        .Set("ert_ratio_high", FormatNumber(c.Ratio->Interval.High));
  }
  return row.Text();
}

// One setting's runs against each target: how many reached it, and the
// generations spent on it (up to reaching it, or the whole run).
class TTargetCounts {
 public:
  TTargetCounts(const TExperiment& experiment, const std::vector<std::int32_t>& targets)
      : experiment_(experiment),
        targets_(targets),
        reached_(targets.size(), 0),
        spent_(targets.size(), 0) {}

  void Add(const TRunResult& r) {
    for (std::size_t t = 0; t < targets_.size(); ++t) {
      if (const auto at = ReachedAt(r, targets_[t])) {
        ++reached_[t];
        spent_[t] += *at;
      } else {
        spent_[t] += r.Generations;
      }
    }
  }

  // The setting's rows, and a fresh count for the next one.
  std::string TakeRows(const TSetting& setting) {
    std::string rows;
    for (std::size_t t = 0; t < targets_.size(); ++t) {
      TCsvRow row(kTargetsFormat, FileStyle(experiment_));
      SetSetting(row, experiment_, setting)
          .Set("target", std::to_string(targets_[t]))
          .Set("reached", std::to_string(reached_[t]))
          .Set("ert", FormatNumber(ExpectedRunningTime(spent_[t], reached_[t])));
      rows += row.Text();
    }
    std::fill(reached_.begin(), reached_.end(), 0);
    std::fill(spent_.begin(), spent_.end(), 0);
    return rows;
  }

 private:
  const TExperiment& experiment_;
  const std::vector<std::int32_t>& targets_;
  std::vector<std::int64_t> reached_;
  std::vector<double> spent_;
};

// ranking.csv and friedman.csv, gathered a problem at a time: each search
// setting's rank sum of its ERT, and the Friedman sums over the problems
// where every setting has runs.
class TRanking {
 public:
  explicit TRanking(std::size_t settings) : rankSum_(settings, 0), counted_(settings, 0) {}

  // One problem's outcomes, in the order of its settings.
  void Add(const std::vector<TSettingComparison>& outcomes) {
    std::vector<double> erts;
    std::vector<std::size_t> which;
    for (std::size_t j = 0; j < outcomes.size(); ++j) {
      if (!outcomes[j].HasRuns) continue;
      erts.push_back(outcomes[j].Ert);
      which.push_back(j);
    }
    const std::vector<double> ranks = MidRanks(erts);
    for (std::size_t k = 0; k < which.size(); ++k) {
      rankSum_[which[k]] += ranks[k];
      ++counted_[which[k]];
    }
    if (which.size() == outcomes.size()) friedman_.Add(erts);
  }

  std::string RankingCsv(const TExperiment& experiment) const {
    std::string csv = kRankingFormat.Header(FileStyle(experiment));
    for (std::size_t j = 0; j < rankSum_.size(); ++j) {
      TCsvRow row(kRankingFormat, FileStyle(experiment));
      csv += SetSearch(row, experiment, experiment.SettingAt(j))
                 .Set("mean_rank",
                      counted_[j] > 0 ? FormatNumber(rankSum_[j] / static_cast<double>(counted_[j]))
                                      : "")
                 .Set("problems", std::to_string(counted_[j]))
                 .Text();
    }
    return csv;
  }

  std::string FriedmanCsv() const {
    const std::optional<TFriedmanTest> test = friedman_.Test();
    const auto k = static_cast<int>(rankSum_.size());
    const auto n = static_cast<std::int64_t>(friedman_.Blocks());
    TCsvRow row(kFriedmanFormat);
    row.Set("settings", std::to_string(k)).Set("problems", std::to_string(n));
    if (test) {
      row.Set("chi2", FormatNumber(test->Statistic))
          .Set("p_value", FormatNumber(test->P))
          .Set("critical_difference", FormatNumber(CriticalDifference(k, n)))
          .Set("chi2_f", FormatNumber(test->ChiSquareF))
          .Set("f_f", FormatNumber(test->FF))
          .Set("df1", FormatNumber(test->Df1))
          .Set("df2", FormatNumber(test->Df2))
          .Set("p_value_f", FormatNumber(test->PF));
    }
    return kFriedmanFormat.Header() + row.Text();
  }

  // Nemenyi's comparison of every pair of search settings, by their mean
  // ranks over the Friedman test's problems; only after a significant test
  // of at most kMaxPairwiseSettings settings.
  std::string PostHocCsv(const TExperiment& experiment) const {
    std::string csv = kPostHocFormat.Header(FileStyle(experiment));
    const std::optional<TFriedmanTest> test = friedman_.Test();
    const std::size_t k = rankSum_.size();
    if (!test || test->P >= kLevel || k > kMaxPairwiseSettings) return csv;
    const auto n = static_cast<std::int64_t>(friedman_.Blocks());
    const std::vector<double>& sums = friedman_.RankSums();
    for (std::size_t i = 0; i < k; ++i) {
      for (std::size_t j = i + 1; j < k; ++j) {
        const double ri = sums[i] / static_cast<double>(n), rj = sums[j] / static_cast<double>(n);
        const double p = NemenyiP(ri, rj, static_cast<int>(k), n);
        TCsvRow row(kPostHocFormat, FileStyle(experiment));
        SetSearch(row, experiment, experiment.SettingAt(i));
        csv += SetSearch(row, experiment, experiment.SettingAt(j), 1, "other_variation",
                         "other_mutate")
                   .Set("mean_rank", FormatNumber(ri))
                   .Set("other_mean_rank", FormatNumber(rj))
                   .Set("p_nemenyi", FormatNumber(p))
                   .Set("told_apart", p < kLevel ? "1" : "0")
                   .Text();
      }
    }
    return csv;
  }

 private:
  std::vector<double> rankSum_;
  std::vector<std::int64_t> counted_;
  TFriedmanSums friedman_;
};

// budgets.csv's rows of a setting: the quartiles of its runs' best totals
// at each budget, which `bestAt` holds (and is emptied of).
void PutBudgets(TSink& budgetsFile, const TExperiment& experiment, const TSetting& setting,
                const std::vector<std::int32_t>& budgets,
                std::vector<std::vector<std::int32_t>>& bestAt) {
  for (std::size_t b = 0; b < budgets.size(); ++b) {
    std::sort(bestAt[b].begin(), bestAt[b].end());
    TCsvRow row(kBudgetsFormat, FileStyle(experiment));
    SetSetting(row, experiment, setting)
        .Set("budget", std::to_string(budgets[b]))
        .Set("runs", std::to_string(bestAt[b].size()))
        .Set("best_total_median", FormatNumber(Interpolated(bestAt[b], 0.5)))
        .Set("best_total_q1", FormatNumber(Interpolated(bestAt[b], 0.25)))
        .Set("best_total_q3", FormatNumber(Interpolated(bestAt[b], 0.75)));
    budgetsFile.Put(row.Text());
    bestAt[b].clear();
  }
}

// omnibus.csv's row of a problem (its first setting names it): Kruskal and
// Wallis's test over its settings' generations, which it takes from
// `samples`.
std::string OmnibusRow(const TSetting& setting, std::vector<TSettingSample>& samples) {
  const std::size_t per = samples.size();
  std::vector<TCountedSample> generations(per);
  for (std::size_t j = 0; j < per; ++j) generations[j] = std::move(samples[j].Generations);
  const std::optional<TRankTest> test = per > 1 ? KruskalWallis(generations) : std::nullopt;
  TCsvRow omnibus(kOmnibusFormat);
  omnibus.Set("numbers", std::to_string(setting.Numbers))
      .Set("size", std::to_string(setting.Size))
      .Set("settings", std::to_string(per));
  if (test) omnibus.Set("h", FormatNumber(test->Statistic)).Set("p_value", FormatNumber(test->P));
  return omnibus.Text();
}

// Reads one problem's runs once, in run order, and writes its rows: its runs
// and histories as they come, each setting's summary and targets once its
// runs are in, then its comparisons and its omnibus test. Holds one
// setting's outcomes and the problem's generations, nothing more.
// With THolm::kExperiment the comparisons wait in `family` until every
// problem's are in.
void WriteProblem(const TExperiment& experiment, TRunSource& runs, std::size_t problem,
                  const std::vector<std::int32_t>& targets, TProblemSinks& out, TRanking* ranking,
                  std::vector<TComparison>& family, TAcross* across) {
  const std::size_t per = experiment.SettingsPerProblem();
  const std::size_t first = problem * per;
  // The problem's own targets for the aggregated runtime distribution, and
  // each run's share of its area; the best totals at the budgets.
  static const std::vector<std::int32_t> kNone;
  const std::vector<std::int32_t>& ecdfTargets =
      across != nullptr ? across->EcdfTargets[problem] : kNone;
  const std::vector<std::int32_t> budgets =
      across != nullptr ? BudgetLadder(experiment.Budget()) : std::vector<std::int32_t>();
  std::vector<double> shares;
  std::vector<std::vector<std::int32_t>> bestAt(budgets.size());
  // Each setting's generations as counts of their distinct values: what the
  // rank tests and the effects need, however many runs there are.
  std::vector<TSettingSample> samples(per);
  std::vector<TSettingComparison> outcomes(per);
  TSettingRuns current;
  TTargetCounts counts(experiment, targets);
  std::size_t at = 0;  // the setting whose runs come in, within the problem
  const auto finish = [&] {
    const TSetting setting = experiment.SettingAt(first + at);
    current.Sort();
    outcomes[at] = Outcome(current);
    out.Summary.Put(SummaryRow(experiment, Summarize(experiment, setting, current, outcomes[at])));
    if (!current.GenerationsAll.empty()) out.Targets.Put(counts.TakeRows(setting));
    if (across != nullptr && !shares.empty()) {
      across->Areas[at].AddProblem(
          shares, ((std::uint64_t{experiment.Seed} << 32) ^ SettingKey(setting)) + 0xA0Cu);
      PutBudgets(out.Budgets, experiment, setting, budgets, bestAt);
      shares.clear();
    }
    samples[at] = {Counted(current.GenerationsAll), Counted(current.UnfinishedGenerations)};
    current = TSettingRuns();
    ++at;
  };
  const auto repeat = static_cast<std::int64_t>(experiment.Repeat);
  runs.Visit(static_cast<std::int64_t>(first) * repeat + 1,
             static_cast<std::int64_t>(first + per) * repeat, [&](const TRunResult& r) {
               const auto s = static_cast<std::size_t>(experiment.SettingIndex(r.Run)) - first;
               while (at < s) finish();
               current.Add(r);
               counts.Add(r);
               if (across != nullptr) {
                 shares.push_back(AreaShare(r, ecdfTargets, experiment.Budget()));
                 for (std::size_t b = 0; b < budgets.size(); ++b) {
                   bestAt[b].push_back(BestAt(r, budgets[b]));
                 }
               }
               out.Runs.Put(RunsRow(experiment, r));
               out.History.Put(HistoryRows(r));
             });
  while (at < per) finish();
  for (const TComparison& c : CompareProblem(experiment, problem, samples)) {
    if (experiment.Holm == THolm::kExperiment) {
      family.push_back(c);
    } else {
      out.Comparison.Put(ComparisonRow(experiment, c));
    }
  }
  out.Omnibus.Put(OmnibusRow(experiment.SettingAt(first), samples));
  if (ranking != nullptr) ranking->Add(outcomes);
}

}  // namespace

std::uint64_t EstimatedOutputBytes(const TExperiment& experiment,
                                   const std::vector<std::int32_t>& targets) {
  // Measured on short runs (N 10, 20 generations): rows only grow with
  // longer runs and larger totals.
  constexpr std::uint64_t kSettingRow = 30;        // summary.csv, a setting without runs
  constexpr std::uint64_t kSettingWithRuns = 170;  // its full summary and comparison rows
  constexpr std::uint64_t kTargetRow = 20;
  constexpr std::uint64_t kRunRows = 37 + 2 * 9 + 45;  // runs.csv, history.csv, journal.csv
  std::uint64_t targetCount = targets.size();
  if (targets.empty()) {
    std::int64_t largest = 0;
    for (const std::int32_t n : experiment.Numbers) {
      for (const std::int32_t s : experiment.Sizes) {
        largest = std::max(largest, MaxTotal(TParameters{.Numbers = n, .Size = s}));
      }
    }
    targetCount = TargetLadder(largest).size();
  }
  const auto runs = static_cast<std::uint64_t>(experiment.ShardRunCount());
  const std::uint64_t settings = experiment.SettingCount();
  const std::uint64_t withRuns = std::min<std::uint64_t>(settings, runs);
  return settings * kSettingRow + withRuns * (kSettingWithRuns + targetCount * kTargetRow) +
         runs * kRunRows;
}

std::string SummaryCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  std::string csv = kSummaryFormat.Header(FileStyle(experiment));
  for (const TSettingSummary& s : SettingSummaries(experiment, runs)) {
    csv += SummaryRow(experiment, s);
  }
  return csv;
}

namespace {

// area.csv's rows: each search setting's area under its runtime
// distribution aggregated over the problems.
void WriteAreas(TSink& area, const TExperiment& experiment, const TAcross& across) {
  const TFileStyle style = FileStyle(experiment);
  area.Put(kAreaFormat.Header(style));
  for (std::size_t j = 0; j < across.Areas.size(); ++j) {
    const auto result = across.Areas[j].Area();
    TCsvRow row(kAreaFormat, style);
    SetSearch(row, experiment, experiment.SettingAt(j))
        .Set("problems", std::to_string(across.Areas[j].Problems()))
        .Set("runs", std::to_string(across.Areas[j].Runs()));
    if (result) {
      row.Set("auc", FormatNumber(result->Area))
          .Set("auc_low", FormatNumber(result->Low))
          .Set("auc_high", FormatNumber(result->High));
    }
    area.Put(row.Text());
  }
}

// Every problem's rows, the comparisons of a family over the whole
// experiment once all are in, and what is gathered across problems.
void WriteProblems(const TExperiment& experiment, TRunSource& runs,
                   const std::vector<std::int32_t>& ladder, TResultSinks& sinks) {
  TProblemSinks out{sinks[kRunsFormat.Name],       sinks[kSummaryFormat.Name],
                    sinks[kComparisonFormat.Name], sinks[kTargetsFormat.Name],
                    sinks[kHistoryFormat.Name],    sinks[kOmnibusFormat.Name],
                    sinks[kBudgetsFormat.Name]};
  const TFileStyle style = FileStyle(experiment);
  out.Runs.Put(kRunsFormat.Header(style));
  out.Summary.Put(kSummaryFormat.Header(style));
  out.Comparison.Put(kComparisonFormat.Header(style));
  out.Targets.Put(kTargetsFormat.Header(style));
  out.History.Put(kHistoryFormat.Header(style));
  out.Omnibus.Put(kOmnibusFormat.Header(style));
  out.Budgets.Put(kBudgetsFormat.Header(style));
  TRanking ranking(experiment.SettingsPerProblem());
  TAcross across{std::vector<TAreaUnderEcdf>(experiment.SettingsPerProblem()),
                 ProblemEcdfTargets(experiment, runs, ladder)};
  std::vector<TComparison> family;
  for (std::size_t problem = 0; problem < experiment.ProblemCount(); ++problem) {
    WriteProblem(experiment, runs, problem, ladder, out, &ranking, family, &across);
  }
  AdjustFamily(family);
  for (const TComparison& c : family) out.Comparison.Put(ComparisonRow(experiment, c));
  WriteAreas(sinks[kAreaFormat.Name], experiment, across);
  if (experiment.ProblemCount() >= 2) {
    sinks[kRankingFormat.Name].Put(ranking.RankingCsv(experiment));
    sinks[kFriedmanFormat.Name].Put(ranking.FriedmanCsv());
    sinks[kPostHocFormat.Name].Put(ranking.PostHocCsv(experiment));
  }
}

}  // namespace

void WriteResultFiles(const std::string& dir, const TExperiment& experiment, TRunSource& runs,
                      const std::string& version, const std::vector<std::int32_t>& targets) {
  const std::vector<std::int32_t> ladder =
      targets.empty() ? DefaultTargets(experiment, runs) : targets;
  // All or nothing: a failure leaves the previous result set whole. The
  // checksum list is renamed last: a kill between the renames leaves files
  // that do not match it, which readers refuse until the next start writes
  // the set anew.
  const std::vector<const char*> names = ResultSetFiles(experiment.ProblemCount() >= 2);
  std::vector<std::string> paths;
  paths.reserve(names.size() + 1);
  for (const char* name : names) paths.push_back(InFolder(dir, name));
  paths.push_back(InFolder(dir, kChecksumsFormat.Name));
  WritePlainFilesAtomically(paths, [&](const std::vector<std::FILE*>& files) {
    TResultSinks sinks(names, files);
    WriteProblems(experiment, runs, ladder, sinks);
    sinks[kExperimentFile].Put(experiment.Json(version));
    const std::string list = sinks.Checksums();
    return sinks.Written() && std::fwrite(list.data(), 1, list.size(), files.back()) == list.size();
  });
}

}  // namespace rechtecke
