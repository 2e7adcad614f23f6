/*
 * Carries out one run at a time, either in the built-in loop for the choice named "ea" or through
 * an algorithm from MakeAlgorithm. Start prepares the run, Advance takes it on in slices until it
 * returns true, and Take hands over the result; Run does all three. A non-null algorithm_ marks
 * the second path, and result_ gathers history and time on both.
 */
#include "experiment/runner.h"

#include <algorithm>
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
TRunner::TRunner(const TExperiment& experiment)
    : experiment_(experiment), algorithms_(experiment.Algorithms.size()) {}

TRunner::~TRunner() = default;

TRunResult TRunner::Run(std::int64_t run) {
  Start(run);
  while (!Advance(std::numeric_limits<std::int32_t>::max())) {
  }
  return Take();
}

void TRunner::Start(std::int64_t run) {
  setting_ = experiment_.SettingAt(static_cast<std::size_t>(experiment_.SettingIndex(run)));
  const std::uint32_t state = experiment_.StartState(experiment_.Repetition(run));
  result_ = TRunResult{};
  result_.Run = run;
  // The old loop goes before view_, with which it was built, is replaced below.
  loop_.reset();
  algorithm_ = nullptr;
  const auto start = std::chrono::steady_clock::now();
  const TAlgorithmChoice& choice = experiment_.Algorithms[setting_.Algorithm];
  if (choice.Name == "ea") {
    search_.Random() = TRandom(state);
    view_.emplace(OffspringParams(setting_, experiment_.Width, experiment_.Height));
    loop_.emplace(search_, setting_, experiment_.Width, experiment_.Height,
                  experiment_.SpentBudget(setting_) / experiment_.StepCost(setting_), *view_,
                  experiment_.Target);
  } else {
    std::unique_ptr<TAlgorithm>& made = algorithms_[setting_.Algorithm];
    // Made for the first run that needs it and kept for later runs with the same choice.
    if (!made) made = MakeAlgorithm(choice);
    algorithm_ = made.get();
    // The callback writes into result_ through this; Take clears it when the run is over.
    algorithm_->Improved = [this](std::int64_t evaluations, std::int32_t total) {
      Improve(result_.History, static_cast<std::int32_t>(evaluations), total);
    };
    algorithm_->Start(TProblem{setting_, experiment_.Width, experiment_.Height}, state);
  }
  // Time adds up over Start and each Advance, so pauses between slices do not count.
  result_.Microseconds += Microseconds(start);
}

bool TRunner::AdvanceAlgorithm(std::int32_t steps) {
  const auto ended = [this] {
    return algorithm_->Evaluations() >= experiment_.Budget() ||
           (algorithm_->Evaluations() > 0 && experiment_.Reached(algorithm_->BestTotal()));
  };
  if (!ended()) {
    // The product is formed in 64 bits because Run passes the largest 32-bit value. It is then cut
    // to the budget's rest: with 30 left and a product of 50, 30 are asked for.
    algorithm_->Advance(std::min<std::int64_t>(experiment_.Budget() - algorithm_->Evaluations(),
                                               std::int64_t{steps} * kPopulationSize),
                        experiment_.Target);
  }
  return ended();
}

bool TRunner::Advance(std::int32_t steps) {
  const auto start = std::chrono::steady_clock::now();
  bool ended = false;
  if (algorithm_ != nullptr) {
    ended = AdvanceAlgorithm(steps);
  } else {
    const std::int32_t cost = experiment_.StepCost(setting_);
    for (std::int32_t i = 0; i < steps && !loop_->Ended(); ++i) {
      const TGenerationRecord& record = loop_->Step();
      // Generations times cost gives the unit that Take uses for the result: at a cost of 10 the
      // third step is recorded at 30.
      Improve(result_.History, loop_->Run().Generations * cost, record.BestTotal);
    }
    ended = loop_->Ended();
  }
  result_.Microseconds += Microseconds(start);
  return ended;
}

TRunResult TRunner::Take() {
  if (algorithm_ != nullptr) {
    result_.Generations = static_cast<std::int32_t>(algorithm_->Evaluations());
    result_.BestTotal = algorithm_->BestTotal();
    algorithm_->Improved = nullptr;
    algorithm_ = nullptr;
  } else {
    const TSearchRun& done = loop_->Run();
    result_.Generations = done.Generations * experiment_.StepCost(setting_);
    result_.BestTotal = done.Last.BestTotal;
    // The loop may go only now that its totals are read.
    loop_.reset();
  }
  Close(result_.History, result_.Generations, result_.BestTotal);
  result_.Finished = experiment_.Reached(result_.BestTotal);
  // A member needs the explicit move to avoid a copy; Start assigns a fresh result before the next
  // run.
  return std::move(result_);
}

}  // namespace rechtecke
