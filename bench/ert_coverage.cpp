// How often the 95 % intervals hold the truth: samples of R runs drawn from
// a large pool of real runs (an experiment folder, every run given a budget
// far beyond its need), each censored at a budget that leaves about 0, 30,
// 70 or 97 % of the pool unfinished (the last: rare successes), each sample's interval checked
// against the pool's own figure at that budget.
//
//   rechtecke-coverage FOLDER [SAMPLES] [RESAMPLES] [INNER]
//
// Prints one table a method: for the folder's first setting, the success
// rate's Wilson interval and the median's over all runs; for its ERT, the
// percentile bootstrap, the studentized bootstrap on the log scale that
// summary.csv holds, and the intervals tried against it (BCa, the delta
// method with a skewness correction, the double bootstrap with INNER inner
// resamples, 200 unless told); when the folder holds a second setting (the
// other of comparison.csv), also A12's interval and the ERT ratio's, the
// first setting against the second, the ratio by the same four methods.
// Rows for R 20, 50, 100 and 200. Then, without a folder's runs, A12's
// interval where Brunner and Munzel's variance is often 0: samples that lie
// apart, and rare successes that leave every run of both unfinished.
// Asserts nothing.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "experiment/ert_intervals.h"
#include "experiment/folder_reader.h"
#include "experiment/interval_trials.h"
#include "experiment/statistics.h"

using namespace rechtecke;

namespace {

// A pool's runs, an unfinished one (past even the pool's budget) infinite.
using TPool = std::vector<double>;

// A sample of a pool censored at a budget: what a setting's runs would be.
struct TSample {
  std::vector<double> Finished, Unfinished;
  std::vector<double> All() const {
    std::vector<double> all = Finished;
    all.insert(all.end(), Unfinished.size(), kInfinite);
    return all;
  }
};

std::vector<double> Sorted(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values;
}

TSample Censored(const TPool& pool, double budget) {
  TSample s;
  for (const double g : pool)
    (g <= budget ? s.Finished : s.Unfinished).push_back(std::min(g, budget));
  return s;
}

// The pool's ERT at a budget: every run capped there.
double PoolErt(const TPool& pool, double budget) {
  double spent = 0;
  std::int64_t reached = 0;
  for (const double g : pool) {
    spent += std::min(g, budget);
    if (g <= budget) ++reached;
  }
  return ExpectedRunningTime(spent, reached);
}

// A method: the truth at a budget, and a sample's interval (from samples of
// the first pool and the second, censored at the budget).
struct TMethod {
  std::string Name;
  std::function<double(double budget)> Truth;
  std::function<TInterval(const TSample& a, const TSample& b, double budget, std::uint64_t seed)>
      Interval;
};

struct TCensoring {
  const char* Name;
  double Unfinished;  // the share of the pools past the budget
};

// work(i) for every i below n, on as many threads as the machine has.
void ForEachSideBySide(std::size_t n, const std::function<void(std::size_t)>& work) {
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::size_t> taken{0};
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i = taken++; i < n; i = taken++) work(i);
    });
  }
  for (std::thread& w : workers) w.join();
}

void PrintTable(const TMethod& method, const TPool& a, const TPool& b, const TPool& both,
                int samples) {
  // The last: rare successes, about 3 % of the pools finished.
  const TCensoring censorings[] = {{"none", 0}, {"~30 %", 0.3}, {"~70 %", 0.7}, {"~97 %", 0.97}};
  std::printf("\n%s: coverage (below, above: misses on each side; the share cut)\n",
              method.Name.c_str());
  std::printf("%5s", "R");
  for (const TCensoring& c : censorings) std::printf(" | %-24s", c.Name);
  std::printf("\n");
  for (const int r : {20, 50, 100, 200}) {
    std::printf("%5d", r);
    for (const TCensoring& c : censorings) {
      // The budget: the largest finite run for none, else the quantile of
      // the pools together.
      const double budget = c.Unfinished == 0
                                ? *std::prev(std::upper_bound(both.begin(), both.end(), 1e300))
                                : both[static_cast<std::size_t>((1 - c.Unfinished) *
                                                                static_cast<double>(both.size()))];
      const double truth = method.Truth(budget);
      std::uint64_t state = 0x5EED0000u + static_cast<std::uint64_t>(r);
      const auto draw = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state >> 33;
      };
      const auto sample = [&](const TPool& pool) {
        TPool runs(static_cast<std::size_t>(r));
        for (double& g : runs) g = pool[draw() % pool.size()];
        return Censored(runs, budget);
      };
      // The samples are drawn in turn, their intervals made side by side.
      std::vector<std::pair<TSample, TSample>> drawn;
      for (int s = 0; s < samples; ++s) {
        TSample x = sample(a);
        drawn.emplace_back(std::move(x), b.empty() ? TSample() : sample(b));
      }
      std::vector<TInterval> intervals(drawn.size());
      ForEachSideBySide(drawn.size(), [&](std::size_t s) {
        intervals[s] = method.Interval(drawn[s].first, drawn[s].second, budget,
                                       static_cast<std::uint64_t>(s) * 7919u);
      });
      int below = 0, above = 0;
      double cut = 0;
      for (std::size_t s = 0; s < drawn.size(); ++s) {
        cut += static_cast<double>(drawn[s].first.Unfinished.size()) / r;
        if (intervals[s].High < truth) ++below;
        if (intervals[s].Low > truth) ++above;
      }
      char cell[64];
      std::snprintf(cell, sizeof cell, "%5.1f %% (%d, %d; %2.0f %% cut)",
                    100.0 * (samples - below - above) / samples, below, above,
                    100.0 * cut / samples);
      std::printf(" | %-24s", cell);
    }
    std::printf("\n");
  }
}

