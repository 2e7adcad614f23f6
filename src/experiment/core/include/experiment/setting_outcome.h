#pragma once

#include <cstdint>
#include <optional>

#include "experiment/ert_intervals.h"
#include "experiment/statistics.h"

namespace rechtecke {

// Per setting, what the plots mark: its ERT and median over all runs, whether
// it is its problem's reference, and whether it cannot be told apart from
// that reference (as comparison.csv says it).
// With `effects`, also what comparison.csv says of it against the
// reference: A12 (the chance that a run of the reference needs fewer
// generations than one of this setting) and its ERT over the reference's.
struct TSettingComparison {
  bool HasRuns = false;
  std::int64_t Runs = 0, Finished = 0;
  double Ert = 0, Median = 0;
  bool Reference = false;
  bool Indistinguishable = false;  // from the reference; the reference itself too
  std::optional<double> A12;
  std::optional<TErtRatio> Ratio;
};

}  // namespace rechtecke
