#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"
#include "experiment/statistics.h"
#include "experiment/summary.h"

namespace rechtecke {

// summary.csv of runs in memory, which must be in run order. Only the runs
// given are counted: a shard's own, or all after a merge. WriteResultFiles
// makes every file from a TRunSource instead, a problem at a time: it reads
// the runs in run order twice (once for the default targets) and holds one
// setting's outcomes and one problem's generations, never a history and
// nothing that grows with the number of problems but the rank sums of
// ranking.csv.
std::string SummaryCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs);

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
