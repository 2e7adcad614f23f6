#include "pagmo_algorithms.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <pagmo/algorithm.hpp>
#include <pagmo/algorithms/bee_colony.hpp>
#include <pagmo/algorithms/cmaes.hpp>
#include <pagmo/algorithms/compass_search.hpp>
#include <pagmo/algorithms/de.hpp>
#include <pagmo/algorithms/pso.hpp>
#include <pagmo/algorithms/sade.hpp>
#include <pagmo/algorithms/sga.hpp>
#include <pagmo/algorithms/simulated_annealing.hpp>
#include <pagmo/algorithms/xnes.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/random.h"
#include "engine/scoring.h"

namespace rechtecke {

namespace {

constexpr std::int32_t kMicro = 6;  // decimal places of the real parameters
constexpr std::int64_t kOne = 1000000;

TAlgorithmParameter Population(std::int64_t least, std::int64_t start) {
  return {"population", "layouts in pagmo's population", least, start, 1000};
}
TAlgorithmParameter Real(const char* key, const char* help, std::int64_t lo, std::int64_t start,
                         std::int64_t hi) {
  return {key, help, lo, start, hi, kMicro};
}

// What a run's thread and its owner share: the evaluations granted and made,
// the target, the best layout found and every improvement, in order.
struct TShared {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::int64_t Granted = 0;
  std::int64_t Used = 0;
  std::int32_t Target = 0;
  bool Stop = false;     // the owner ends the run
  bool Waiting = false;  // the thread waits for a grant
  bool Ended = false;    // the thread has ended
  std::exception_ptr Error;
  std::int32_t Best = std::numeric_limits<std::int32_t>::max();
  TRechtList BestLayout;
  std::vector<std::pair<std::int64_t, std::int32_t>> Improvements;  // not yet told
  TProblem Problem;
  TRechtList Layout;
  std::vector<TRechtList> One{1};
  TScoringScratch Scratch;
};

// Thrown from an evaluation to end the run's thread.
struct TStopRun {};

// The problem as pagmo sees it: 2N coordinates, the centres x and y of the
// squares, each rounded to the whole pixel that breeding may give a centre
// (S .. W - S, S .. H - S), and the total overlap to minimise.
struct TSquaresProblem {
  std::shared_ptr<TShared> Shared;

  pagmo::vector_double fitness(const pagmo::vector_double& x) const {
    TShared& s = *Shared;
    std::unique_lock lock(s.Mutex);
    while (!s.Stop && (s.Used >= s.Granted || s.Best <= s.Target)) {
      s.Waiting = true;
      s.Changed.notify_all();
      s.Changed.wait(lock);
    }
    s.Waiting = false;
    if (s.Stop) throw TStopRun{};
    const std::int32_t size = s.Problem.Setting.Size;
    TRechtList& layout = s.One.front();
    for (std::int32_t k = 0; k < layout.Count(); ++k) {
      const auto at = 2 * static_cast<std::size_t>(k);
      const auto cx = static_cast<std::int32_t>(std::lround(x[at]));
      const auto cy = static_cast<std::int32_t>(std::lround(x[at + 1]));
      PlaceSquare(layout[k], std::clamp(cx, size, s.Problem.Width - size),
                  std::clamp(cy, size, s.Problem.Height - size), size);
    }
    std::int32_t total = 0;
    CalcLayoutTotals(s.One, {&total, 1}, s.Scratch);
    ++s.Used;
    if (total < s.Best) {
      s.Best = total;
      s.BestLayout = layout;
      s.Improvements.emplace_back(s.Used, total);
    }
    return {static_cast<double>(total)};
  }

