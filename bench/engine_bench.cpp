// Benchmarks of the generation step and its parts, each beside a yardstick in
// the same process, with the ratios printed at the end.
//   rechtecke-bench [--soak=GENERATIONS] [Google Benchmark flags]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/offspring.h"
#include "engine/rendering.h"
#include "engine/scoring.h"
#include "engine/search.h"
#include "engine/selection.h"
#include "form/population_model.h"
#include "support/literal_painter.h"
#include "support/overlap_records.h"
#include "toolkit/raster/tbitmap.h"

using namespace rechtecke;

// ---- Counting allocator: every heap allocation of the process is counted.
namespace {
// Atomic, because an allocation may come from any thread. It only counts up, so a measurement
// takes the difference of two readings.
std::atomic<long long> gAllocations{0};
}  // namespace

// Replaces the global operator new; the default array form forwards here, so arrays are counted
// too. The memory comes straight from malloc, which keeps the counting itself from allocating. A
// size of 0 asks for 1 byte, because malloc(0) may return null while operator new must not.
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Both forms of delete must release with free, the counterpart of the malloc above; they leave the
// count as it is.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

constexpr std::int32_t kW = 409, kH = 393;

// The fields stand in the order n, s, v, m, while the view and Reproduce are given m, v, s. All
// are of one integer type, so a mix-up would compile without a word.
struct Params {
  std::int32_t n, s, v, m;
};

// A search as a press of "Rechtecke erstellen" starts it, after `warm`
// generations, so that layouts look like those of a running search.
struct Running {
  // The view is handed a pointer to this object's own canvas, or null for no drawing, so a Running
  // is used where it was built and not copied. The observer joins before the population exists and
  // before the first press, so it is there for the warm generations too.
  Running(Params p, int warm, bool draw = true, TSearchObserver* observer = nullptr)
      : params(p), view({p.m, p.v, p.s, kW, kH}, draw ? &picture.Canvas() : nullptr) {
    if (observer != nullptr) search.AddObserver(observer);
    search.CreatePopulation();
    search.CreateBackBuffer(kW, kH);
    Press();
    for (int g = 0; g < warm; ++g) Step();
  }
  void Press() { search.Restart(params.n, params.s, kW, kH, nullptr); }
  // Returns the record of the generation just made, even when that one finished the search and a
  // new one has already been started. A restart inside a timed loop is therefore part of the time
  // measured.
  TGenerationRecord Step() {
    const TGenerationRecord r = search.Evolve(view);
    if (r.Finished()) Press();  // a finished search is started again
    return r;
  }
  Params params;
  TSearch search;
  // Must stay declared before the view: members are built in this order, and the view's
  // initializer takes the address of this picture's canvas.
  TBitmap picture{kW, kH};
  TFixedView view;
};

const Params kStart{20, 30, 10, 1};
const Params kMany{100, 30, 10, 1};
const Params kLargest{100, 100, 10, 1};

// Turns a benchmark's argument into its case: 0, 1 and, for anything else, the largest. The names
// below follow the same order, since the tables index them with the same number.
Params ByArg(std::int64_t which) {
  return which == 0 ? kStart : which == 1 ? kMany : kLargest;
}
const char* const kCaseNames[] = {"N20 S30", "N100 S30", "N100 S100"};

// ---- 1. Scoring: the engine against a kernel of totals only.

void BM_Scoring(benchmark::State& state) {
  Running run(ByArg(state.range(0)), 30);
  TPopulation& p = run.search.Population();
  // One entry for each of the ten layouts; the sort below runs from index 0 to 9.
  std::vector<std::int32_t> totals(10), indices(10);
  TScoringScratch scratch;
  for (auto _ : state) {
    CalcLayoutTotals(p.Layouts, totals, scratch);
    // Each pass starts from zeroed indices, so none depends on what the pass before left there.
    std::fill(indices.begin(), indices.end(), 0);
    SortAreas(totals, indices, 0, 9);
    benchmark::DoNotOptimize(indices[0]);
  }
}

