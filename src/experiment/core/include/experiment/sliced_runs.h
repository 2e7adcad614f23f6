#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// An experiment's runs made one after another in memory, a few generations
// at a time, for a front end that shares its thread with other work (the
// page): the same runs, with the same histories, as the experiment's own
// command makes.
class TSlicedRuns {
 public:
  explicit TSlicedRuns(const TExperiment& experiment);
  ~TSlicedRuns();
  TSlicedRuns(const TSlicedRuns&) = delete;
  TSlicedRuns& operator=(const TSlicedRuns&) = delete;

  // Up to `steps` generation steps of the runs still to make; true when
  // every run is made.
  bool Advance(std::int32_t steps);
  bool Done() const;
  // The runs made so far, in run order.
  const std::vector<TRunResult>& Runs() const { return runs_; }

 private:
  struct TState;
  const TExperiment& experiment_;
  std::unique_ptr<TState> state_;
  std::vector<TRunResult> runs_;
};

}  // namespace rechtecke
