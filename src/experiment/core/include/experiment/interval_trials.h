#pragma once

// The intervals for the ERT and the ERT ratio that were tried against the
// studentized bootstrap on the log scale (BootstrapErtT, BootstrapErtRatio)
// where every run finishes, and there a heavy tail of slow runs that a
// sample misses keeps that interval's upper end too low. None of them held
// its level better (rechtecke-coverage measures them all on a pool of
// runs), so the tool keeps the bootstrap-t; these are here so that the
// claim can be measured again. Each works on the log of the estimate, as
// the bootstrap-t does, and keeps its ends within what the success rates
// alone bound, and where a setting has no finished run or a single run it
// gives what the bootstrap-t gives.

#include <cstdint>
#include <optional>
#include <span>

#include "experiment/ert_intervals.h"
#include "experiment/statistics.h"

namespace rechtecke {

enum class TIntervalTrial {
  // Efron's bias-corrected and accelerated percentile interval: the
  // resamples' log estimates, read at levels moved by the share of them
  // below the sample's (the bias) and by the jackknife's skewness of the
  // leave-one-out estimates (the acceleration).
  Bca,
  // No resampling: the delta method's standard error of the log estimate,
  // its ends moved by the first Cornish-Fisher term of the studentized
  // statistic, kappa (2 z^2 + 1) / 6, with kappa the estimate's skewness
  // from the third moment of each run's influence.
  DeltaSkew,
  // The bootstrap-t calibrated by a second bootstrap (Beran's prepivoting):
  // every resample is resampled `inner` times, the share of its inner t at
  // or below its own t is that resample's level, and the outer t are read
  // at the 2.5 % and 97.5 % points of those levels instead of at 2.5 % and
  // 97.5 %.
  DoubleBootstrapT,
};

// The method's name as the coverage table prints it.
const char* IntervalTrialName(TIntervalTrial trial);

// The 95 % interval of the ERT of runs, as BootstrapErtT takes them; the
// draws come from a stream seeded by `seed` alone.
TInterval TrialErtInterval(TIntervalTrial trial, std::span<const double> finished,
                           std::span<const double> unfinished, double budget, std::uint64_t seed,
                           int resamples = 1000, int inner = 200);

// The ratio of the ERT of runs A to that of B with its 95 % interval, as
// BootstrapErtRatio takes and gives them (both samples resampled from one
// stream, A's runs first).
std::optional<TErtRatio> TrialErtRatio(TIntervalTrial trial, std::span<const double> finishedA,
                                       std::span<const double> unfinishedA,
                                       std::span<const double> finishedB,
                                       std::span<const double> unfinishedB, double budget,
                                       std::uint64_t seed, int resamples = 1000, int inner = 200);

}  // namespace rechtecke
