#pragma once

// What is read across budgets and across problems: the best total at fixed
// budgets, the area under the runtime distribution aggregated over the
// problems, and the post-hoc comparison of the settings' ranks after a
// Friedman test.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// The budgets of the fixed-budget view: 10, 100, 1,000, ... below the
// experiment's budget, and the budget itself.
std::vector<std::int32_t> BudgetLadder(std::int32_t maxGenerations);

// A run's best total after `budget` generations: its last improvement at
// or before then (a run that ended earlier keeps its last total).
std::int32_t BestAt(const TRunResult& run, std::int32_t budget);

// A run's share of the area under the runtime distribution, on a log scale
// of generations from 1 to the budget: the mean over the targets of
// 1 - log(g) / log(budget), g the generation at which the run reached the
// target, 0 for a target not reached (with a budget of 1: the share
// reached). The mean of the runs' shares is the area under their ECDF as a
// share of the whole (1: every target at the first generation).
double AreaShare(const TRunResult& run, const std::vector<std::int32_t>& targets,
                 std::int32_t budget);

// The area under a search setting's runtime distribution aggregated over
// the problems (each problem weighing alike, whatever its runs): the mean
// over the problems of the mean of its runs' AreaShare, with a 95 %
// percentile bootstrap interval that resamples the runs within each problem.
// Added a problem at a time, each problem's shares from a stream of its own.
class TAreaUnderEcdf {
 public:
  static constexpr int kResamples = 1000;
  // One problem's runs' shares; `seed` picks its stream.
  void AddProblem(const std::vector<double>& shares, std::uint64_t seed);
  std::size_t Problems() const { return problems_; }
  std::int64_t Runs() const { return runs_; }
  // Nothing without a problem.
  struct TArea {
    double Area = 0, Low = 0, High = 0;
  };
  std::optional<TArea> Area() const;

 private:
  double sum_ = 0;
  std::vector<double> resampled_;  // per resample, the sum of the problems' means
  std::size_t problems_ = 0;
  std::int64_t runs_ = 0;
};

// The distribution function of the studentized range of k independent
// standard normal values (infinite degrees of freedom), and its quantile.
double StudentizedRangeCdf(double q, int k);
double StudentizedRangeQuantile(double p, int k);

// Nemenyi's post-hoc test of k treatments ranked in n blocks: for two mean
// ranks, the p-value of their difference, P(range > |Ri - Rj| sqrt(2) /
// sqrt(k (k + 1) / (6 n))) (scikit-posthocs' posthoc_nemenyi_friedman), and
// the critical difference at 5 %, q(0.95, k) / sqrt(2) sqrt(k (k + 1) / (6 n))
// (Demšar 2006).
double NemenyiP(double meanRankA, double meanRankB, int k, std::int64_t n);
double CriticalDifference(int k, std::int64_t n);

}  // namespace rechtecke
