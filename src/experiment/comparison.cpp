/*
 * Condenses the runs of each setting into one row of outcomes and tests the settings of a problem
 * against each other. CompareSettings reads the runs problem by problem, collects one setting at a
 * time in a TSettingRuns, sorts it and passes it to Outcome, and keeps just the counted
 * generations for CompareProblem. The tests' verdicts against the reference then go back into the
 * rows. All of this relies on the runs arriving in ascending run order.
 */
#include "experiment/comparison.h"

#include <algorithm>
#include <utility>

#include "experiment/statistics.h"
#include "setting_runs.h"

namespace rechtecke {

void TSettingRuns::Add(const TRunResult& r) {
  if (r.Finished) ++Finished;
  // An unfinished run enters as infinity, so it sorts behind every finished one and still counts
  // in the median.
  GenerationsAll.push_back(r.Finished ? static_cast<double>(r.Generations) : kInfinite);
  // The sum takes in the unfinished runs too, since the expected running time charges their
  // generations to the finished ones.
  GenerationSum += r.Generations;
  BestTotals.push_back(r.BestTotal);
  Seconds.push_back(r.Microseconds);
  if (!r.Finished) UnfinishedGenerations.push_back(r.Generations);
}

void TSettingRuns::Sort() {
  std::sort(GenerationsAll.begin(), GenerationsAll.end());
  std::sort(BestTotals.begin(), BestTotals.end());
  std::sort(Seconds.begin(), Seconds.end());
  std::sort(UnfinishedGenerations.begin(), UnfinishedGenerations.end());
}

// The runs must be sorted before this, because the median is read from GenerationsAll by position.
// A setting without runs gives back the row as constructed.
TSettingComparison Outcome(const TSettingRuns& p) {
  TSettingComparison row;
  if (p.GenerationsAll.empty()) return row;
  row.HasRuns = true;
  row.Runs = static_cast<std::int64_t>(p.GenerationsAll.size());
  row.Finished = p.Finished;
  row.Ert = ExpectedRunningTime(p.GenerationSum, p.Finished);
  row.Median = CensoredMedian(p.GenerationsAll);
  return row;
}

std::vector<TComparison> CompareProblem(const TExperiment& experiment, std::size_t problem,
                                        const std::vector<TCountedSample>& generations) {
  const std::size_t first = problem * experiment.SettingsPerProblem();
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // within the problem
  if (experiment.Compare == TCompare::kReference) {
    const std::size_t reference = experiment.ReferenceIndex(problem) - first;
    // Without runs of the reference there is nothing to compare with, so the problem yields no
    // pairs.
    if (!generations[reference].empty()) {
      for (std::size_t j = 0; j < generations.size(); ++j) {
        if (j != reference && !generations[j].empty()) pairs.emplace_back(j, reference);
      }
    }
  } else {
    for (std::size_t i = 0; i < generations.size(); ++i) {
      for (std::size_t j = i + 1; j < generations.size(); ++j) {
        if (!generations[i].empty() && !generations[j].empty()) pairs.emplace_back(i, j);
      }
    }
  }
  std::vector<TComparison> rows;
  std::vector<double> p;
  for (const auto& [setting, other] : pairs) {
    TComparison row;
    // Pairs count from the problem's first setting, rows from the experiment's: with 6 settings
    // per problem, setting 2 of problem 1 is 8.
    row.Setting = first + setting;
    row.Other = first + other;
    row.P = MannWhitneyP(generations[setting], generations[other]);
    row.A12 = VarghaDelaneyA(generations[other], generations[setting]);
    p.push_back(row.P);
    rows.push_back(row);
  }
  // Holm's adjustment depends on the whole set of p-values, so it has to wait until every pair is
  // tested.
  const std::vector<double> holm = HolmAdjusted(p);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    rows[k].PHolm = holm[k];
    rows[k].Indistinguishable = holm[k] >= 0.05;
  }
  return rows;
}

std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment,
                                                const std::vector<TRunResult>& runs) {
  TRunsInMemory source(runs);
  return CompareSettings(experiment, source);
}

std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment, TRunSource& runs) {
  const std::size_t per = experiment.SettingsPerProblem();
  const std::int64_t repeat = experiment.Repeat;
  std::vector<TSettingComparison> rows(experiment.SettingCount());
  for (std::size_t problem = 0; problem < experiment.ProblemCount(); ++problem) {
    const std::size_t first = problem * per;
    // One setting's outcomes at a time (the runs come in run order), and
    // each setting's generations as counts.
    std::vector<TCountedSample> generations(per);
    TSettingRuns current;
    std::size_t at = 0;
    const auto finish = [&] {
      current.Sort();
      rows[first + at] = Outcome(current);
      generations[at] = Counted(current.GenerationsAll);
      // A fresh collector, or the next setting would inherit these runs.
      current = TSettingRuns();
      ++at;
    };
    // Run numbers start at 1: with first 4, per 2 and repeat 10 the problem has runs 41 to 60.
    runs.Visit(static_cast<std::int64_t>(first) * repeat + 1,
               static_cast<std::int64_t>(first + per) * repeat, [&](const TRunResult& r) {
                 const auto s = static_cast<std::size_t>(experiment.SettingIndex(r.Run)) - first;
                 while (at < s) finish();
                 current.Add(r);
               });
    while (at < per) finish();
    const std::size_t reference = experiment.ReferenceIndex(problem);
    rows[reference].Reference = true;
    rows[reference].Indistinguishable = true;
    // When all pairs are compared, those without the reference leave the rows unmarked.
    for (const TComparison& c : CompareProblem(experiment, problem, generations)) {
      if (c.Other == reference) rows[c.Setting].Indistinguishable = c.Indistinguishable;
      if (c.Setting == reference) rows[c.Other].Indistinguishable = c.Indistinguishable;
    }
  }
  return rows;
}

}  // namespace rechtecke
