#pragma once

#include <cstddef>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"
#include "experiment/statistics.h"

namespace rechtecke {

// One comparison of two settings of a problem: a two-sided Mann-Whitney test
// of their generations over all runs (an unfinished run tied above every
// finished one), its p-value Holm-adjusted over the comparisons of the
// problem, and Vargha and Delaney's A12: the chance that a run of Other
// needs fewer generations than a run of Setting, ties counting one half.
// With a reference, Other is the reference.
struct TComparison {
  std::size_t Setting = 0, Other = 0;  // indices of the experiment's settings
  double P = 1, PHolm = 1, A12 = 0.5;
  bool Indistinguishable = true;  // p_holm >= 0.05
};

// The comparisons of one problem, given its settings' generations in the
// problem's order, each sorted with unfinished runs infinite. A setting
// without runs (another shard's) takes no part. TCompare::kReference: every
// setting with the problem's reference (none when the reference has no
// runs); TCompare::kAll: every pair, in the order of the settings.
std::vector<TComparison> CompareProblem(const TExperiment& experiment, std::size_t problem,
                                        const std::vector<TCountedSample>& generations);

// Per setting, what the plots mark: its ERT and median over all runs, whether
// it is its problem's reference, and whether it cannot be told apart from
// that reference (as comparison.csv says it).
struct TSettingComparison {
  bool HasRuns = false;
  std::int64_t Runs = 0, Finished = 0;
  double Ert = 0, Median = 0;
  bool Reference = false;
  bool Indistinguishable = false;  // from the reference; the reference itself too
};
// Read a problem at a time: memory holds one problem's outcomes.
std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment, TRunSource& runs);
std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment,
                                                const std::vector<TRunResult>& runs);

}  // namespace rechtecke
