/*
 * Works through the shard's runs in slices, so that the caller regains control between calls. The
 * size of runs_ is both the number of completed runs and the place of the next one, and Started
 * tells whether that one is under way.
 */
#include "experiment/sliced_runs.h"

#include "experiment/runner.h"

namespace rechtecke {

struct TSlicedRuns::TState {
  explicit TState(const TExperiment& experiment) : Runner(experiment) {}
  TRunner Runner;
  bool Started = false;
};

TSlicedRuns::TSlicedRuns(const TExperiment& experiment)
    : experiment_(experiment), state_(std::make_unique<TState>(experiment)) {
  runs_.reserve(static_cast<std::size_t>(experiment.ShardRunCount()));
}

TSlicedRuns::~TSlicedRuns() = default;

bool TSlicedRuns::Done() const {
  return static_cast<std::int64_t>(runs_.size()) == experiment_.ShardRunCount();
}

bool TSlicedRuns::Advance(std::int32_t steps) {
  if (Done()) return true;
  if (!state_->Started) {
    state_->Runner.Start(experiment_.ShardRun(static_cast<std::int64_t>(runs_.size())));
    state_->Started = true;
  }
  // A call completes at most one run; the next run starts with the following call.
  if (state_->Runner.Advance(steps)) {
    runs_.push_back(state_->Runner.Take());
    state_->Started = false;
  }
  return Done();
}

}  // namespace rechtecke
