#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// summary.csv and history.csv of runs in memory, which must be in run order
// (the page shows the one and saves the other). Only the runs given are
// counted: a shard's own, or all after a merge. WriteResultFiles makes every
// file from a TRunSource instead, reading it in run order a few times and
// holding at most two settings' outcomes (never a history) at once.
std::string SummaryCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs);
std::string HistoryCsv(const std::vector<TRunResult>& runs);

// The targets of the fixed-target view: 100, 200, 500, 1000, ... up to the
// largest best total of any run's first generation (100 at least).
std::vector<std::int32_t> DefaultTargets(const std::vector<TRunResult>& runs);
std::vector<std::int32_t> DefaultTargets(const TExperiment& experiment, TRunSource& runs);

// Writes runs.csv, summary.csv, comparison.csv, targets.csv, history.csv and
// experiment.json into dir, all or nothing (WriteFilesAtomically), and last
// checksums.csv; runs.csv and history.csv are written as the runs are read.
// No targets: the default ladder.
void WriteResultFiles(const std::string& dir, const TExperiment& experiment, TRunSource& runs,
                      const std::string& version, const std::vector<std::int32_t>& targets = {});

}  // namespace rechtecke
