#pragma once

// The engine behind an experiment's runs: private to the experiment library,
// so that no experiment header shows the engine.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/search.h"
#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// Runs experiments' searches on one engine, one after another. A run is one
// press of "Rechtecke erstellen" from a given random state: seed the layouts,
// then generation steps until the best total is at most DoneThreshold or
// MaxGenerations steps have been made. Nothing is drawn. A run is made whole
// (Run) or in slices (Start, then Advance until it returns true, then Take).
class TRunner {
 public:
  explicit TRunner(const TExperiment& experiment);
  TRunResult Run(std::int64_t run);

  void Start(std::int64_t run);
  // Makes up to `steps` more generations of the started run; true when the
  // run has ended.
  bool Advance(std::int32_t steps);
  // The ended run's result; the runner is then free for the next Start.
  TRunResult Take();

 private:
  const TExperiment& experiment_;
  TSearch search_;
  std::optional<TFixedView> view_;
  std::optional<TSearchLoop> loop_;
  TRunResult result_;
};

}  // namespace rechtecke
