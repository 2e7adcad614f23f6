#include "experiment/run.h"

#include <algorithm>
#include <chrono>

namespace {

// A view with nothing to show and fixed parameters.
class THeadlessView final : public TSearchView {
 public:
  THeadlessView(const TSetting& setting, const TExperiment& experiment)
      : params_{.M = setting.Mutate,
                .V = setting.Variation,
                .S = setting.Size,
                .W = experiment.Width,
                .H = experiment.Height} {}
  TCanvas* PictureCanvas() override { return nullptr; }
  void ShowBestTotal(std::int32_t /*total*/) override {}
  void ShowFinished() override {}
  TOffspringParams ReadOffspringParams() override { return params_; }

 private:
  TOffspringParams params_;
};

}  // namespace

TRunner::TRunner(const TExperiment& experiment)
    : experiment_(experiment), settings_(experiment.Settings()) {
  search_.CreatePopulation();
}

TRunResult TRunner::Run(std::int64_t run) {
  const auto start = std::chrono::steady_clock::now();
  const TSetting& setting = settings_[static_cast<std::size_t>(experiment_.SettingIndex(run))];
  THeadlessView view(setting, experiment_);
  search_.Random() = TRandom(experiment_.StartState(experiment_.Repetition(run)));
  search_.Restart(setting.Numbers, setting.Size, experiment_.Width, experiment_.Height, nullptr);

  TRunResult result;
  result.Run = run;
  TGenerationRecord record;
  do {
    record = search_.Evolve(view);
    ++result.Generations;
    if (result.History.empty() || record.BestTotal < result.History.back().BestTotal) {
      result.History.push_back({result.Generations, record.BestTotal});
    }
  } while (!record.Finished() && result.Generations < experiment_.MaxGenerations);
  if (result.History.back().Generation != result.Generations) {
    result.History.push_back({result.Generations, record.BestTotal});
  }
  result.BestTotal = record.BestTotal;
  result.Finished = record.Finished();
  result.Microseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
  return result;
}

void TRunsInMemory::Visit(std::int64_t first, std::int64_t last,
                          const std::function<void(const TRunResult&)>& visit) {
  auto at = std::lower_bound(runs_.begin(), runs_.end(), first,
                             [](const TRunResult& r, std::int64_t run) { return r.Run < run; });
  for (; at != runs_.end() && at->Run <= last; ++at) visit(*at);
}
