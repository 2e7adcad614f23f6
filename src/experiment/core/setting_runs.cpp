#include "experiment/setting_runs.h"

#include <algorithm>

#include "experiment/statistics.h"

namespace rechtecke {

void TSettingRuns::Add(const TRunResult& r) {
  if (r.Finished) ++Finished;
  // Infinity sorts unfinished runs last: 10, 20, infinity has median 20, but 10, infinity,
  // infinity has an infinite one.
  GenerationsAll.push_back(r.Finished ? static_cast<double>(r.Generations) : kInfinite);
  GenerationSum += r.Generations;
  BestTotals.push_back(r.BestTotal);
  Seconds.push_back(r.Microseconds);
  if (!r.Finished) UnfinishedGenerations.push_back(r.Generations);
}

void TSettingRuns::Sort() {
  // Each column is sorted by itself, so equal positions no longer mean the same run.
  std::sort(GenerationsAll.begin(), GenerationsAll.end());
  std::sort(BestTotals.begin(), BestTotals.end());
  std::sort(Seconds.begin(), Seconds.end());
  std::sort(UnfinishedGenerations.begin(), UnfinishedGenerations.end());
}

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

std::uint64_t SettingKey(const TSetting& setting) {
  // A number of its own for every setting (each parameter below 101, and
  // the algorithm's place above the 2^27 that they take; the window's
  // search, the first, adds nothing).
  const auto part = [](std::int32_t value) { return static_cast<std::uint64_t>(value); };
  return ((part(setting.Numbers) * 101 + part(setting.Size)) * 101 + part(setting.Variation)) * 51 +
         part(setting.Mutate) + (std::uint64_t{setting.Algorithm} << 32);
}

}  // namespace rechtecke
