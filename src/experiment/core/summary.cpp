/*
 * Boils the runs of one setting down to medians, quartiles and intervals, picks default target
 * values and writes history rows as CSV text. The figures come from a TSettingRuns gathered
 * beforehand and from a comparison made elsewhere, whose ERT and median are taken over as they
 * are. The targets follow from the largest first total of the runs, whether these lie in a vector
 * or come from a TRunSource.
 */
#include "experiment/summary.h"

#include <algorithm>
#include <climits>

#include "experiment/comparison.h"
#include "experiment/ert_intervals.h"
#include "experiment/folder_format.h"
#include "experiment/numbers.h"

namespace rechtecke {

namespace {

// A run without history counts as 0, which cannot raise the maximum that both DefaultTargets start
// from 0.
std::int64_t FirstTotal(const TRunResult& r) {
  return r.History.empty() ? 0 : r.History.front().BestTotal;
}

}  // namespace

TSettingSummary Summarize(const TExperiment& experiment, const TSetting& setting,
                          const TSettingRuns& p, const TSettingComparison& outcome) {
  TSettingSummary s;
  s.Setting = setting;
  s.Runs = static_cast<std::int64_t>(p.BestTotals.size());
  s.Finished = p.Finished;
  const std::span<const double> finished = p.FinishedGenerations();
  // With no finished run the three generation quantiles keep their defaults.
  if (!finished.empty()) {
    s.GenerationsMedian = Quantile(finished, 0.5);
    s.GenerationsQ1 = Quantile(finished, 0.25);
    s.GenerationsQ3 = Quantile(finished, 0.75);
  }
  if (!p.BestTotals.empty()) {
    s.BestTotalMedian = Interpolated(p.BestTotals, 0.5);
    s.BestTotalMin = Interpolated(p.BestTotals, 0.0);
    s.BestTotalMax = Interpolated(p.BestTotals, 1.0);
  }
  if (!p.Seconds.empty()) s.MicrosecondsMedian = Interpolated(p.Seconds, 0.5);
  // Without an entry here there is nothing to estimate from, so the success share, ERT and
  // intervals keep their defaults.
  if (p.GenerationsAll.empty()) return s;
  s.Success = WilsonInterval(p.Finished, static_cast<std::int64_t>(p.GenerationsAll.size()));
  s.Ert = outcome.Ert;
  s.GenerationsAllMedian = outcome.Median;
  s.GenerationsAllInterval = MedianInterval(p.GenerationsAll);
  s.ErtInterval =
      SettingErtInterval(experiment, setting, p.FinishedGenerations(), p.UnfinishedGenerations);
  return s;
}

// The last argument depends on the experiment's seed and the setting alone, so Summarize and Sweep
// get it alike. The seed is widened before the shift: 3 becomes 3 * 2^32, then the key is mixed
// in.
TInterval SettingErtInterval(const TExperiment& experiment, const TSetting& setting,
                             std::span<const double> finished, std::span<const double> unfinished) {
  return BootstrapErtT(finished, unfinished, experiment.SpentBudget(setting),
                       (std::uint64_t{experiment.Seed} << 32) ^ SettingKey(setting));
}

std::vector<std::int32_t> DefaultTargets(const std::vector<TRunResult>& runs) {
  std::int64_t largest = 0;
  for (const TRunResult& r : runs) largest = std::max(largest, FirstTotal(r));
  return TargetLadder(largest);
}

std::vector<std::int32_t> DefaultTargets(const TExperiment& experiment, TRunSource& runs) {
  std::int64_t largest = 0;
  runs.Visit(1, experiment.RunCount(),
             [&largest](const TRunResult& r) { largest = std::max(largest, FirstTotal(r)); });
  return TargetLadder(largest);
}

// Steps of 1, 2 and 5 per decade up to largest: 700 gives 100, 200, 500. Below 100 the list would
// be empty, so 100 stands alone.
std::vector<std::int32_t> TargetLadder(std::int64_t largest) {
  std::vector<std::int32_t> targets;
  // Counting in 64 bits lets the last decade, 1000000000, form 5000000000 without overflow; the
  // test below then drops it.
  for (std::int64_t decade = 100; decade <= largest && decade <= INT32_MAX; decade *= 10) {
    for (const std::int64_t f : {1, 2, 5}) {
      const std::int64_t target = f * decade;
      if (target <= largest && target <= INT32_MAX)
        targets.push_back(static_cast<std::int32_t>(target));
    }
  }
  if (targets.empty()) targets.push_back(100);
  return targets;
}

std::string HistoryRows(const TRunResult& r) {
  std::string rows;
  for (const THistoryPoint& point : r.History) {
    rows += TCsvRow(kHistoryFormat)
                .Set("run", std::to_string(r.Run))
                .Set("generation", std::to_string(point.Generation))
                .Set("best_total", std::to_string(point.BestTotal))
                .Text();
  }
  return rows;
}

// A result file as it is written: the stream and its CRC-32C so far.
// Without a stream the text is dropped.

std::string HistoryCsv(const std::vector<TRunResult>& runs) {
  std::string csv = kHistoryFormat.Header();
  for (const TRunResult& r : runs) csv += HistoryRows(r);
  return csv;
}

}  // namespace rechtecke
