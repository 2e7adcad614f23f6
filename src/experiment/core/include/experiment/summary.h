#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "experiment/ert_intervals.h"
#include "experiment/experiment.h"
#include "experiment/run.h"
#include "experiment/setting_runs.h"
#include "experiment/statistics.h"

namespace rechtecke {

// One setting's figures, a row of summary.csv: its runs and finished runs;
// the quartiles of the finished runs' generations; the best totals' median
// and range; the median of the runs' microseconds; the success rate with
// Wilson's interval; the ERT with its bootstrap interval; the median of all
// runs' generations (unfinished ones infinite) with its interval. A figure
// that the runs do not give is empty.
struct TSettingSummary {
  TSetting Setting;
  std::int64_t Runs = 0;
  std::int64_t Finished = 0;
  std::optional<double> GenerationsMedian, GenerationsQ1, GenerationsQ3;
  std::optional<double> BestTotalMedian, BestTotalMin, BestTotalMax;
  std::optional<double> MicrosecondsMedian;
  std::optional<TShare> Success;
  std::optional<double> Ert, GenerationsAllMedian;
  std::optional<TInterval> GenerationsAllInterval, ErtInterval;
};

// One setting's summary from its runs p, added and sorted, and its outcome.
TSettingSummary Summarize(const TExperiment& experiment, const TSetting& setting,
                          const TSettingRuns& p, const TSettingComparison& outcome);

// The 95 % bootstrap interval of a setting's ERT as summary.csv shows it
// (BootstrapErtT): its stream seeded by the experiment's seed and the setting
// alone, so that any jobs, shards and merges give the same.
TInterval SettingErtInterval(const TExperiment& experiment, const TSetting& setting,
                             std::span<const double> finished, std::span<const double> unfinished);

// The targets of the fixed-target view: 100, 200, 500, 1000, ... up to the
// largest best total of any run's first generation (100 at least).
std::vector<std::int32_t> DefaultTargets(const std::vector<TRunResult>& runs);
std::vector<std::int32_t> DefaultTargets(const TExperiment& experiment, TRunSource& runs);

// The targets 100, 200, 500, 1000, ... up to `largest` (100 at least).
std::vector<std::int32_t> TargetLadder(std::int64_t largest);

// history.csv of runs in memory (the page saves it), and one run's rows of
// it: generation 1, every improvement and the last generation.
std::string HistoryCsv(const std::vector<TRunResult>& runs);
std::string HistoryRows(const TRunResult& r);

}  // namespace rechtecke
