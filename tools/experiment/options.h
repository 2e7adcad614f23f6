#pragma once

#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "tune.h"

namespace rechtecke {

// The command line of rechtecke-experiment: a run, a merge of shards, an
// export of a finished experiment in another program's format, or a tuning
// with irace.
struct TExperimentOptions {
  enum class TMode { kRun, kMerge, kExport, kTune, kHelp, kVersion } Mode = TMode::kRun;
  TExperiment Experiment;
  std::string Out;
  int Jobs = 1;
  bool Plot = false;
  std::vector<std::int32_t> Targets;   // of targets.csv; empty: the default ladder
  std::uint64_t MaxOutputBytes = 0;    // what the result files may take
  std::vector<std::string> ShardDirs;  // merge
  std::string ExportFolder;            // export: the experiment's folder
  bool Zip = false;                    // export: also Out.zip
  TTuning Tuning;                      // tune
  std::string HelpText;
};

// Parses args (without the program name). Throws std::invalid_argument with a
// one-line message naming the option and what it accepts.
TExperimentOptions ParseExperimentOptions(const std::vector<std::string>& args);

}  // namespace rechtecke
