#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/results.h"
#include "experiment/run.h"

namespace rechtecke {

struct TProgress {
  std::int64_t Done = 0;    // runs of this shard finished, earlier ones included
  std::int64_t Total = 0;   // runs of this shard
  double SecondsLeft = -1;  // an estimate, or -1 before the first run ends
};

// Refuses (TExperimentRefused, nothing written) an experiment whose estimate
// passes maxBytes or, when dir holds no experiment yet, the free space of the
// file system that holds dir (or would hold it), naming the figure and
// --max-output-size.
void CheckOutputSize(const TExperiment& experiment, const std::vector<std::int32_t>& targets,
                     const std::string& dir, std::uint64_t maxBytes);

// Runs the experiment's shard into dir: dir is created when missing, and
// refused when it holds another experiment. Runs finished earlier (read from
// the journal) are kept; the missing ones run `jobs` at a time, each
// appended to the journal as it ends. Then the result set is written from
// the journal (WriteResultFiles: every result file and checksums.csv), with
// targets.csv for the given targets or the default ladder. `progress` is
// called now and then from this thread while runs go on. Memory holds the
// place of each run in the journal, never all their histories. jobs >= 1.
// Before the first run, the output's estimate is held to maxOutputBytes
// (CheckOutputSize). What a user should read (lines of the journal that
// were skipped) goes to `notice`, one line each, without its newline; the
// library writes to no stream of its own.
void RunExperiment(const TExperiment& experiment, const std::string& dir, int jobs,
                   const std::string& version,
                   const std::function<void(const TProgress&)>& progress,
                   const std::vector<std::int32_t>& targets = {},
                   std::uint64_t maxOutputBytes = kDefaultMaxOutputBytes,
                   const std::function<void(const std::string&)>& notice = nullptr);

}  // namespace rechtecke
