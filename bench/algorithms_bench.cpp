// The algorithms beside the window's search: how fast a one-square move is
// scored against scoring the whole layout, and how soon annealing and the
// hill climber, at their defaults, reach a layout without overlap.
//   rechtecke-algorithms-bench [--runs=R] [--pagmo]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "algorithms/algorithm.h"
#include "engine/random.h"
#include "engine/scoring.h"

using namespace rechtecke;

namespace {

constexpr std::int32_t kW = 409, kH = 393;

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point since) {
  return std::chrono::duration<double>(TClock::now() - since).count();
}

TRechtList Layout(std::int32_t n, std::int32_t s, TRandom& random) {
  TRechtList layout;
  for (std::int32_t k = 0; k < n; ++k) {
    TBaseRecht square;
    PlaceSquare(square, s + random.Random(kW - 2 * s), s + random.Random(kH - 2 * s), s);
    layout.Add(square);
  }
  return layout;
}

// Layouts scored a second: whole, and by one square's move; the best of
// five rounds of about a fifth of a second each.
void MoveScoring() {
  std::printf(
      "Scoring a one-square move against scoring the layout whole (evaluations a second,"
      " best of 5 rounds):\n");
  std::printf("%6s %6s %16s %16s %8s\n", "N", "S", "whole", "move", "ratio");
  for (const std::int32_t n : {20, 60, 100}) {
    const std::int32_t s = 15;
    TRandom random(7);
    std::vector<TRechtList> layouts{Layout(n, s, random)};
    TScoringScratch scratch;
    TMovingLayout moving;
    moving.Load(layouts.front());
    std::vector<TRect> places;
    for (int i = 0; i < 4096; ++i) {
      const std::int32_t x = s + random.Random(kW - 2 * s), y = s + random.Random(kH - 2 * s);
      places.push_back({x - s, y - s, x + s, y + s});
    }
    double whole = 0, move = 0;
    std::int64_t sink = 0;
    for (int round = 0; round < 5; ++round) {
      const auto a = TClock::now();
      std::int64_t count = 0;
      while (Seconds(a) < 0.2) {
        for (int i = 0; i < 256; ++i) {
          std::int32_t total = 0;
          CalcLayoutTotals(layouts, {&total, 1}, scratch);
          sink += total;
        }
        count += 256;
      }
      whole = std::max(whole, static_cast<double>(count) / Seconds(a));
      const auto b = TClock::now();
      count = 0;
      while (Seconds(b) < 0.2) {
        for (std::size_t i = 0; i < places.size(); ++i) {
          sink += moving.TotalWith(static_cast<std::int32_t>(i) % n, places[i]);
        }
        count += static_cast<std::int64_t>(places.size());
      }
      move = std::max(move, static_cast<double>(count) / Seconds(b));
    }
    std::printf("%6d %6d %16.0f %16.0f %7.1fx%s\n", n, s, whole, move, move / whole,
                sink == 42 ? " " : "");
  }
}

// R runs of an algorithm at its defaults to a total of 0, each on one core
// from seed 1..R: how many reach it, the median and largest milliseconds
// and evaluations. Returns the median milliseconds.
double ToZero(const char* name, std::int32_t n, std::int32_t s, int runs,
              std::int64_t budget = 5000000) {
  const TAlgorithmChoice choice = ParseAlgorithm(name);
  const TProblem problem{{n, s, 10, 1}, kW, kH};
  std::vector<double> ms;
  std::vector<std::int64_t> evaluations;
  int reached = 0;
  for (int r = 1; r <= runs; ++r) {
    const auto algorithm = MakeAlgorithm(choice);
    const auto start = TClock::now();
    algorithm->Start(problem, static_cast<std::uint32_t>(r));
    algorithm->Advance(budget, 0);
    ms.push_back(Seconds(start) * 1000);
    evaluations.push_back(algorithm->Evaluations());
    reached += algorithm->BestTotal() == 0 ? 1 : 0;
  }
  std::sort(ms.begin(), ms.end());
  std::sort(evaluations.begin(), evaluations.end());
  std::printf(
      "%-36s N %3d S %2d: %2d of %2d to 0; median %9.2f ms (largest %9.2f), median "
      "%9lld evaluations (largest %9lld)\n",
      choice.Text().c_str(), n, s, reached, runs, ms[ms.size() / 2], ms.back(),
      static_cast<long long>(evaluations[evaluations.size() / 2]),
      static_cast<long long>(evaluations.back()));
  std::fflush(stdout);
  // An algorithm that does not reach 0 in most runs has no median time to it.
  return reached * 2 > runs ? ms[ms.size() / 2] : 1e300;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  bool pagmo = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::atoi(argv[i] + 7);
    pagmo = pagmo || std::strcmp(argv[i], "--pagmo") == 0;
  }
  MoveScoring();
  std::printf(
      "\nTo a layout without overlap, budget 5,000,000 evaluations, V 10, M 1, one core:\n");
  double ours[2] = {1e300, 1e300};
  for (const char* name : {"climb", "anneal"}) {
    ours[0] = std::min(ours[0], ToZero(name, 100, 15, runs));
    ours[1] = std::min(ours[1], ToZero(name, 100, 19, runs));
  }
  if (!pagmo) return 0;
  // pagmo's algorithms to the same targets, five runs each and a budget of
  // 2,000,000 evaluations; CMA-ES and xNES update a 200 x 200 covariance
  // every generation here (tens of seconds a run), so they get one run at
  // N 100, S 15.
  std::printf("\npagmo2's algorithms, the same targets, budget 2,000,000 evaluations:\n");
  double best[2] = {1e300, 1e300};
  for (const char* name : {"simulated_annealing", "compass_search", "sga", "de", "sade", "pso",
                           "bee_colony", "cmaes", "xnes"}) {
    const bool slow = std::strcmp(name, "cmaes") == 0 || std::strcmp(name, "xnes") == 0;
    best[0] = std::min(best[0], ToZero(name, 100, 15, slow ? 1 : 5, 2000000));
    if (!slow) best[1] = std::min(best[1], ToZero(name, 100, 19, 5, 2000000));
  }
  for (int i = 0; i < 2; ++i) {
    if (best[i] > 1e299) {
      std::printf("N 100 S %d: our best median %.2f ms; none of pagmo's reached 0 in most runs\n",
                  i == 0 ? 15 : 19, ours[i]);
    } else {
      std::printf("N 100 S %d: our best median %.2f ms, pagmo's best median %.2f ms: %.1fx\n",
                  i == 0 ? 15 : 19, ours[i], best[i], best[i] / ours[i]);
    }
  }
  return 0;
}
