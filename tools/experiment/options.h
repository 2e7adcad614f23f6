#pragma once

#include <optional>
#include <string>
#include <vector>

#include "experiment/experiment.h"

// The command line of rechtecke-experiment: a run, or a merge of shards.
struct ExperimentOptions {
  enum class Mode { kRun, kMerge, kHelp, kVersion } mode = Mode::kRun;
  TExperiment experiment;
  std::string out;
  int jobs = 1;
  bool plot = false;
  std::vector<std::int32_t> targets;   // of targets.csv; empty: the default ladder
  std::vector<std::string> shardDirs;  // merge
  std::string helpText;
};

// The most runs one experiment may have.
inline constexpr std::int64_t kMaxRuns = 10'000'000;

// Parses args (without the program name). Throws std::invalid_argument with a
// one-line message naming the option and what it accepts.
ExperimentOptions ParseExperimentOptions(const std::vector<std::string>& args);
