#pragma once

#include <cstdint>
#include <vector>

#include "experiment/experiment.h"
#include "main/search.h"

// One point of a run's history: the best total after a generation.
struct THistoryPoint {
  std::int32_t Generation = 0;
  std::int32_t BestTotal = 0;
  friend bool operator==(const THistoryPoint&, const THistoryPoint&) = default;
};

// What one run of an experiment gives.
struct TRunResult {
  std::int64_t Run = 0;
  std::int32_t Generations = 0;
  std::int32_t BestTotal = 0;
  bool Finished = false;
  std::int64_t Microseconds = 0;
  std::vector<THistoryPoint> History;
};

// Which generations a history keeps: every one up to 1,000, then about 50 per
// tenfold, evenly spaced on a log scale (each kept generation at least
// 10^(1/50) times the one before), and always the last. Integer arithmetic
// only, so every machine keeps the same points.
class THistorySampler {
 public:
  bool Keeps(std::int32_t generation) {
    if (generation <= kEveryUpTo) return true;
    if (generation < next_) return false;
    next_ = generation + std::max<std::int64_t>(1, std::int64_t{generation} * 4713 / 100000);
    return true;
  }

 private:
  static constexpr std::int32_t kEveryUpTo = 1000;
  std::int64_t next_ = kEveryUpTo + 1;
};

// Runs experiments' searches on one engine, one after another. A run is one
// press of "Rechtecke erstellen" from a given random state: seed the layouts,
// then generation steps until the best total is at most DoneThreshold or
// MaxGenerations steps have been made. Nothing is drawn.
class TRunner {
 public:
  explicit TRunner(const TExperiment& experiment);
  TRunResult Run(std::int64_t run);

 private:
  const TExperiment& experiment_;
  std::vector<TSetting> settings_;
  TSearch search_;
};