// Copies the edges into flat arrays before the timing starts, then sums the overlap of each pair
// once, without sorting. With 20 squares a layout has 20 * 19 / 2 = 190 pairs, with 100 it has
// 4,950, so the work grows with the square of the count.
void BM_ScoringYardstick(benchmark::State& state) {
  Running run(ByArg(state.range(0)), 30);
  const TPopulation& p = run.search.Population();
  std::vector<std::vector<std::int32_t>> left(10), top(10), right(10), bottom(10);
  for (std::size_t i = 0; i < 10; ++i) {
    for (const TBaseRecht& q : p.Layouts[i].Items()) {
      left[i].push_back(q.Left());
      top[i].push_back(q.Top());
      right[i].push_back(q.Right());
      bottom[i].push_back(q.Bottom());
    }
  }
  std::int32_t totals[10];
  for (auto _ : state) {
    for (std::size_t i = 0; i < 10; ++i) {
      const std::int32_t* l = left[i].data();
      const std::int32_t* t = top[i].data();
      const std::int32_t* r = right[i].data();
      const std::int32_t* b = bottom[i].data();
      const auto n = static_cast<std::int32_t>(left[i].size());
      std::int32_t total = 0;
      for (std::int32_t k = 0; k < n; ++k) {
        for (std::int32_t j = k + 1; j < n; ++j) {
          // The overlap's width is the nearer right edge less the farther left one: spans 0 to 60
          // and 40 to 100 give 60 - 40 = 20. Touching squares give 0, separate ones a negative
          // number.
          const std::int32_t w = std::min(r[k], r[j]) - std::max(l[k], l[j]);
          const std::int32_t h = std::min(b[k], b[j]) - std::max(t[k], t[j]);
          // Both sides must be positive, because two negative ones would multiply to a positive
          // area. While squares stay inside the frame a pair adds at most 409 * 393 = 160,737, so
          // 4,950 pairs come to at most 795,648,150, which fits 32 bits.
          total += (w > 0 && h > 0) ? w * h : 0;
        }
      }
      totals[i] = total;
    }
    benchmark::DoNotOptimize(totals);
  }
}

// ---- 2. Drawing: the engine against a literal painter and one frame fill.

// A new best layout: the best and one of its children drawn in turn, so that
// every square has moved since the last drawing (the painter draws a layout
// it drew last for nothing).
void BM_Drawing(benchmark::State& state) {
  Running run(ByArg(state.range(0)), 30);
  TBitmap picture(kW, kH);
  // Evolve is called directly because Step would restart a finished search, and the best index
  // would then point into a different population.
  const TGenerationRecord best = run.search.Evolve(run.view);
  // The modulo wraps the neighbour round: a best index of 9 is paired with 0.
  const std::int32_t indices[2] = {best.BestIndex, (best.BestIndex + 1) % 10};
  std::size_t next = 0;
  for (auto _ : state) {
    run.search.DrawLayout(indices[next], picture.Canvas());
    next ^= 1;
    benchmark::DoNotOptimize(picture.Bits());
  }
}

// The literal painter: every rectangle through the canvas, one by one.
void BM_DrawingLiteral(benchmark::State& state) {
  Running run(ByArg(state.range(0)), 30);
  const TGenerationRecord best = run.search.Evolve(run.view);
  const auto i = static_cast<std::size_t>(best.BestIndex);
  const TPopulation& p = run.search.Population();
  TRechtList records;
  // The overlaps are gathered once, outside the timed loop, just to report how many there are.
  FindLayoutOverlaps(p.Layouts[i], records);
  state.counters["records"] = records.Count();
  TBitmap picture(kW, kH);
  for (auto _ : state) {
    LiteralDrawLayout(picture, p.Layouts[i]);
    benchmark::DoNotOptimize(picture.Bits());
  }
}

// Takes no argument, so its name carries no "/0" suffix and the one figure serves all three cases
// in the tables.
void BM_DrawingFrameFill(benchmark::State& state) {
  TBitmap picture(kW, kH);
  for (auto _ : state) {
    std::fill(picture.Bits(), picture.Bits() + std::ptrdiff_t{kW} * kH, ToPixel(clRed));
    benchmark::DoNotOptimize(picture.Bits());
  }
}

// ---- 3. Breeding alone: nine children from the best layout.

