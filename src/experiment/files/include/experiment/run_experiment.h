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

// How RunExperiment runs an experiment and tells of it.
struct TRunSettings {
  int Jobs = 1;           // runs at a time, at least 1
  std::string Version{};  // the program's, which experiment.json names
  // targets.csv's targets; empty: the default ladder.
  std::vector<std::int32_t> Targets{};
  // What the output's estimate is held to before the first run
  // (CheckOutputSize).
  std::uint64_t MaxOutputBytes = kDefaultMaxOutputBytes;
  // Called now and then from this thread while runs go on; may be empty.
  std::function<void(const TProgress&)> Progress{};
  // What a user should read (lines of the journal that were skipped), one
  // line each without its newline; may be empty. The library writes to no
  // stream of its own.
  std::function<void(const std::string&)> Notice{};
};

// Runs the experiment's shard into dir: dir is created when missing, and
// refused when it holds another experiment. Runs finished earlier (read from
// the journal) are kept; the missing ones run Jobs at a time, each appended
// to the journal as it ends. Then the result set is written from the
// journal (WriteResultFiles: every result file and checksums.csv). Memory
// holds the place of each run in the journal, never all their histories.
void RunExperiment(const TExperiment& experiment, const std::string& dir,
                   const TRunSettings& settings);

}  // namespace rechtecke
