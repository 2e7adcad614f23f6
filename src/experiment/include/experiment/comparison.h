#pragma once

#include <optional>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// Every setting against the reference, the one with the least expected
// running time (ties: the least median over all runs, then the earliest):
// a two-sided Mann-Whitney test of the generations over all runs, Holm's
// correction over the other settings, and Vargha and Delaney's A12 (the
// chance that a reference run needs fewer generations). A setting without
// runs (another shard's) has HasRuns false and takes no part.
struct TSettingComparison {
  bool HasRuns = false;
  double Ert = 0, Median = 0;
  bool Reference = false;
  std::optional<double> P, PHolm, A12;
  bool Indistinguishable = false;  // p_holm >= 0.05, or the reference itself
};
std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment, TRunSource& runs);
std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment,
                                                const std::vector<TRunResult>& runs);

}  // namespace rechtecke