// A12's interval where samples often separate or tie throughout: its
// coverage now, and what it was with Brunner and Munzel's interval alone
// (A12 alone where their variance is 0).
void PrintDegenerateTable(int samples) {
  struct TScenario {
    const char* Name;
    double Truth;
    std::function<double(std::uint64_t&, bool first)> Draw;
  };
  const auto uniform = [](std::uint64_t& state) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  // Normal by Box and Muller.
  const auto normal = [uniform](std::uint64_t& state) {
    const double u = 1 - uniform(state), v = uniform(state);
    return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
  };
  // A run that finishes (at 1) with chance p, else is unfinished.
  const auto rare = [uniform](std::uint64_t& state, double p) {
    return uniform(state) < p ? 1.0 : kInfinite;
  };
  const double shift = 3.2897072539029435;  // sqrt(2) z(0.99): P(X < Y) = 0.99
  const TScenario scenarios[] = {
      {"samples apart: N(0, 1) against N(3.29, 1), A12 0.99", 0.99,
       [normal, shift](std::uint64_t& state, bool first) {
         return normal(state) + (first ? 0 : shift);
       }},
      {"rare successes: 10 % against 3 % of runs finish, A12 0.5355",
       0.1 * 0.97 + 0.5 * (0.1 * 0.03 + 0.9 * 0.97),
       [rare](std::uint64_t& state, bool first) { return rare(state, first ? 0.1 : 0.03); }},
  };
  for (const TScenario& scenario : scenarios) {
    std::printf(
        "\nA12's interval where its variance is often 0, %s\n"
        "      R | coverage | before 1.10.0 (A12 alone there) | samples with variance 0 "
        "| coverage among them | the score interval everywhere\n",
        scenario.Name);
    for (const int r : {10, 20, 30, 50}) {
      std::uint64_t state = 0xA12u + static_cast<std::uint64_t>(r);
      int now = 0, before = 0, degenerate = 0, within = 0, alone = 0;
      for (int s = 0; s < samples; ++s) {
        std::vector<double> x(static_cast<std::size_t>(r)), y(static_cast<std::size_t>(r));
        for (double& v : x) v = scenario.Draw(state, true);
        for (double& v : y) v = scenario.Draw(state, false);
        const TCountedSample a = Counted(x), b = Counted(y);
        const TInterval interval = A12Interval(a, b);
        const double a12 = VarghaDelaneyA(a, b);
        // The variance is 0 exactly where the score interval stood in.
        const TInterval score = A12ScoreInterval(a12, r, r);
        const bool zero = interval.Low == score.Low && interval.High == score.High;
        const TInterval old = zero ? TInterval{a12, a12} : interval;
        const auto holds = [&scenario](const TInterval& i) {
          return i.Low <= scenario.Truth && scenario.Truth <= i.High ? 1 : 0;
        };
        degenerate += zero ? 1 : 0;
        now += holds(interval);
        alone += holds(score);
        within += zero ? holds(interval) : 0;
        before += holds(old);
      }
      std::printf("  %5d | %5.1f %% | %5.1f %% | %5.1f %% | %5.1f %% | %5.1f %%\n", r,
                  100.0 * now / samples, 100.0 * before / samples, 100.0 * degenerate / samples,
                  degenerate > 0 ? 100.0 * within / degenerate : 100.0, 100.0 * alone / samples);
    }
  }
}

constexpr TIntervalTrial kTrials[] = {TIntervalTrial::Bca, TIntervalTrial::DeltaSkew,
                                      TIntervalTrial::DoubleBootstrapT};

std::string TrialTitle(const char* what, TIntervalTrial trial, const char* tail) {
  return std::string(what).append(IntervalTrialName(trial)).append(tail);
}

