// rechtecke-trace: the square layout search without a window.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "algorithms/algorithm.h"
#include "cli.h"
#include "engine/rendering.h"
#include "engine/search.h"
#include "form/recorded_form.h"
#include "options.h"
#include "toolkit/files/atomic_file.h"
#include "toolkit/output.h"
#include "toolkit/raster/png_file.h"
#include "toolkit/raster/tbitmap.h"

using namespace rechtecke;

namespace {

constexpr const char* kRowHeader = "run,generation,best_index,best_total";
constexpr const char* kSummaryHeader = "run,generations,best_total,seconds\n";
// The rows of an algorithm but the window's search: one per improvement.
constexpr const char* kImprovementHeader = "run,evaluations,best_total\n";
constexpr const char* kAlgorithmSummaryHeader = "run,evaluations,best_total,seconds\n";
constexpr std::int64_t kMaxGenerationsOfTrace = std::numeric_limits<std::int32_t>::max();
// An algorithm's run is advanced this many evaluations at a time, so that
// an interrupt ends it promptly.
constexpr std::int64_t kSlice = 100000;

// Every layout's total of the generation just made, for --population.
class TLayoutTotals final : public TSearchObserver {
 public:
  void SearchStarted() override {}
  void GenerationDone(const TGenerationRecord& /*record*/) override {}
  bool FollowsPopulation() const override { return true; }
  void PopulationScored(const TScoredPopulation& population) override {
    totals_.assign(population.Totals.begin(), population.Totals.end());
  }
  static std::string Header() {
    std::string header;
    for (std::int32_t i = 1; i <= kPopulationSize; ++i) header += ",total_" + std::to_string(i);
    return header;
  }
  // ",TOTAL_1,...,TOTAL_10"
  void Append(std::string& row) const {
    for (const std::int32_t total : totals_) row += ',' + std::to_string(total);
  }

