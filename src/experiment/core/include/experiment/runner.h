#pragma once

// The engine behind an experiment's runs: private to the experiment library,
// so that no experiment header shows the engine.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "algorithms/algorithm.h"
#include "engine/search.h"
#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// Runs experiments' searches, one after another. A run of the window's
// search is one press of "Rechtecke erstellen" from a given random state:
// seed the layouts, then generation steps until the best total is at most
// the experiment's target or the budget is spent. Any other algorithm runs
// behind TAlgorithm from the same state. Nothing is drawn. A run is made
// whole (Run) or in slices (Start, then Advance until it returns true, then
// Take).
class TRunner {
 public:
  explicit TRunner(const TExperiment& experiment);
  ~TRunner();
  TRunner(const TRunner&) = delete;
  TRunner& operator=(const TRunner&) = delete;
  TRunResult Run(std::int64_t run);

  void Start(std::int64_t run);
  // Makes up to `steps` more generations of the started run (for any other
  // algorithm, as many evaluations as that many generations of the
  // window's search make); true when the run has ended.
  bool Advance(std::int32_t steps);
  // The ended run's result; the runner is then free for the next Start.
  TRunResult Take();

 private:
  bool AdvanceAlgorithm(std::int32_t steps);

  const TExperiment& experiment_;
  TSetting setting_;
  TSearch search_;
  std::optional<TFixedView> view_;
  std::optional<TSearchLoop> loop_;
  // Each other algorithm of the list, made when its first run starts.
  std::vector<std::unique_ptr<TAlgorithm>> algorithms_;
  TAlgorithm* algorithm_ = nullptr;  // the started run's, when not the window's search
  TRunResult result_;
};

}  // namespace rechtecke
