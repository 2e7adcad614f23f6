#pragma once

// An experiment's results as typed rows, from one pass over its runs
// problem by problem: what the result files hold, one kind of row a file,
// and what the page shows of a pair. BuildResults computes them; a
// receiver (TResultRows) takes the rows it wants and lets the others go
// by. The files library writes each kind to its CSV; the page keeps a
// pair's summaries and comparison.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "experiment/across.h"
#include "experiment/comparison.h"
#include "experiment/experiment.h"
#include "experiment/run.h"
#include "experiment/statistics.h"
#include "experiment/summary.h"

namespace rechtecke {

// A setting's runs against one target of the fixed-target view: how many
// reached it, and the ERT of reaching it (targets.csv).
struct TTargetRow {
  TSetting Setting;
  std::int32_t Target = 0;
  std::int64_t Reached = 0;
  double Ert = 0;
};

// The quartiles of a setting's runs' best totals after a budget
// (budgets.csv).
struct TBudgetRow {
  TSetting Setting;
  std::int32_t Budget = 0;
  std::size_t Runs = 0;
  double Median = 0, Q1 = 0, Q3 = 0;
};

// Kruskal and Wallis's test over a problem's settings, named by its first
// setting; no test for a single setting (omnibus.csv).
struct TOmnibusRow {
  TSetting Problem;
  std::size_t Settings = 0;
  std::optional<TRankTest> Test;
};

// A search setting's area under its runtime distribution aggregated over
// the problems (auc.csv); the setting is the first problem's.
struct TAreaRow {
  TSetting Search;
  std::size_t Problems = 0;
  std::int64_t Runs = 0;
  std::optional<TAreaUnderEcdf::TArea> Area;
};

// A search setting's mean rank of its ERT over the problems where it has
// runs (ranking.csv).
struct TRankingRow {
  TSetting Search;
  std::optional<double> MeanRank;
  std::int64_t Problems = 0;
};

// Friedman's test of the search settings' ERT over the problems where every
// one has runs, with Nemenyi's critical difference (friedman.csv).
struct TFriedmanRow {
  int Settings = 0;
  std::int64_t Problems = 0;
  std::optional<TFriedmanTest> Test;
  double CriticalDifference = 0;
};

// Nemenyi's comparison of two search settings' mean ranks, after a
// significant Friedman test (posthoc.csv).
struct TPostHocRow {
  TSetting Search, Other;
  double MeanRank = 0, OtherMeanRank = 0, P = 1;
  bool ToldApart = false;  // P below kLevel
};

// What takes the rows, in the order of their files: each run as it comes;
// per problem each setting's summary, targets and budgets once its runs are
// in, then the problem's comparisons (all at the end where Holm's family is
// the experiment) and its omnibus test; after every problem the areas, and
// with two problems or more the ranking, Friedman's test and the post-hoc
// comparisons.
class TResultRows {
 public:
  virtual ~TResultRows() = default;
  // Whether the fixed-target, fixed-budget and area rows are wanted: they
  // cost a pass of their own over the runs before the first problem.
  virtual bool WantsDistributions() const { return true; }
  virtual void Run(const TRunResult& run) { (void)run; }
  virtual void Summary(const TSettingSummary& row) { (void)row; }
  virtual void Target(const TTargetRow& row) { (void)row; }
  virtual void Budget(const TBudgetRow& row) { (void)row; }
  virtual void Comparison(const TComparison& row) { (void)row; }
  virtual void Omnibus(const TOmnibusRow& row) { (void)row; }
  virtual void Area(const TAreaRow& row) { (void)row; }
  virtual void Ranking(const TRankingRow& row) { (void)row; }
  virtual void Friedman(const TFriedmanRow& row) { (void)row; }
  virtual void PostHoc(const TPostHocRow& row) { (void)row; }
};

// Every row of the experiment's runs, read once problem by problem in run
// order (with the distributions, once more before for their targets),
// against `targets` (DefaultTargets when empty). Holds one setting's runs
// and one problem's generations, nothing more.
void BuildResults(const TExperiment& experiment, TRunSource& runs,
                  const std::vector<std::int32_t>& targets, TResultRows& rows);

// The rows of runs in memory, in run order, without the distributions:
// every setting's summary (a setting without runs has only its setting and
// zero counts) and every comparison with the effects, problem by problem
// (comparison.csv's rows).
struct TSummariesAndComparisons {
  std::vector<TSettingSummary> Summaries;
  std::vector<TComparison> Comparisons;
};
TSummariesAndComparisons SummariesAndComparisons(const TExperiment& experiment,
                                                 const std::vector<TRunResult>& runs);
std::vector<TSettingSummary> SettingSummaries(const TExperiment& experiment,
                                              const std::vector<TRunResult>& runs);
std::vector<TComparison> CompareRuns(const TExperiment& experiment,
                                     const std::vector<TRunResult>& runs);

}  // namespace rechtecke
