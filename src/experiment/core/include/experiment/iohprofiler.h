#pragma once

// An experiment's runs in IOHprofiler's format (the JSON and .dat files of
// IOHprofiler 0.3.3 onwards), which IOHanalyzer loads. The mapping:
//  - the function is the picture with the square size: function_id is S,
//    function_name carries S, the width and the height;
//  - the dimension is 2N, the squares' coordinates;
//  - the algorithm is the search setting: its name carries V and M, its info
//    the program's version, the experiment's seed and the unit;
//  - every repetition is a run of instance 1, minimised, with the attributes
//    "evaluations" and "raw_y";
//  - an evaluation is the scoring of one layout, so generation g has used
//    kPopulationSize * g evaluations. A run's lines are its improvements
//    (history.csv), and a run that did not finish ends with a line at its
//    last generation, which is what IOHanalyzer's ERT needs.
// One setting becomes one JSON file at the top of the export (one scenario,
// its runs in repetition order) and one .dat file in a folder of its
// function and algorithm.

#include <cstdint>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// One file of an export: its path relative to the export's top and its text.
struct TExportFile {
  std::string Path;
  std::string Text;
};

// The evaluations that a search has used after `generations` generations.
std::int64_t Evaluations(std::int32_t generations);

// The two files of one setting, the JSON and the .dat, from its runs in
// repetition order. The JSON names the program rechtecke of `version`.
std::vector<TExportFile> IohProfilerFiles(const TExperiment& experiment, const TSetting& setting,
                                          const std::vector<TRunResult>& runs,
                                          const std::string& version);

// A zip of every setting's files in setting order (the JSON files at its
// top), from the experiment's runs in run order, every run present: the
// same bytes as rechtecke-experiment export --zip of the same experiment.
std::string IohProfilerZip(const TExperiment& experiment, const std::vector<TRunResult>& runs,
                           const std::string& version);

}  // namespace rechtecke
