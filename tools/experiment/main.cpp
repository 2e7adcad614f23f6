// rechtecke-experiment: many independent searches, their statistics, in
// parallel, resumable, and in shards across machines.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "experiment/export.h"
#include "experiment/merge.h"
#include "experiment/run_experiment.h"
#include "options.h"
#include "toolkit/files/plain_file.h"
#include "toolkit/output.h"
#include "toolkit/quoting.h"
#include "version.h"

using namespace rechtecke;

extern char** environ;

namespace fs = std::filesystem;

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

// rechtecke-plot draws the plots; it comes with the window's package. It is
// looked for beside this program (installed) and in a build tree.
std::optional<std::string> PlotProgram() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  for (const fs::path& candidate : {self.parent_path() / "rechtecke-plot",
                                    self.parent_path().parent_path() / "plot" / "rechtecke-plot"}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// Runs rechtecke-plot on dir, or says in one line why there are no plots.
// The experiment's own files are written either way. Returns the exit code.
int Plot(const std::string& dir, const std::vector<std::int32_t>& targets) {
  const std::optional<std::string> program = PlotProgram();
  if (!program) {
    std::fprintf(stderr,
                 "rechtecke-experiment: no plots: they need rechtecke-plot from the rechtecke "
                 "package (the experiment's files are written)\n");
    return 0;
  }
  std::vector<std::string> args{*program, dir};
  if (!targets.empty()) {
    std::string list;
    for (const std::int32_t t : targets) list += (list.empty() ? "" : ",") + std::to_string(t);
    args.insert(args.end(), {"--targets", list});
  }
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program->c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    SayError("rechtecke-experiment", "cannot start " + *program);
    return 1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  const std::string how = WIFSIGNALED(status)
                              ? "was killed by signal " + std::to_string(WTERMSIG(status))
                              : "exited with " + std::to_string(WEXITSTATUS(status));
  std::fprintf(stderr,
               "rechtecke-experiment: no plots: rechtecke-plot %s (the experiment's files are "
               "written)\n",
               how.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  TExperimentOptions options;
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
        return options.Plot ? Plot(options.Out, options.Targets) : 0;
      }
      case TExperimentOptions::TMode::kExport:
        ExportIohProfiler(options.ExportFolder, options.Out, options.Zip, kRechteckeVersion);
        return 0;
      case TExperimentOptions::TMode::kRun: {
        const bool terminal = isatty(STDERR_FILENO) == 1;
        RunExperiment(
            options.Experiment, options.Out, options.Jobs, kRechteckeVersion,
            [&](const TProgress& p) {
              if (terminal) ShowProgress(p, options.Jobs);
            },
            options.Targets, options.MaxOutputBytes,
            [](const std::string& line) { std::cerr << Escaped(line) << '\n'; });
        if (terminal) std::fputc('\n', stderr);
        return options.Plot ? Plot(options.Out, options.Targets) : 0;
      }
    }
  } catch (const TExperimentRefused& e) {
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
