// rechtecke-experiment: many independent searches, their statistics, in
// parallel, resumable, and in shards across machines.

#include <unistd.h>

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "charts/experiment_plots.h"
#include "cli.h"
#include "experiment/runner.h"
#include "options.h"
#include "output.h"
#include "version.h"

namespace {

// One line on a terminal's stderr that updates in place.
void ShowProgress(const TProgress& p, int jobs) {
  std::string left = "--:--";
  if (p.SecondsLeft >= 0) {
    const auto seconds = static_cast<long long>(std::lround(p.SecondsLeft));
    char text[32];
    if (seconds >= 3600) {
      std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                    seconds % 60);
    } else {
      std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    }
    left = text;
  }
  std::fprintf(stderr, "\rruns %lld/%lld \u00b7 %d job%s \u00b7 %s left\033[K",
               static_cast<long long>(p.Done), static_cast<long long>(p.Total), jobs,
               jobs == 1 ? "" : "s", left.c_str());
  std::fflush(stderr);
}

// Draws the plots without a display.
void Plot(const std::string& dir, const TExperiment& experiment,
          const std::vector<TRunResult>& runs, const std::vector<std::int32_t>& targets) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "rechtecke-experiment";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  WriteExperimentPlots(dir, experiment, runs, targets);
}

}  // namespace

int main(int argc, char** argv) {
  ExperimentOptions options;
  try {
    options = ParseExperimentOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "rechtecke-experiment: " << e.what() << '\n';
    return 2;
  }
  try {
    switch (options.mode) {
      case ExperimentOptions::Mode::kHelp:
      case ExperimentOptions::Mode::kVersion: {
        TOutput out;
        out.Write(options.mode == ExperimentOptions::Mode::kHelp
                      ? options.helpText
                      : VersionText("rechtecke-experiment"));
        out.Flush();
        return 0;
      }
      case ExperimentOptions::Mode::kMerge: {
        const TMerged merged = MergeShards(options.out, options.shardDirs, options.targets);
        if (options.plot) Plot(options.out, merged.Experiment, merged.Runs, options.targets);
        return 0;
      }
      case ExperimentOptions::Mode::kRun: {
        const bool terminal = isatty(STDERR_FILENO) == 1;
        const std::vector<TRunResult> runs =
            RunExperiment(options.experiment, options.out, options.jobs, kRechteckeVersion,
                          [&](const TProgress& p) {
                            if (terminal) ShowProgress(p, options.jobs);
                          },
                          options.targets);
        if (terminal) std::fputc('\n', stderr);
        if (options.plot) Plot(options.out, options.experiment, runs, options.targets);
        return 0;
      }
    }
  } catch (const TExperimentRefused& e) {
    std::cerr << "rechtecke-experiment: " << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "rechtecke-experiment: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
