// rechtecke-trace: the square layout search without a window.

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "main/search.h"
#include "options.h"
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
    return {options_.mutate, options_.variation, options_.size, options_.width, options_.height};
  }

  const TBitmap* Picture() const { return picture_.get(); }

 private:
  const TraceOptions& options_;
  std::unique_ptr<TBitmap> picture_;
};

std::string Run(const TraceOptions& o, TraceView& view) {
  TSearch search;
  search.CreatePopulation();
  search.CreateBackBuffer(o.width, o.height);

  std::string csv =
      o.summary ? "run,generations,best_total,seconds\n" : "run,generation,best_index,best_total\n";
  for (std::int32_t run = 1; run <= o.runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    // What a press of "Rechtecke erstellen" does.
    search.ClearLayouts();
    search.ClearOverlaps();
    if (TCanvas* picture = view.PictureCanvas()) search.BlankPicture(*picture);
    search.SeedLayouts(o.numbers, o.size, o.width, o.height);

    std::int32_t generation = 0;
    TGenerationRecord record;
    do {
      record = search.Evolve(view);
      ++generation;
      if (!o.summary) {
        csv += std::to_string(run) + ',' + std::to_string(generation) + ',' +
               std::to_string(record.BestIndex) + ',' + std::to_string(record.BestTotal) + '\n';
      }
    } while (!record.Finished() && generation < o.maxGenerations);

    if (o.summary) {
      const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
      char figure[32];
      std::snprintf(figure, sizeof figure, "%.6f", seconds.count());
      csv += std::to_string(run) + ',' + std::to_string(generation) + ',' +
             std::to_string(record.BestTotal) + ',' + figure + '\n';
    }
  }
  return csv;
}

}  // namespace

int main(int argc, char** argv) {
  TraceOptions options;
  try {
    options = ParseTraceOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "rechtecke-trace: " << e.what() << '\n';
    return 2;
  }
  if (options.help) {
    std::cout << kTraceUsage;
    return 0;
  }
  try {
    TraceView view(options);
    const std::string csv = Run(options, view);
    // The picture is written before anything is printed, so that a failure
    // leaves neither a partial file nor a partial trace.
    if (options.png) WritePng(*options.png, *view.Picture());
    std::cout << csv << std::flush;
    return std::cout ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "rechtecke-trace: " << e.what() << '\n';
    return 1;
  }
}
