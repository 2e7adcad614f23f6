// rechtecke-experiment: many independent searches, their statistics, in
// parallel, resumable, and in shards across machines.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "experiment/export.h"
#include "experiment/merge.h"
#include "experiment/run_experiment.h"
#include "options.h"
#include "programs.h"
#include "toolkit/files/plain_file.h"
#include "toolkit/output.h"
#include "toolkit/quoting.h"
#include "version.h"

using namespace rechtecke;

namespace {

// One line on a terminal's stderr that updates in place.
void ShowProgress(const TProgress& p, int jobs) {
  // These dashes stay when SecondsLeft is negative, which marks that there is no estimate.
  std::string left = "--:--";
  if (p.SecondsLeft >= 0) {
    const auto seconds = static_cast<long long>(std::lround(p.SecondsLeft));
    char text[32];
    // From one hour on the hours lead without padding, so 3725 seconds become 1:02:05; below that,
    // 125 seconds become 02:05.
    if (seconds >= 3600) {
      std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                    seconds % 60);
    } else {
      std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    }
    left = text;
  }
  // The carriage return goes back to the start of the line and the closing escape sequence erases
  // from the cursor to its end, so a shorter text leaves nothing of a longer one. There is no
  // newline here; main writes it after the run.
  std::fprintf(stderr, "\rruns %lld/%lld \u00b7 %d job%s \u00b7 %s left\033[K",
               static_cast<long long>(p.Done), static_cast<long long>(p.Total), jobs,
               jobs == 1 ? "" : "s", left.c_str());
  // Without a newline a buffered stderr could hold the text back, so it is flushed at each update.
  std::fflush(stderr);
}

// Runs rechtecke-plot (from the rechtecke package) on dir, or says in one
// line why there are no plots. The experiment's own files are written
// either way. Returns the exit code.
int Plot(const std::string& dir, const std::vector<std::int32_t>& targets) {
  const std::optional<std::string> program = CompanionProgram("rechtecke-plot", "plot");
  if (!program) {
    std::fprintf(stderr,
                 "rechtecke-experiment: no plots: they need rechtecke-plot from the rechtecke "
                 "package (the experiment's files are written)\n");
    // A plot program that is not installed still counts as success, while one that ran and failed
    // gives 1 below.
    return 0;
  }
  std::vector<std::string> args{*program, dir};
  // With no targets the option is left out altogether, since an empty list would be passed as an
  // empty argument. Otherwise 100 and 200 become "100,200".
  if (!targets.empty()) {
    std::string list;
    for (const std::int32_t t : targets) list += (list.empty() ? "" : ",") + std::to_string(t);
    args.insert(args.end(), {"--targets", list});
  }
  const int code = RunProgram(args);
  if (code == 0) return 0;
  std::fprintf(stderr,
               "rechtecke-experiment: no plots: rechtecke-plot %s (the experiment's files are "
               "written)\n",
               ExitText(code).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  TExperimentOptions options;
  // The command line has a try of its own because every error in it means exit code 2. In the
  // second try only a refused experiment or path gives 2, and other failures give 1, so a script
  // can tell a wrong request from a run that broke.
  try {
    options = ParseExperimentOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    SayError("rechtecke-experiment", e.what());
    return 2;
  }
  try {
    switch (options.Mode) {
      case TExperimentOptions::TMode::kHelp:
      case TExperimentOptions::TMode::kVersion: {
        TOutput out;
        out.Write(options.Mode == TExperimentOptions::TMode::kHelp
                      ? options.HelpText
                      : VersionText("rechtecke-experiment"));
        out.Flush();
        return 0;
      }
      case TExperimentOptions::TMode::kMerge: {
        MergeShards(options.Out, options.ShardDirs, kRechteckeVersion, options.Targets,
                    options.MaxOutputBytes);
        // Plotting reads the folder that the merge has just written, so it comes second. Its
        // result becomes the exit code, even though the merged files are complete by then.
        return options.Plot ? Plot(options.Out, options.Targets) : 0;
      }
      case TExperimentOptions::TMode::kTune:
        Tune(options.Tuning, options.Out, options.Jobs, kRechteckeVersion, std::cout);
        return 0;
      case TExperimentOptions::TMode::kExport:
        ExportIohProfiler(options.ExportFolder, options.Out, options.Zip, kRechteckeVersion);
        return 0;
      case TExperimentOptions::TMode::kRun: {
        // Asked once, before the run: a line that redraws itself only makes sense on a terminal.
        // When stderr goes to a file, neither the progress nor the newline that ends it is
        // written.
        const bool terminal = isatty(STDERR_FILENO) == 1;
        // The callbacks refer to terminal and options, which live in main until RunExperiment has
        // returned. Notices pass through Escaped, so control characters in a line reach stderr as
        // visible text.
        RunExperiment(
            options.Experiment, options.Out,
            {.Jobs = options.Jobs,
             .Version = kRechteckeVersion,
             .Targets = options.Targets,
             .MaxOutputBytes = options.MaxOutputBytes,
             .Progress =
                 [&](const TProgress& p) {
                   if (terminal) ShowProgress(p, options.Jobs);
                 },
             .Notice = [](const std::string& line) { std::cerr << Escaped(line) << '\n'; }});
        if (terminal) std::fputc('\n', stderr);
        return options.Plot ? Plot(options.Out, options.Targets) : 0;
      }
    }
  } catch (const TExperimentRefused& e) {
    // The handlers with exit code 2 stand above the general one because the first match wins; a
    // handler for std::exception placed first would take any type derived from it and return 1.
    SayError("rechtecke-experiment", e.what());
    return 2;
  } catch (const TNotPlainFile& e) {  // a link or someone's file: refused like a foreign folder
    SayError("rechtecke-experiment", e.what());
    return 2;
  } catch (const std::exception& e) {
    SayError("rechtecke-experiment", e.what());
    return 1;
  }
  return 0;
}
