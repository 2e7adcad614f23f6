#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// An experiment and its runs in run order, as read back from its files.
struct TFolderContents {
  TExperiment Experiment;
  std::string Version;  // of the program that made it
  std::vector<TRunResult> Runs;
};

// A folder's files that cannot be read as an experiment: the message names
// the file and, where there is one, the line.
struct TFolderUnreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TFolderLines;  // a file of the folder read a line at a time

// The runs of an experiment's folder (a shard's, a whole experiment's or a
// merged one) read back one at a time, in run order, each with its history:
// the memory of one run, however many the folder holds. The result files
// must be the set that checksums.csv lists, and every file a regular file.
class TFolderRunReader {
 public:
  // Reads experiment.json and opens runs.csv and history.csv.
  explicit TFolderRunReader(const std::string& dir);
  ~TFolderRunReader();
  TFolderRunReader(const TFolderRunReader&) = delete;
  TFolderRunReader& operator=(const TFolderRunReader&) = delete;

  const TExperiment& Experiment() const { return experiment_; }
  const std::string& Version() const { return version_; }
  // The next run, or nothing after the last one.
  std::optional<TRunResult> Next();

 private:
  bool NextHistoryRow();

  TExperiment experiment_;
  std::string version_;
  std::unique_ptr<TFolderLines> runs_, history_;
  std::int64_t lastRun_ = 0;
  // The history row read ahead: the first of the next run's.
  std::optional<std::vector<std::string>> pending_;
};

// The whole folder in memory, for a front end that shows every run.
TFolderContents ReadExperimentFolder(const std::string& dir);

}  // namespace rechtecke
