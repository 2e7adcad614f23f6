// How often the ERT's 95 % intervals hold the true ERT: samples of R runs
// drawn from a large pool of real runs (an experiment folder of one
// setting, every run given a budget far beyond its need), each censored at
// a budget that leaves about 0, 30 or 70 % of the pool unfinished, each
// sample's interval checked against the pool's own ERT at that budget.
//
//   rechtecke-coverage FOLDER [SAMPLES] [RESAMPLES]
//
// Prints one table a method: the percentile bootstrap and the studentized
// bootstrap on the log scale, for R 20, 50, 100 and 200. Asserts nothing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "experiment/folder_reader.h"
#include "experiment/statistics.h"

using namespace rechtecke;

namespace {

struct TCensoring {
  const char* Name;
  double Unfinished;  // the share of the pool past the budget
};

// The pool's ERT at a budget: every run capped there.
double PoolErt(const std::vector<double>& pool, double budget) {
  double spent = 0;
  std::int64_t reached = 0;
  for (const double g : pool) {
    spent += std::min(g, budget);
    if (g <= budget) ++reached;
  }
  return ExpectedRunningTime(spent, reached);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: rechtecke-coverage FOLDER [SAMPLES] [RESAMPLES]\n");
    return 2;
  }
  try {
    const int samples = argc > 2 ? std::stoi(argv[2]) : 2000;
    const int resamples = argc > 3 ? std::stoi(argv[3]) : 1000;
    const TFolderContents folder = ReadExperimentFolder(argv[1]);
    std::vector<double> pool;
    for (const TRunResult& run : folder.Runs) {
      // An unfinished run of the pool needs more than its budget.
      pool.push_back(run.Finished ? run.Generations : kInfinite);
    }
    std::vector<double> sorted = pool;
    std::sort(sorted.begin(), sorted.end());
    std::printf("pool: %zu runs from '%s'; %d samples a row, %d resamples each\n", pool.size(),
                argv[1], samples, resamples);
    const TCensoring censorings[] = {{"none", 0}, {"~30 %", 0.3}, {"~70 %", 0.7}};
    const int sizes[] = {20, 50, 100, 200};
    using TMethod =
        TInterval (*)(std::span<const double>, std::span<const double>, double, std::uint64_t, int);
    const std::pair<const char*, TMethod> methods[] = {
        {"percentile bootstrap (before 1.5.0)",
         [](std::span<const double> finished, std::span<const double> unfinished, double,
            std::uint64_t seed,
            int count) { return BootstrapErt(finished, unfinished, seed, count); }},
        {"studentized bootstrap, log scale (summary.csv since 1.5.0)", &BootstrapErtT}};
    for (const auto& [name, method] : methods) {
      std::printf("\n%s: coverage of the pool's ERT (below, above: misses on each side)\n", name);
      std::printf("%5s", "R");
      for (const TCensoring& c : censorings) std::printf(" | %-24s", c.Name);
      std::printf("\n");
      for (const int r : sizes) {
        std::printf("%5d", r);
        for (const TCensoring& c : censorings) {
          // The budget: the largest finite run for none, else the quantile.
          const double budget =
              c.Unfinished == 0 ? *std::prev(std::upper_bound(sorted.begin(), sorted.end(), 1e300))
                                : sorted[static_cast<std::size_t>(
                                      (1 - c.Unfinished) * static_cast<double>(sorted.size()))];
          const double truth = PoolErt(pool, budget);
          std::uint64_t state = 0x5EED0000u + static_cast<std::uint64_t>(r);
          const auto draw = [&state] {
            state = state * 6364136223846793005u + 1442695040888963407u;
            return state >> 33;
          };
          int below = 0, above = 0;
          double unfinishedShare = 0;
          for (int s = 0; s < samples; ++s) {
            std::vector<double> finished, unfinished;
            for (int i = 0; i < r; ++i) {
              const double g = pool[draw() % pool.size()];
              (g <= budget ? finished : unfinished).push_back(std::min(g, budget));
            }
            unfinishedShare += static_cast<double>(unfinished.size()) / r;
            const TInterval interval = method(finished, unfinished, budget,
                                              static_cast<std::uint64_t>(s) * 7919u, resamples);
            if (interval.High < truth) ++below;
            if (interval.Low > truth) ++above;
          }
          char cell[64];
          std::snprintf(cell, sizeof cell, "%5.1f %% (%d, %d; %2.0f %% cut)",
                        100.0 * (samples - below - above) / samples, below, above,
                        100.0 * unfinishedShare / samples);
          std::printf(" | %-24s", cell);
        }
        std::printf("\n");
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rechtecke-coverage: %s\n", e.what());
    return 1;
  }
}