void BM_Breeding(benchmark::State& state) {
  Running run(ByArg(state.range(0)), 30);
  const TGenerationRecord best = run.search.Evolve(run.view);
  const Params p = ByArg(state.range(0));
  // A fixed seed, so every call of this benchmark draws the same sequence from its start.
  TRandom random(1);
  for (auto _ : state) {
    // Each pass breeds from the same best index and writes into the same population; no scoring
    // picks a new parent in between.
    Reproduce(run.search.Population().Layouts, best.BestIndex, {p.m, p.v, p.s, kW, kH}, random);
    benchmark::DoNotOptimize(run.search.Population().Layouts[0][0]);
  }
}

// ---- 4. A whole generation: scoring, drawing, breeding.

void BM_Generation(benchmark::State& state) {
  Running run(ByArg(state.range(0)), 30);
  for (int g = 0; g < 100; ++g) run.Step();  // warm: every buffer at its size
  // Read after the warm-up, so the allocations of setting up and of growing buffers stay out of
  // the average per generation.
  const long long before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(run.Step());
  state.counters["allocs/gen"] = benchmark::Counter(
      static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
  // The value 1 stands for one generation an iteration; the library multiplies it by the
  // iterations and divides by the time.
  state.counters["gen/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- 4b. The same with the population's view following it: every
// layout's totals and squares and how each square was bred kept per
// generation. Without it the step is BM_Generation.

void BM_GenerationWithPopulation(benchmark::State& state) {
  // Declared before the search that observes it, so it is destroyed after it and the search never
  // holds a dead observer.
  TPopulationModel model;
  Running run(ByArg(state.range(0)), 30, true, &model);
  for (int g = 0; g < 100; ++g) run.Step();
  const long long before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(run.Step());
  state.counters["allocs/gen"] = benchmark::Counter(
      static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
  run.search.RemoveObserver(&model);
}

// ---- 5. The headless generation: scoring and breeding alone, no drawing,
// over the same real search. A drawn generation is measured against it.

void BM_HeadlessGeneration(benchmark::State& state) {
  // With drawing off the view gets a null canvas; everything else matches BM_Generation, so the
  // two can be compared.
  Running run(ByArg(state.range(0)), 30, false);
  for (int g = 0; g < 100; ++g) run.Step();
  for (auto _ : state) benchmark::DoNotOptimize(run.Step());
  state.counters["gen/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// DenseRange(0, 2) runs each case under a name such as "BM_Scoring/1". PrintRatios looks the times
// up by these names, so renaming a benchmark or changing its range means changing the lookups too.
BENCHMARK(BM_Scoring)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScoringYardstick)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Drawing)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawingLiteral)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawingFrameFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Breeding)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generation)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerationWithPopulation)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessGeneration)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// ---- Ratios, from the same run.

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps the seconds per iteration of each run on its way to the console. Means and other
  // aggregates are skipped, and a name that is reported again keeps its last time.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        seconds_[run.benchmark_name()] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    // The base class still has to print the usual rows; without this call the console would show
    // none.
    ConsoleReporter::ReportRuns(runs);
  }

  // Needs the benchmarks to have run, since it works from the stored times alone. These are in
  // seconds whatever unit the console shows, hence the factor 1e6 for microseconds.
  void PrintRatios() const {
    if (seconds_.empty()) return;
    std::printf("\n%-10s %14s %14s %12s %14s %14s %12s %12s %12s\n", "case", "scoring us",
                "yardstick us", "ratio", "drawing us", "literal us", "speed-up", "vs fill",
                "gen/s");
    for (int c = 0; c < 3; ++c) {
      const std::string arg = "/" + std::to_string(c);
      const double scoring = At("BM_Scoring" + arg), yard = At("BM_ScoringYardstick" + arg);
      const double drawing = At("BM_Drawing" + arg), literal = At("BM_DrawingLiteral" + arg);
      const double fill = At("BM_DrawingFrameFill"), generation = At("BM_Generation" + arg);
      std::printf("%-10s %14.1f %14.1f %11.2fx %14.1f %14.1f %11.1fx %11.1fx %12.0f\n",
                  kCaseNames[c], scoring * 1e6, yard * 1e6, scoring / yard, drawing * 1e6,
                  literal * 1e6, literal / drawing, drawing / fill, 1.0 / generation);
    }
    std::printf(
        "(ratio: scoring time / yardstick time; speed-up: literal painter time / drawing "
        "time; vs fill: drawing time / one fill of the frame)\n");
    std::printf("\n%-10s %14s %14s %14s %12s %14s %12s\n", "case", "generation us", "floor us",
                "breeding us", "gen/floor", "headless us", "gen/headless");
    for (int c = 0; c < 3; ++c) {
      const std::string arg = "/" + std::to_string(c);
      const double fill = At("BM_DrawingFrameFill");
      // With a fill of 20 us, a yardstick of 40 and breeding of 10 the floor is 2 * 20 + 40 + 10 =
      // 90 us, and a generation of 180 us prints as 2.00x.
      const double floor = 2 * fill + At("BM_ScoringYardstick" + arg) + At("BM_Breeding" + arg);
      const double generation = At("BM_Generation" + arg);
      const double headless = At("BM_HeadlessGeneration" + arg);
      std::printf("%-10s %14.1f %14.1f %14.1f %11.2fx %14.1f %11.2fx\n", kCaseNames[c],
                  generation * 1e6, floor * 1e6, At("BM_Breeding" + arg) * 1e6, generation / floor,
                  headless * 1e6, generation / headless);
    }
    std::printf(
        "(floor: two frame fills + the scoring yardstick + breeding alone; headless: the same "
        "search's generation without drawing; both measured in this run)\n");
    std::printf("\n%-10s %14s %18s %12s\n", "case", "generation us", "with population us", "ratio");
    for (int c = 0; c < 3; ++c) {
      const std::string arg = "/" + std::to_string(c);
      const double generation = At("BM_Generation" + arg);
      const double followed = At("BM_GenerationWithPopulation" + arg);
      std::printf("%-10s %14.1f %18.1f %11.2fx\n", kCaseNames[c], generation * 1e6, followed * 1e6,
                  followed / generation);
    }
    std::printf(
        "(with population: the same generation with the population's view following it; "
        "without an observer the step is the plain generation)\n");
  }

 private:
  // A benchmark that was filtered out counts as 0.0 instead of stopping the tables, so its ratios
  // print as 0, inf or nan.
  double At(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> seconds_;
};