// The methods that read the first setting's runs alone.
std::vector<TMethod> SettingMethods(const TPool& a, int resamples, int inner) {
  std::vector<TMethod> methods = {
      {"success rate, Wilson's score interval (summary.csv)",
       [&a](double budget) {
         return static_cast<double>(Censored(a, budget).Finished.size()) /
                static_cast<double>(a.size());
       },
       [](const TSample& x, const TSample&, double, std::uint64_t) {
         const TShare rate = WilsonInterval(static_cast<std::int64_t>(x.Finished.size()),
                                            static_cast<std::int64_t>(x.All().size()));
         return TInterval{rate.Low, rate.High};
       }},
      {"median generations over all runs, order statistics (summary.csv)",
       [&a](double budget) { return CensoredMedian(Sorted(Censored(a, budget).All())); },
       [](const TSample& x, const TSample&, double, std::uint64_t) {
         return MedianInterval(Sorted(x.All())).value_or(TInterval{0, kInfinite});
       }},
      {"ERT, percentile bootstrap (before 1.5.0)",
       [&a](double budget) { return PoolErt(a, budget); },
       [resamples](const TSample& x, const TSample&, double, std::uint64_t seed) {
         return BootstrapErt(x.Finished, x.Unfinished, seed, resamples);
       }},
      {"ERT, studentized bootstrap on the log scale (summary.csv since 1.5.0)",
       [&a](double budget) { return PoolErt(a, budget); },
       [resamples](const TSample& x, const TSample&, double budget, std::uint64_t seed) {
         return BootstrapErtT(x.Finished, x.Unfinished, budget, seed, resamples);
       }}};
  for (const TIntervalTrial trial : kTrials) {
    methods.push_back(
        {TrialTitle("ERT, ", trial, ""), [&a](double budget) { return PoolErt(a, budget); },
         [=](const TSample& x, const TSample&, double budget, std::uint64_t seed) {
           return TrialErtInterval(trial, x.Finished, x.Unfinished, budget, seed, resamples, inner);
         }});
  }
  return methods;
}

// The methods that compare the first setting with the second.
void AddPairMethods(std::vector<TMethod>& methods, const TPool& a, const TPool& b, int resamples,
                    int inner) {
  methods.push_back({"A12 of the first setting against the second, Brunner-Munzel (comparison.csv)",
                     [&a, &b](double budget) {
                       return VarghaDelaneyA(Counted(Censored(b, budget).All()),
                                             Counted(Censored(a, budget).All()));
                     },
                     [](const TSample& x, const TSample& y, double, std::uint64_t) {
                       return A12Interval(Counted(y.All()), Counted(x.All()));
                     }});
  methods.push_back(
      {"ERT ratio, first setting over second, joint bootstrap-t on the log scale "
       "(comparison.csv)",
       [&a, &b](double budget) { return PoolErt(a, budget) / PoolErt(b, budget); },
       [resamples](const TSample& x, const TSample& y, double budget, std::uint64_t seed) {
         const auto ratio = BootstrapErtRatio(x.Finished, x.Unfinished, y.Finished, y.Unfinished,
                                              budget, seed, resamples);
         // Neither finished: the ratio is unknown, the interval all.
         return ratio ? ratio->Interval : TInterval{0, kInfinite};
       }});
  for (const TIntervalTrial trial : kTrials) {
    methods.push_back({TrialTitle("ERT ratio, first setting over second, ", trial, " (tried)"),
                       [&a, &b](double budget) { return PoolErt(a, budget) / PoolErt(b, budget); },
                       [=](const TSample& x, const TSample& y, double budget, std::uint64_t seed) {
                         const auto ratio =
                             TrialErtRatio(trial, x.Finished, x.Unfinished, y.Finished,
                                           y.Unfinished, budget, seed, resamples, inner);
                         return ratio ? ratio->Interval : TInterval{0, kInfinite};
                       }});
  }
}

// A count from the command line: a whole number from 1 up.
int CountArgument(const char* text, const char* name) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 1000000) {
    throw std::invalid_argument(std::string(name) +
                                " must be a whole number from 1 to 1000000, got '" + text + "'");
  }
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) {
    std::fprintf(stderr, "usage: rechtecke-coverage FOLDER [SAMPLES] [RESAMPLES] [INNER]\n");
    return 2;
  }
  try {
    const int samples = argc > 2 ? CountArgument(argv[2], "SAMPLES") : 2000;
    const int resamples = argc > 3 ? CountArgument(argv[3], "RESAMPLES") : 1000;
    const int inner = argc > 4 ? CountArgument(argv[4], "INNER") : 200;
    const TFolderContents folder = ReadExperimentFolder(argv[1]);
    const TExperiment& e = folder.Experiment;
    TPool a, b;
    for (const TRunResult& run : folder.Runs) {
      const std::int64_t setting = e.SettingIndex(run.Run);
      if (setting > 1) continue;
      // An unfinished run of the pool needs more than its budget.
      (setting == 0 ? a : b).push_back(run.Finished ? run.Generations : kInfinite);
    }
    TPool both = a;
    both.insert(both.end(), b.begin(), b.end());
    std::sort(both.begin(), both.end());
    std::printf("pool: %zu + %zu runs from '%s'; %d samples a row, %d resamples each\n", a.size(),
                b.size(), argv[1], samples, resamples);

    std::vector<TMethod> methods = SettingMethods(a, resamples, inner);
    if (!b.empty()) AddPairMethods(methods, a, b, resamples, inner);
    for (const TMethod& method : methods) PrintTable(method, a, b, both, samples);
    PrintDegenerateTable(samples);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rechtecke-coverage: %s\n", e.what());
    return 1;
  }
}
