/*
 * Gets the text of a result file by writing a whole result folder to a temporary place, reading
 * one file back and deleting the folder. The public functions differ only in the file name they
 * pass and in whether they pass targets.
 */
#include "support/result_texts.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "experiment/folder_format.h"
#include "experiment/results.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace {

std::string ResultFile(const TExperiment& experiment, const std::vector<TRunResult>& runs,
                       const char* name, const std::vector<std::int32_t>& targets = {}) {
  static std::atomic<int> counter{0};
  // The process id separates test programs running at once, the counter separates calls within
  // one: process 812 uses rechtecke-results-812-0, then rechtecke-results-812-1.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("rechtecke-results-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  TRunsInMemory source(runs);
  WriteResultFiles(dir.string(), experiment, source, "test", targets);
  std::string text = ReadWholeFile(InFolder(dir.string(), name));
  // Only after the read, since the file goes with its folder.
  std::filesystem::remove_all(dir);
  return text;
}

}  // namespace

std::string RunsCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  return ResultFile(experiment, runs, kRunsFormat.Name);
}

std::string ComparisonCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  return ResultFile(experiment, runs, kComparisonFormat.Name);
}

std::string TargetsCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs,
                       const std::vector<std::int32_t>& targets) {
  return ResultFile(experiment, runs, kTargetsFormat.Name, targets);
}

}  // namespace rechtecke
