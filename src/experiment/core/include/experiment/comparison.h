#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "experiment/ert_intervals.h"
#include "experiment/experiment.h"
#include "experiment/run.h"
#include "experiment/setting_outcome.h"
#include "experiment/statistics.h"

namespace rechtecke {

// One comparison of two settings of a problem: a two-sided Mann-Whitney test
// of their generations over all runs (an unfinished run tied above every
// finished one), its p-value Holm-adjusted over the comparisons of the
// problem (or of the experiment), and Vargha and Delaney's A12: the chance
// that a run of Other needs fewer generations than a run of Setting, ties
// counting one half, with its 95 % interval (A12Interval). With the
// effects, also Setting's ERT over Other's with its interval
// (BootstrapErtRatio; nothing when neither has a finished run). Power is
// the chance that the test at Holm's strictest level (0.05 over the
// family's comparisons) finds an A12 of 0.42 or 0.58 with these runs
// (MannWhitneyPower). With a reference, Other is the reference.
struct TComparison {
  std::size_t Setting = 0, Other = 0;  // indices of the experiment's settings
  std::int64_t Runs = 0, OtherRuns = 0;
  double P = 1, PHolm = 1, A12 = 0.5;
  TInterval A12Bounds{0, 1};
  std::optional<TErtRatio> Ratio;
  double Power = 0;
  bool Indistinguishable = true;  // p_holm >= 0.05
};
inline constexpr double kPowerA12 = 0.42;

// A setting's runs as the comparisons read them: the generations of all
// runs, an unfinished run's infinite, and those that the unfinished runs
// spent.
struct TSettingSample {
  TCountedSample Generations, Unfinished;
};

// The comparisons of one problem, given its settings' samples in the
// problem's order. A setting without runs (another shard's) takes no part.
// TCompare::kReference: every setting with the problem's reference (none
// when the reference has no runs); TCompare::kAll: every pair, in the order
// of the settings. Holm's adjustment and the power are over the problem's
// comparisons; the ERT ratios only when `effects` is set.
std::vector<TComparison> CompareProblem(const TExperiment& experiment, std::size_t problem,
                                        const std::vector<TSettingSample>& samples,
                                        bool effects = true);

// Holm's adjustment and the power over a family of comparisons (a
// problem's, or the whole experiment's with THolm::kExperiment).
void AdjustFamily(std::span<TComparison> family);

// Read a problem at a time: memory holds one problem's outcomes.
std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment, TRunSource& runs,
                                                bool effects = false);
std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment,
                                                const std::vector<TRunResult>& runs,
                                                bool effects = false);

}  // namespace rechtecke
