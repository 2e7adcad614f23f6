#pragma once

// One setting's runs as the summary and the comparison read them: private
// to the experiment library.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "experiment/comparison.h"
#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// The outcomes of one setting's runs, each sorted; seconds in microseconds.
// Generations count an unfinished run as infinite, so the finished runs'
// generations come first.
struct TSettingRuns {
  std::vector<double> GenerationsAll;
  std::vector<std::int32_t> BestTotals;
  std::vector<std::int64_t> Seconds;
  std::int64_t Finished = 0;
  double GenerationSum = 0;                   // of every run, finished or not
  std::vector<double> UnfinishedGenerations;  // sorted
  std::span<const double> FinishedGenerations() const {
    return std::span<const double>(GenerationsAll).first(static_cast<std::size_t>(Finished));
  }
};

enum class TOutcomes { kAll, kGenerations };

// One setting's outcomes, read from the source; only the generations when
// that is all that is asked for.
TSettingRuns SettingRuns(const TExperiment& experiment, TRunSource& runs, std::size_t s,
                         TOutcomes wanted = TOutcomes::kAll);

// A setting's ERT and median over all its runs, which summary.csv shows and
// the comparison chooses its reference by.
TSettingComparison Outcome(const TSettingRuns& p);

// Completes the comparison of settings whose outcomes are known: the
// reference, and every other setting's tests against it.
void CompareWithReference(const TExperiment& experiment, TRunSource& runs,
                          std::vector<TSettingComparison>& rows);

}  // namespace rechtecke
