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

// The runs of a folder as a source read forward, for what reads them a
// setting or a problem at a time (the plots): ranges asked for in
// increasing order are read in one pass; a range before one read already
// reads the folder again from its start. One run is held at a time.
class TFolderRuns final : public TRunSource {
 public:
  // Opens the folder and checks its result set at once (TFolderRunReader).
  explicit TFolderRuns(std::string dir);
  ~TFolderRuns() override;

  const TExperiment& Experiment() const { return experiment_; }
  const std::string& Version() const { return version_; }
  void Visit(std::int64_t first, std::int64_t last,
             const std::function<void(const TRunResult&)>& visit) override;

 private:
  void Restart();
  std::string dir_;
  std::unique_ptr<TFolderRunReader> reader_;
  TExperiment experiment_;  // as read at the start, whatever restarts follow
  std::string version_;
  std::optional<TRunResult> next_;  // the next run not yet passed
  std::int64_t passed_ = 0;         // every run up to this one is behind
};

// The whole folder in memory, for a front end that shows every run.
TFolderContents ReadExperimentFolder(const std::string& dir);

}  // namespace rechtecke
