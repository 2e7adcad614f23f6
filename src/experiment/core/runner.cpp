/*
 * Carries out one run of the search at a time and measures its computing time. Start prepares the
 * random state and the loop, Advance steps it and records improvements, and Take completes the
 * result and hands it out; they must be called in that order, as Run does. The loop is dropped by
 * Take, so another Start is needed before the next Advance.
 */
#include "experiment/runner.h"

#include <chrono>
#include <limits>
#include <utility>

namespace rechtecke {

namespace {

std::int64_t Microseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

}  // namespace

// TSearch starts with its ten empty layouts.
TRunner::TRunner(const TExperiment& experiment) : experiment_(experiment) {}

TRunResult TRunner::Run(std::int64_t run) {
  Start(run);
  while (!Advance(std::numeric_limits<std::int32_t>::max())) {
  }
  return Take();
}

void TRunner::Start(std::int64_t run) {
  const TSetting setting =
      experiment_.SettingAt(static_cast<std::size_t>(experiment_.SettingIndex(run)));
  // The state derives from the repetition, not from the run number itself.
  search_.Random() = TRandom(experiment_.StartState(experiment_.Repetition(run)));
  result_ = TRunResult{};
  result_.Run = run;
  // The old loop was given *view_, so it goes before the view is replaced.
  loop_.reset();
  view_.emplace(OffspringParams(setting, experiment_.Width, experiment_.Height));
  const auto start = std::chrono::steady_clock::now();
  loop_.emplace(search_, setting, experiment_.Width, experiment_.Height, experiment_.MaxGenerations,
                *view_);
  result_.Microseconds += Microseconds(start);
}

bool TRunner::Advance(std::int32_t steps) {
  const auto start = std::chrono::steady_clock::now();
  for (std::int32_t i = 0; i < steps && !loop_->Ended(); ++i) {
    const TGenerationRecord& record = loop_->Step();
    Improve(result_.History, loop_->Run().Generations, record.BestTotal);
  }
  // Adds up over the slices and the setup in Start, so pauses between calls are not counted.
  result_.Microseconds += Microseconds(start);
  return loop_->Ended();
}

TRunResult TRunner::Take() {
  // The loop's values are all read before the reset below, since done may refer into it.
  const TSearchRun& done = loop_->Run();
  result_.Generations = done.Generations;
  Close(result_.History, done.Generations, done.Last.BestTotal);
  result_.BestTotal = done.Last.BestTotal;
  result_.Finished = done.Last.Finished();
  loop_.reset();
  return std::move(result_);
}

}  // namespace rechtecke
