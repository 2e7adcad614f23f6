#include "experiment/comparison.h"

#include <algorithm>
#include <optional>

#include "experiment/statistics.h"
#include "setting_runs.h"

namespace rechtecke {

namespace {

// The run numbers of setting s.
std::int64_t FirstRun(const TExperiment& e, std::size_t s) {
  return static_cast<std::int64_t>(s) * e.Repeat + 1;
}
std::int64_t LastRun(const TExperiment& e, std::size_t s) {
  return static_cast<std::int64_t>(s + 1) * e.Repeat;
}

}  // namespace

TSettingRuns SettingRuns(const TExperiment& experiment, TRunSource& runs, std::size_t s,
                         TOutcomes wanted) {
  TSettingRuns p;
  // At most this many runs of a setting are in the shard.
  const auto most = static_cast<std::size_t>(std::min<std::int64_t>(
      experiment.Repeat,
      experiment.Repeat / static_cast<std::int64_t>(experiment.Shard.Count) + 1));
  p.GenerationsAll.reserve(most);
  if (wanted == TOutcomes::kAll) {
    p.BestTotals.reserve(most);
    p.Seconds.reserve(most);
  }
  runs.Visit(FirstRun(experiment, s), LastRun(experiment, s), [&p, wanted](const TRunResult& r) {
    if (r.Finished) ++p.Finished;
    p.GenerationsAll.push_back(r.Finished ? static_cast<double>(r.Generations) : kInfinite);
    p.GenerationSum += r.Generations;
    if (wanted == TOutcomes::kAll) {
      p.BestTotals.push_back(r.BestTotal);
      p.Seconds.push_back(r.Microseconds);
      if (!r.Finished) p.UnfinishedGenerations.push_back(r.Generations);
    }
  });
  std::sort(p.GenerationsAll.begin(), p.GenerationsAll.end());
  std::sort(p.BestTotals.begin(), p.BestTotals.end());
  std::sort(p.Seconds.begin(), p.Seconds.end());
  std::sort(p.UnfinishedGenerations.begin(), p.UnfinishedGenerations.end());
  return p;
}

TSettingComparison Outcome(const TSettingRuns& p) {
  TSettingComparison row;
  if (p.GenerationsAll.empty()) return row;
  row.HasRuns = true;
  row.Ert = ExpectedRunningTime(p.GenerationSum, p.Finished);
  row.Median = CensoredMedian(p.GenerationsAll);
  return row;
}

void CompareWithReference(const TExperiment& experiment, TRunSource& runs,
                          std::vector<TSettingComparison>& rows) {
  const std::size_t settings = rows.size();
  std::optional<std::size_t> reference;
  for (std::size_t i = 0; i < settings; ++i) {
    if (!rows[i].HasRuns) continue;
    if (!reference || rows[i].Ert < rows[*reference].Ert ||
        (rows[i].Ert == rows[*reference].Ert && rows[i].Median < rows[*reference].Median)) {
      reference = i;
    }
  }
  if (!reference) return;
  rows[*reference].Reference = true;
  rows[*reference].Indistinguishable = true;
  const std::vector<double> best =
      SettingRuns(experiment, runs, *reference, TOutcomes::kGenerations).GenerationsAll;
  std::vector<double> p;
  std::vector<std::size_t> compared;
  for (std::size_t i = 0; i < settings; ++i) {
    if (i == *reference || !rows[i].HasRuns) continue;
    const std::vector<double> other =
        SettingRuns(experiment, runs, i, TOutcomes::kGenerations).GenerationsAll;
    rows[i].P = MannWhitneyP(best, other);
    rows[i].A12 = VarghaDelaneyA(best, other);
    p.push_back(*rows[i].P);
    compared.push_back(i);
  }
  const std::vector<double> holm = HolmAdjusted(p);
  for (std::size_t k = 0; k < compared.size(); ++k) {
    rows[compared[k]].PHolm = holm[k];
    rows[compared[k]].Indistinguishable = holm[k] >= 0.05;
  }
}

std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment, TRunSource& runs) {
  std::vector<TSettingComparison> rows(experiment.Settings().size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i] = Outcome(SettingRuns(experiment, runs, i, TOutcomes::kGenerations));
  }
  CompareWithReference(experiment, runs, rows);
  return rows;
}

std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment,
                                                const std::vector<TRunResult>& runs) {
  TRunsInMemory source(runs);
  return CompareSettings(experiment, source);
}

}  // namespace rechtecke
