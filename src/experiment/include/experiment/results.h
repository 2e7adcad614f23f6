#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"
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

// Every setting's summary of runs in memory, in run order (a setting
// without runs has only its setting and zero counts).
std::vector<TSettingSummary> SettingSummaries(const TExperiment& experiment,
                                              const std::vector<TRunResult>& runs);

// summary.csv and history.csv of runs in memory, which must be in run order
// (the page shows the one and saves the other). Only the runs given are
// counted: a shard's own, or all after a merge. WriteResultFiles makes every
// file from a TRunSource instead, a problem at a time: it reads the runs in
// run order twice (once for the default targets) and holds one setting's
// outcomes and one problem's generations, never a history and nothing that
// grows with the number of problems but the rank sums of ranking.csv.
std::string SummaryCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs);
std::string HistoryCsv(const std::vector<TRunResult>& runs);

// The 95 % bootstrap interval of a setting's ERT as summary.csv shows it
// (BootstrapErtT): its stream seeded by the experiment's seed and the setting
// alone, so that any jobs, shards and merges give the same.
TInterval SettingErtInterval(const TExperiment& experiment, const TSetting& setting,
                             std::span<const double> finished, std::span<const double> unfinished);

// The targets of the fixed-target view: 100, 200, 500, 1000, ... up to the
// largest best total of any run's first generation (100 at least).
std::vector<std::int32_t> DefaultTargets(const std::vector<TRunResult>& runs);
std::vector<std::int32_t> DefaultTargets(const TExperiment& experiment, TRunSource& runs);

// What the result files and the journal of the experiment's shard will take,
// in bytes, estimated before any run from the rows they will hold: a row of
// summary.csv for every setting; for every setting with runs of the shard
// its comparison, its full summary and a row of targets.csv a target (the
// default ladder: up to the largest total the settings allow); for every
// run its rows of runs.csv, history.csv (two at least) and journal.csv. Row
// sizes are those of short runs, so that it errs on the low side.
std::uint64_t EstimatedOutputBytes(const TExperiment& experiment,
                                   const std::vector<std::int32_t>& targets);

// The default limit of the estimate: 10 GB.
inline constexpr std::uint64_t kDefaultMaxOutputBytes = 10'000'000'000;

// Writes the result set (ResultSetFiles) into dir, all or nothing
// (WriteFilesAtomically): runs.csv, summary.csv, comparison.csv,
// targets.csv, history.csv, experiment.json, omnibus.csv, budgets.csv and
// auc.csv, with two problems or more also ranking.csv, friedman.csv and
// posthoc.csv; last checksums.csv. Every file is written as its rows are
// made. targets.csv has rows only
// for the settings with runs (a shard's own). No targets: the default ladder.
void WriteResultFiles(const std::string& dir, const TExperiment& experiment, TRunSource& runs,
                      const std::string& version, const std::vector<std::int32_t>& targets = {});

}  // namespace rechtecke
