#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/history_point.h"
#include "experiment/experiment.h"

namespace rechtecke {

// What one run of an experiment gives. Its history holds generation 1,
// every generation whose best total is below every earlier one, and the
// last generation: exactly when the run reached any total. In an experiment
// that counts evaluations (TExperiment::InEvaluations) every "generation"
// here is a count of evaluations at the end of a step: the run's cost,
// and its history's points, the first at the first step's cost.
struct TRunResult {
  std::int64_t Run = 0;
  std::int32_t Generations = 0;
  std::int32_t BestTotal = 0;
  bool Finished = false;
  std::int64_t Microseconds = 0;
  std::vector<THistoryPoint> History;
};

// The generation at which a run's best total first came to `target` or below,
// or nothing when it never did: what "reached" means in every result file
// and plot.
std::optional<std::int32_t> ReachedAt(const TRunResult& run, std::int32_t target);

// The seconds that `left` more runs will take at the pace of the `made`
// runs that took `elapsed` seconds; -1 before a run is made. What the
// tool's progress line and the page's say.
double SecondsLeft(std::int64_t made, std::int64_t left, double elapsed);

// The largest total a layout of the setting can have: every pair of its
// squares overlapping whole (under 2^31 for every setting the ranges allow).
std::int64_t MaxTotal(const TParameters& setting);

// The most microseconds a run may report: a day, or a second a generation
// for a longer run (a generation takes well under a millisecond at the
// largest setting). Beyond that a figure is damage, not a measurement.
std::int64_t MaxMicroseconds(std::int32_t generations);

// Whether the experiment could have made this run: its number in the
// experiment and shard; one step to the budget, unfinished only at the
// budget; a history from the first step that goes forward and never rises, and
// ends at the run's last generation with its best total; totals from 0 to
// MaxTotal; finished exactly when the best total ends a search; seconds
// from 0 to MaxMicroseconds. Every reader of runs (the journal, merge, the
// folder reader) holds them to it.
bool PlausibleRun(const TRunResult& run, const TExperiment& experiment);

// Keeps a run's history by its rule above as its generations come in:
// Improve for every generation, Close once with the run's last.
void Improve(std::vector<THistoryPoint>& history, std::int32_t generation, std::int32_t bestTotal);
void Close(std::vector<THistoryPoint>& history, std::int32_t generations, std::int32_t bestTotal);

// The runs of an experiment, read in run order as often as its results need:
// from memory, or from a journal on disk.
class TRunSource {
 public:
  virtual ~TRunSource() = default;
  // Calls visit with each run numbered first..last that the source holds,
  // in run order.
  virtual void Visit(std::int64_t first, std::int64_t last,
                     const std::function<void(const TRunResult&)>& visit) = 0;
};

// Runs held in memory, in run order.
class TRunsInMemory final : public TRunSource {
 public:
  explicit TRunsInMemory(const std::vector<TRunResult>& runs) : runs_(runs) {}
  void Visit(std::int64_t first, std::int64_t last,
             const std::function<void(const TRunResult&)>& visit) override;

 private:
  const std::vector<TRunResult>& runs_;
};

}  // namespace rechtecke