  std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
    const TProblem& p = Shared->Problem;
    const auto n = static_cast<std::size_t>(p.Setting.Numbers);
    pagmo::vector_double lo(2 * n), hi(2 * n);
    for (std::size_t k = 0; k < n; ++k) {
      lo[2 * k] = p.Setting.Size;
      hi[2 * k] = p.Width - p.Setting.Size;
      lo[2 * k + 1] = p.Setting.Size;
      hi[2 * k + 1] = p.Height - p.Setting.Size;
    }
    return {lo, hi};
  }
};

constexpr unsigned kForever = 1u << 30;  // generations: until its own stop or ours

pagmo::algorithm MakeAlgorithm(const TAlgorithmChoice& c, unsigned seed) {
  const std::string& n = c.Name;
  if (n == "cmaes") {
    return pagmo::algorithm(
        pagmo::cmaes(kForever, -1, -1, -1, -1, c.Number("sigma"), 1e-6, 1e-6, false, true, seed));
  }
  if (n == "xnes") {
    const double sigma = c.Value("sigma") == 0 ? -1 : c.Number("sigma");
    return pagmo::algorithm(
        pagmo::xnes(kForever, -1, -1, -1, sigma, 1e-6, 1e-6, false, true, seed));
  }
  if (n == "de") {
    return pagmo::algorithm(
        pagmo::de(kForever, c.Number("f"), c.Number("cr"), 2u, 1e-6, 1e-6, seed));
  }
  if (n == "sade") return pagmo::algorithm(pagmo::sade(kForever, 2u, 1u, 1e-6, 1e-6, false, seed));
  if (n == "pso")
    return pagmo::algorithm(pagmo::pso(kForever, 0.7298, 2.05, 2.05, 0.5, 5u, 2u, 4u, false, seed));
  if (n == "sga") {
    return pagmo::algorithm(pagmo::sga(kForever, .90, 1., c.Number("m"), 1., 2u, "exponential",
                                       "polynomial", "tournament", seed));
  }
  if (n == "bee_colony") {
    return pagmo::algorithm(
        pagmo::bee_colony(kForever, static_cast<unsigned>(c.Value("limit")), seed));
  }
  if (n == "compass_search") {
    return pagmo::algorithm(pagmo::compass_search(std::numeric_limits<unsigned>::max(),
                                                  c.Number("start"), c.Number("stop"), .5));
  }
  if (n == "simulated_annealing") {
    return pagmo::algorithm(
        pagmo::simulated_annealing(c.Number("ts"), c.Number("tf"), 10u, 1u, 20u, 1., seed));
  }
  throw std::invalid_argument("unknown algorithm " + n);
}

std::int64_t PopulationOf(const TAlgorithmChoice& c) {
  for (std::size_t i = 0; i < c.Kind().Parameters.size(); ++i) {
    if (std::string_view(c.Kind().Parameters[i].Key) == "population") return c.Values[i];
  }
  return 1;
}

// A run of one of pagmo's algorithms. pagmo's evolve runs on a thread of
// the run's own, which waits inside an evaluation whenever the evaluations
// granted are spent (or the target is reached), so that Advance may be
// called in slices of any size and the run is the same. When the algorithm
// stops of its own accord (a converged CMA-ES, the end of a schedule), it
// starts again from a fresh population, and the evaluations go on. Every
// seed, the algorithm's and each population's, comes from the run's seed.
class TPagmoRun final : public TAlgorithm {
 public:
  explicit TPagmoRun(TAlgorithmChoice choice) : choice_(std::move(choice)) {}
  ~TPagmoRun() override { End(); }

  void Start(const TProblem& problem, std::uint32_t seed) override {
    End();
    TAlgorithm::Start();
    shared_ = std::make_shared<TShared>();
    shared_->Problem = problem;
    for (std::int32_t k = 0; k < problem.Setting.Numbers; ++k) shared_->One.front().Add({});
    shared_->BestLayout = shared_->One.front();
    random_ = TRandom(seed);
    thread_ = std::thread([this, shared = shared_, seeds = random_] { Work(shared, seeds); });
    // A next run in the same sequence starts one draw on.
    random_.Random(1 << 30);
  }

