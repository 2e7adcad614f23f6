#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// The result files of runs in memory (in run order), as WriteResultFiles
// writes them: written into a scratch folder and read back.
std::string RunsCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs);
std::string ComparisonCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs);
std::string TargetsCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs,
                       const std::vector<std::int32_t>& targets);

}  // namespace rechtecke
