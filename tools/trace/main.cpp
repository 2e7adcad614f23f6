// rechtecke-trace: the square layout search without a window.

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli.h"
#include "engine/search.h"
#include "options.h"
#include "output.h"
#include "toolkit/files/atomic_file.h"
#include "toolkit/raster/png_file.h"
#include "toolkit/raster/tbitmap.h"

namespace {

// Stands in for the window: a picture of its own, fixed parameters.
class TraceView final : public TSearchView {
 public:
  explicit TraceView(const TraceOptions& options) : options_(options) {}

  TCanvas* PictureCanvas() override {
    if (!options_.draw) return nullptr;
    if (!picture_) picture_ = std::make_unique<TBitmap>(options_.width, options_.height);
    return &picture_->Canvas();
  }
  void ShowBestTotal(std::int32_t /*total*/) override {}
  void ShowFinished() override {}
  TOffspringParams ReadOffspringParams() override {
    return {.M = options_.mutate,
            .V = options_.variation,
            .S = options_.size,
            .W = options_.width,
            .H = options_.height};
  }

  const TBitmap* Picture() const { return picture_.get(); }

 private:
  const TraceOptions& options_;
  std::unique_ptr<TBitmap> picture_;
};

// Runs the searches and prints their rows as they are made. Returns false
// when an interrupt ended the work early.
bool Run(const TraceOptions& o, TraceView& view, TOutput& out) {
  TSearch search;
  search.CreatePopulation();
  search.CreateBackBuffer(o.width, o.height);
  search.Random() = TRandom(o.seed);

  out.Write(o.summary ? "run,generations,best_total,seconds\n"
                      : "run,generation,best_index,best_total\n");
  for (std::int32_t run = 1; run <= o.runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    search.Restart(o.numbers, o.size, o.width, o.height, view.PictureCanvas());

    std::int32_t generation = 0;
    TGenerationRecord record;
    char row[96];
    do {
      record = search.Evolve(view);
      ++generation;
      if (!o.summary) {
        const int n = std::snprintf(row, sizeof row, "%d,%d,%d,%d\n", run, generation,
                                    record.BestIndex, record.BestTotal);
        out.Write({row, static_cast<std::size_t>(n)});
      }
      if (PendingInterrupt() != 0) return false;
    } while (!record.Finished() && generation < o.maxGenerations);

    if (o.summary) {
      const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
      const int n = std::snprintf(row, sizeof row, "%d,%d,%d,%.6f\n", run, generation,
                                  record.BestTotal, seconds.count());
      out.Write({row, static_cast<std::size_t>(n)});
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TraceOptions options;
  try {
    options = ParseTraceOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.png) CheckWriteTarget(*options.png);
  } catch (const std::exception& e) {
    std::cerr << "rechtecke-trace: " << e.what() << '\n';
    return 2;
  }
  TOutput out;
  try {
    if (options.help || options.version) {
      out.Write(options.help ? TraceUsage() : VersionText("rechtecke-trace"));
      out.Flush();
      return 0;
    }
    CatchInterrupts();
    TraceView view(options);
    const bool complete = Run(options, view, out);
    out.Flush();
    if (!complete) DieBy(PendingInterrupt());
    if (options.png) WritePng(*options.png, *view.Picture());
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "rechtecke-trace: " << e.what() << '\n';
    return 1;
  }
}
