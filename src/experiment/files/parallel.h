#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// Makes the runs of the experiment's shard that `todo` marks by their
// place in the shard (TExperiment::ShardPosition), in run order, on `jobs`
// threads (jobs >= 1), each thread with an engine of its own, handing the
// results to `done` under a lock in run order, and calls `tick` on this
// thread about four times a second until all are made. A bit a run of the
// shard and at most 64 results a thread waiting for an earlier run: nothing
// else grows with the runs. The first exception of a run ends the others and
// is thrown again here (results that waited for an earlier run are not
// handed on).
void RunInParallel(const TExperiment& experiment, const std::vector<bool>& todo, int jobs,
                   const std::function<void(TRunResult&&)>& done,
                   const std::function<void()>& tick);

}  // namespace rechtecke