// Finds the "VmRSS:" line, skips those 6 characters and lets stol pass the blanks and stop before
// the unit. Returns -1 where the file or the line does not exist. The stream and the strings may
// allocate, which Soak has to allow for.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Many generations of the largest case with drawing: memory and allocations.
void Soak(long generations) {
  // No warm generations here, so the first rows show the buffers still growing and later ones
  // whether the count has settled.
  Running run(kLargest, 0);
  std::printf("\nsoak: %ld generations at N 100, S 100 with drawing\n", generations);
  std::printf("%12s %14s %14s\n", "generation", "resident KiB", "allocations");
  const long long start = gAllocations.load();
  long long reporting = 0;  // what reading the resident size allocates
  for (long g = 1; g <= generations; ++g) {
    run.Step();
    // Reports the first and the hundredth generation and every tenth part of the run: 1,000
    // generations give a row every 100. Below 10 the division yields 0, so 1 takes its place,
    // which avoids a modulo by zero and reports each generation.
    if (g == 1 || g == 100 || g % (generations / 10 > 0 ? generations / 10 : 1) == 0) {
      // Taken before the resident size is read, and less what earlier readings allocated: 560 now,
      // 500 at the start and 40 for reporting leave 20 for the steps.
      const long long stepping = gAllocations.load() - start - reporting;
      const long long before = gAllocations.load();
      const long kib = ResidentKiB();
      reporting += gAllocations.load() - before;
      std::printf("%12ld %14ld %14lld\n", g, kib, stepping);
    }
  }
}

}  // namespace

// Takes out its own --soak flag first, because the library would report it as unrecognized. Then
// come the benchmarks, the ratios made from their times, and the soak last, so it cannot disturb
// the timings.
int main(int argc, char** argv) {
  long soak = 0;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--soak=", 7) == 0) {
      soak = std::strtol(argv[i] + 7, nullptr, 10);
      // strtol gives 0 for text without a number, so that is turned down together with zero and
      // negative counts.
      if (soak <= 0) {
        std::fprintf(stderr, "rechtecke-bench: --soak needs a positive number of generations\n");
        return 2;
      }
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  // Initialize removes the flags it knows from the list and lowers the count, so whatever is left
  // afterwards is an unknown argument and ends the program with 2.
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  if (soak > 0) Soak(soak);
  benchmark::Shutdown();
  return 0;
}
