/*
 * Makes single runs of an experiment and hands out stored runs by number. A TRunner keeps one
 * search engine for all its runs and sets the random state anew before each, while TRunsInMemory
 * walks a range of finished runs.
 */
#include "experiment/run.h"

#include <algorithm>
#include <chrono>

namespace rechtecke {

TRunner::TRunner(const TExperiment& experiment)
    : experiment_(experiment), settings_(experiment.Settings()) {
  search_.CreatePopulation();
}

TRunResult TRunner::Run(std::int64_t run) {
  const auto start = std::chrono::steady_clock::now();
  const TSetting& setting = settings_[static_cast<std::size_t>(experiment_.SettingIndex(run))];
  TFixedView view(OffspringParams(setting, experiment_.Width, experiment_.Height));
  // The state depends on the repetition and not on the setting, so all settings start a given
  // repetition alike.
  search_.Random() = TRandom(experiment_.StartState(experiment_.Repetition(run)));

  TRunResult result;
  result.Run = run;
  const TSearchRun done = RunSearch(
      search_, setting, experiment_.Width, experiment_.Height, experiment_.MaxGenerations, view,
      [&result](std::int32_t generation, const TGenerationRecord& record) {
        if (result.History.empty() || record.BestTotal < result.History.back().BestTotal) {
          result.History.push_back({generation, record.BestTotal});
        }
        return true;
      });
  result.Generations = done.Generations;
  // Only improvements are recorded above, so a run that ends without one gets its last generation
  // added here. Needs at least one recorded generation.
  if (result.History.back().Generation != result.Generations) {
    result.History.push_back({result.Generations, done.Last.BestTotal});
  }
  result.BestTotal = done.Last.BestTotal;
  result.Finished = done.Last.Finished();
  result.Microseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
  return result;
}

void TRunsInMemory::Visit(std::int64_t first, std::int64_t last,
                          const std::function<void(const TRunResult&)>& visit) {
  // The binary search needs runs_ sorted by run number; gaps are allowed, and both ends of the
  // range are included.
  auto at = std::lower_bound(runs_.begin(), runs_.end(), first,
                             [](const TRunResult& r, std::int64_t run) { return r.Run < run; });
  for (; at != runs_.end() && at->Run <= last; ++at) visit(*at);
}

}  // namespace rechtecke