 private:
  std::vector<std::int32_t> totals_;
};

// The header of the rows per generation or of the summary.
std::string Header(const TTraceOptions& o) {
  if (o.Summary) return kSummaryHeader;
  return std::string(kRowHeader) + (o.Population ? TLayoutTotals::Header() : "") + "\n";
}

// One row per generation, with the layouts' totals when they are followed.
void WriteRow(TOutput& out, std::int32_t run, std::int32_t generation,
              const TGenerationRecord& record, const TLayoutTotals* totals) {
  char row[64];
  const int n = std::snprintf(row, sizeof row, "%d,%d,%d,%d", run, generation, record.BestIndex,
                              record.BestTotal);
  std::string line(row, static_cast<std::size_t>(n));
  if (totals != nullptr) totals->Append(line);
  line += '\n';
  out.Write(line);
}

// Runs the searches and prints their rows as they are made. Returns false
// when an interrupt ended the work early.
bool Run(const TTraceOptions& o, TSearchView& view, TOutput& out) {
  TSearch search;  // ten empty layouts
  search.CreateBackBuffer(o.Width, o.Height);
  search.Random() = TRandom(o.Seed);

  TLayoutTotals totals;
  if (o.Population) search.AddObserver(&totals);
  out.Write(Header(o));
  for (std::int32_t run = 1; run <= o.Runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    char row[96];
    const std::int32_t generations =
        o.MaxEvaluations ? static_cast<std::int32_t>(std::min<std::int64_t>(
                               *o.MaxEvaluations / kPopulationSize, kMaxGenerationsOfTrace))
                         : o.MaxGenerations;
    const TSearchRun done = RunSearch(
        search, o.Parameters, o.Width, o.Height, generations, view,
        [&](std::int32_t generation, const TGenerationRecord& record) {
          if (!o.Summary) {
            WriteRow(out, run, generation, record, o.Population ? &totals : nullptr);
          }
          return PendingInterrupt() == 0;
        },
        o.Target);
    if (done.Stopped) {
      search.RemoveObserver(&totals);
      return false;
    }

    if (o.Summary) {
      const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
      const int n = std::snprintf(row, sizeof row, "%d,%d,%d,%.6f\n", run, done.Generations,
                                  done.Last.BestTotal, seconds.count());
      out.Write({row, static_cast<std::size_t>(n)});
    }
  }
  search.RemoveObserver(&totals);
  return true;
}

// Runs an algorithm but the window's search: each run from the random state
// where the last one left it, one row per improvement or the summary row.
// Writes the last run's best layout as the PNG. Returns false when an
// interrupt ended the work early.
bool RunAlgorithm(const TTraceOptions& o, TOutput& out) {
  const std::unique_ptr<TAlgorithm> algorithm = MakeAlgorithm(o.Algorithm);
  const TProblem problem{o.Parameters, o.Width, o.Height};
  const std::int64_t budget = o.MaxEvaluations.value_or(kDefaultMaxEvaluations);
  out.Write(o.Summary ? kAlgorithmSummaryHeader : kImprovementHeader);
  std::uint32_t state = o.Seed;
  for (std::int32_t run = 1; run <= o.Runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    algorithm->Improved = [&](std::int64_t evaluations, std::int32_t best) {
      if (o.Summary) return;
      out.Write(std::to_string(run) + ',' + std::to_string(evaluations) + ',' +
                std::to_string(best) + '\n');
    };
    algorithm->Start(problem, state);
    while (algorithm->Evaluations() < budget &&
           !(algorithm->Evaluations() > 0 && algorithm->BestTotal() <= o.Target)) {
      const std::int64_t before = algorithm->Evaluations();
      algorithm->Advance(std::min(kSlice, budget - before), o.Target);
      if (PendingInterrupt() != 0) return false;
      if (algorithm->Evaluations() == before) break;  // no whole generation fits what is left
    }
    state = algorithm->RandomState();
    if (o.Summary) {
      const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
      char row[96];
      const int n = std::snprintf(row, sizeof row, "%d,%lld,%d,%.6f\n", run,
                                  static_cast<long long>(algorithm->Evaluations()),
                                  algorithm->BestTotal(), seconds.count());
      out.Write({row, static_cast<std::size_t>(n)});
    }
  }
  out.Flush();
  if (o.Png) {
    TBitmap picture(o.Width, o.Height);
    const std::unique_ptr<TBitmap> backBuffer = CreateBackBuffer(o.Width, o.Height);
    TRechtList best = algorithm->BestLayout();
    TLayoutPainter painter;
    DrawLayout(*backBuffer, best, picture.Canvas(), painter);
    WritePng(*o.Png, picture);
  }
  return true;
}

// Replays a page's link: its one search in the page's form, bar changes
// included, one row per generation (a method's: per improvement, in
// evaluations) or the summary row. Writes the PNG.
// Returns false when an interrupt ended the work early.
bool RunLink(const TTraceOptions& o, TOutput& out) {
  TRecordedForm form;
  // Every generation's row as the form makes it.
  class TRows final : public TSearchObserver {
   public:
    TRows(const TRecordedForm& form, TOutput& out, bool write, const TLayoutTotals* totals)
        : form_(form), out_(out), write_(write), totals_(totals) {}
    void SearchStarted() override {}
    void GenerationDone(const TGenerationRecord& record) override {
      last_ = record;
      if (write_) WriteRow(out_, 1, form_.Rules().Generations(), record, totals_);
    }
    const TGenerationRecord& Last() const { return last_; }

   private:
    const TRecordedForm& form_;
    TOutput& out_;
    bool write_;
    const TLayoutTotals* totals_;
    TGenerationRecord last_;
  };
  TLayoutTotals totals;
  TRows rows(form, out, !o.Summary, o.Population ? &totals : nullptr);
  // A method's run writes the rows of its algorithm: one per improvement.
  const bool method = !o.Link->Method.empty();
  if (method && !o.Summary) {
    form.OnMethodImproved([&](std::int64_t evaluations, std::int32_t best) {
      out.Write("1," + std::to_string(evaluations) + ',' + std::to_string(best) + '\n');
    });
  }

  if (method) {
    out.Write(o.Summary ? kAlgorithmSummaryHeader : kImprovementHeader);
  } else {
    out.Write(Header(o));
  }
  const auto start = std::chrono::steady_clock::now();
  TSearch& search = form.Rules().Search();
  // The totals are taken before the row that shows them is written.
  if (o.Population) search.AddObserver(&totals);
  search.AddObserver(&rows);
  form.Open(*o.Link);
  bool interrupted = false;
  // A link paused at a generation ends there, as the page shows it.
  while (!interrupted && !form.AtPause() && !form.Idle()) interrupted = PendingInterrupt() != 0;
  search.RemoveObserver(&rows);
  search.RemoveObserver(&totals);
  if (interrupted) return false;
  if (o.Summary) {
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    char row[96];
    const TMethodRun* run = form.ShownMethod();
    const int n = run != nullptr
                      ? std::snprintf(row, sizeof row, "1,%lld,%d,%.6f\n",
                                      static_cast<long long>(run->Algorithm().Evaluations()),
                                      run->BestTotal(), seconds.count())
                      : std::snprintf(row, sizeof row, "1,%d,%d,%.6f\n", form.Rules().Generations(),
                                      rows.Last().BestTotal, seconds.count());
    out.Write({row, static_cast<std::size_t>(n)});
  }
  out.Flush();
  if (o.Png) WritePng(*o.Png, form.Form().Picture());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TTraceOptions options;
  try {
    options = ParseTraceOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.Png) CheckWriteTarget(*options.Png);
  } catch (const std::exception& e) {
    SayError("rechtecke-trace", e.what());
    return 2;
  }
  TOutput out;
  try {
    if (options.Help || options.Version) {
      out.Write(options.Help ? TraceUsage() : VersionText("rechtecke-trace"));
      out.Flush();
      return 0;
    }
    CatchInterrupts();
    if (options.Link) {
      if (!RunLink(options, out)) DieBy(PendingInterrupt());
      return 0;
    }
    if (options.Algorithm.Name != "ea") {
      if (!RunAlgorithm(options, out)) DieBy(PendingInterrupt());
      return 0;
    }
    // Stands in for the window: a picture of its own, fixed parameters.
    std::unique_ptr<TBitmap> picture;
    if (options.Draw) picture = std::make_unique<TBitmap>(options.Width, options.Height);
    TFixedView view(OffspringParams(options.Parameters, options.Width, options.Height),
                    picture ? &picture->Canvas() : nullptr);
    const bool complete = Run(options, view, out);
    out.Flush();
    if (!complete) DieBy(PendingInterrupt());
    if (options.Png) WritePng(*options.Png, *picture);
    return 0;
  } catch (const std::exception& e) {
    SayError("rechtecke-trace", e.what());
    return 1;
  }
}
