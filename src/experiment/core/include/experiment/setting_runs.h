#pragma once

// One setting's runs as the summary and the comparison read them: private
// to the experiment library.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"
#include "experiment/setting_outcome.h"

namespace rechtecke {

// The outcomes of one setting's runs, added one by one and then sorted;
// seconds in microseconds. Generations count an unfinished run as infinite,
// so after Sort the finished runs' generations come first.
struct TSettingRuns {
  std::vector<double> GenerationsAll;
  std::vector<std::int32_t> BestTotals;
  std::vector<std::int64_t> Seconds;
  std::int64_t Finished = 0;
  double GenerationSum = 0;                   // of every run, finished or not
  std::vector<double> UnfinishedGenerations;  // sorted

  void Add(const TRunResult& r);
  void Sort();
  std::span<const double> FinishedGenerations() const {
    return std::span<const double>(GenerationsAll).first(static_cast<std::size_t>(Finished));
  }
};

// A number of its own for every setting, which seeds its bootstrap streams.
std::uint64_t SettingKey(const TSetting& setting);

// A setting's ERT and median over all its runs, which summary.csv shows and
// the plots mark.
TSettingComparison Outcome(const TSettingRuns& p);

}  // namespace rechtecke
