#pragma once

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

// Reads an experiment back from the files it wrote into dir: experiment.json,
// runs.csv and history.csv (a shard's folder, a whole experiment's, or a
// merged one). The runs come in run order with their histories.
TFolderContents ReadExperimentFolder(const std::string& dir);

}  // namespace rechtecke
