/*
 * Derives figures from a run's result and its setting, and checks a result against the experiment
 * it claims to come from. Improve and Close build the history, the first with a point for each new
 * best total, the second with the end point. PlausibleRun demands that same shape of a result and
 * takes its upper limits from MaxTotal and MaxMicroseconds.
 */
#include "experiment/run.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace rechtecke {

std::optional<std::int32_t> ReachedAt(const TRunResult& run, std::int32_t target) {
  const auto hit = std::find_if(run.History.begin(), run.History.end(),
                                [target](const THistoryPoint& p) { return p.BestTotal <= target; });
  if (hit == run.History.end()) return std::nullopt;
  return hit->Generation;
}

// Returns -1 for no estimate while nothing is made. With 4 made in 10 seconds and 6 left it gives
// 15.
double SecondsLeft(std::int64_t made, std::int64_t left, double elapsed) {
  if (made <= 0) return -1;
  return elapsed / static_cast<double>(made) * static_cast<double>(left);
}

// Each of the n * (n - 1) / 2 pairs counts for at most side * side: Numbers 10 and Size 5 give 45
// * 121 = 5445. The factors are 64-bit before they are multiplied.
std::int64_t MaxTotal(const TParameters& setting) {
  const std::int64_t n = setting.Numbers;
  const std::int64_t side = 2 * std::int64_t{setting.Size} + 1;
  return n * (n - 1) / 2 * side * side;
}

std::int64_t MaxMicroseconds(std::int32_t generations) {
  constexpr std::int64_t kSecond = 1'000'000;
  constexpr std::int64_t kDay = 86'400 * kSecond;
  return std::max(kDay, std::int64_t{generations} * kSecond);
}

bool PlausibleRun(const TRunResult& r, const TExperiment& e) {
  // The run number is checked first, since the setting below is looked up by it.
  if (r.Run < 1 || r.Run > e.RunCount() || !e.InShard(r.Run)) return false;
  const TSetting setting = e.SettingAt(static_cast<std::size_t>(e.SettingIndex(r.Run)));
  const std::int64_t most = MaxTotal(setting);
  const std::int32_t step = e.StepCost(setting);
  // A history goes forward in whole steps and never rises in totals.
  for (std::size_t i = 0; i < r.History.size(); ++i) {
    const THistoryPoint& p = r.History[i];
    if (p.BestTotal < 0 || p.BestTotal > most || p.Generation % step != 0) return false;
    if (i > 0 &&
        (p.Generation <= r.History[i - 1].Generation || p.BestTotal > r.History[i - 1].BestTotal)) {
      return false;
    }
  }
  return r.Microseconds >= 0 && r.Microseconds <= MaxMicroseconds(r.Generations) &&
         r.Generations >= step && r.Generations <= e.SpentBudget(setting) && !r.History.empty() &&
         r.History.front().Generation == step && r.History.back().Generation == r.Generations &&
         r.History.back().BestTotal == r.BestTotal && r.Finished == e.Reached(r.BestTotal) &&
         (r.Finished || r.Generations == e.SpentBudget(setting));
}

void Improve(std::vector<THistoryPoint>& history, std::int32_t generation, std::int32_t bestTotal) {
  if (history.empty() || bestTotal < history.back().BestTotal) {
    history.push_back({generation, bestTotal});
  }
}

// An improvement in the last generation has already left its point there; a second one would break
// the strict rise that PlausibleRun asks for.
void Close(std::vector<THistoryPoint>& history, std::int32_t generations, std::int32_t bestTotal) {
  if (history.empty() || history.back().Generation != generations) {
    history.push_back({generations, bestTotal});
  }
}

// The binary search needs runs_ in ascending order of Run; last is included.
void TRunsInMemory::Visit(std::int64_t first, std::int64_t last,
                          const std::function<void(const TRunResult&)>& visit) {
  auto at = std::lower_bound(runs_.begin(), runs_.end(), first,
                             [](const TRunResult& r, std::int64_t run) { return r.Run < run; });
  for (; at != runs_.end() && at->Run <= last; ++at) visit(*at);
}

}  // namespace rechtecke