  void Advance(std::int64_t evaluations, std::int32_t target) override {
    std::vector<std::pair<std::int64_t, std::int32_t>> improvements;
    std::int64_t used = 0;
    {
      std::unique_lock lock(shared_->Mutex);
      shared_->Target = target;
      shared_->Granted = shared_->Used + evaluations;
      shared_->Waiting = false;
      shared_->Changed.notify_all();
      shared_->Changed.wait(lock, [&] { return shared_->Waiting || shared_->Ended; });
      if (shared_->Error) std::rethrow_exception(shared_->Error);
      improvements.swap(shared_->Improvements);
      used = shared_->Used;
    }
    for (const auto& [at, total] : improvements) Count(total, at - Evaluations());
    if (used > Evaluations()) Count(BestTotal(), used - Evaluations());
  }

  // Between two calls of Advance the thread waits.
  const TRechtList& BestLayout() const override { return shared_->BestLayout; }
  std::uint32_t RandomState() const override { return random_.State(); }

 private:
  void Work(const std::shared_ptr<TShared>& shared, TRandom seeds) {
    try {
      const pagmo::problem problem{TSquaresProblem{shared}};
      const auto size = static_cast<pagmo::population::size_type>(PopulationOf(choice_));
      for (;;) {
        const auto algorithmSeed = static_cast<unsigned>(seeds.Random(1 << 30));
        const auto populationSeed = static_cast<unsigned>(seeds.Random(1 << 30));
        pagmo::population population(problem, size, populationSeed);
        pagmo::algorithm algorithm = MakeAlgorithm(choice_, algorithmSeed);
        population = algorithm.evolve(population);
      }
    } catch (const TStopRun&) {
    } catch (...) {
      std::lock_guard lock(shared->Mutex);
      shared->Error = std::current_exception();
    }
    std::lock_guard lock(shared->Mutex);
    shared->Ended = true;
    shared->Changed.notify_all();
  }

  void End() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(shared_->Mutex);
      shared_->Stop = true;
      shared_->Changed.notify_all();
    }
    thread_.join();
  }

  TAlgorithmChoice choice_;
  std::shared_ptr<TShared> shared_;
  TRandom random_;
  std::thread thread_;
};

}  // namespace

std::vector<TAlgorithmKind> PagmoKinds() {
  const TAlgorithmParameter sigma =
      Real("sigma", "the first step size, a share of each coordinate's range", 1, kOne / 2, kOne);
  return {
      {"cmaes", "pagmo's CMA-ES", {Population(5, 16), sigma}},
      {"xnes",
       "pagmo's exponential natural evolution strategy",
       {Population(5, 16),
        Real("sigma", "the first step size, a share of each range (0: pagmo's own)", 0, 0, kOne)}},
      {"de",
       "pagmo's differential evolution (rand/1/exp)",
       {Population(7, 20), Real("f", "the weight of the difference", 0, 800000, 2 * kOne),
        Real("cr", "the crossover probability", 0, 900000, kOne)}},
      {"sade", "pagmo's self-adaptive differential evolution", {Population(7, 20)}},
      {"pso", "pagmo's particle swarm optimisation", {Population(2, 20)}},
      {"sga",
       "pagmo's simple genetic algorithm",
       {Population(2, 20), Real("m", "the mutation probability", 0, 20000, kOne)}},
      {"bee_colony",
       "pagmo's artificial bee colony",
       {Population(2, 20), {"limit", "trials before a food source is left", 1, 20, 100000}}},
      {"compass_search",
       "pagmo's compass search",
       {Real("start", "the first step, a share of each range", 1, 100000, kOne),
        Real("stop", "the step at which it stops (and starts again)", 1, 10000, kOne)},
       false,
       {{"stop", "start"}}},
      {"simulated_annealing",
       "pagmo's simulated annealing (Corana's)",
       {Real("ts", "the first temperature", 1, 10 * kOne, 10000000 * kOne),
        Real("tf", "the last temperature", 1, 100000, 10000000 * kOne)},
       false,
       {{"tf", "ts"}}},
  };
}

std::unique_ptr<TAlgorithm> MakePagmoAlgorithm(const TAlgorithmChoice& choice) {
  return std::make_unique<TPagmoRun>(choice);
}

}  // namespace rechtecke
