#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "algorithms/algorithm.h"

namespace rechtecke {

// One algorithm that a tuning tunes: the item as given ("anneal:end=1"),
// its choice, and the keys of the parameters the item fixes; irace tunes
// the others, and V and M where the algorithm moves squares.
struct TTunedAlgorithm {
  std::string Item;
  TAlgorithmChoice Choice;
  std::vector<std::string> Fixed;
};

// What `rechtecke-experiment tune` is asked: irace races configurations of
// the algorithms on the problems (every N with every S) with Budget runs of
// rechtecke-trace, each of at most MaxEvaluations evaluations, costing the
// evaluations to a total of Target or less (ten budgets when it is not
// reached); then the elites and the default run Repeat times on each
// problem in a confirmation experiment, on start states irace never gave.
struct TTuning {
  std::vector<std::int32_t> Numbers{20};
  std::vector<std::int32_t> Sizes{30};
  std::vector<TTunedAlgorithm> Algorithms;
  std::int64_t Budget = 0;
  std::int32_t Repeat = 30;
  std::uint32_t Seed = 1;
  std::int32_t MaxEvaluations = 100000;
  std::int32_t Target = 100;

  // The canonical text of DIR/tune.json: a tuning resumes only where it
  // was asked the same.
  std::string Json(const std::string& version) const;
};

// Reads --algorithm's list for a tuning: each algorithm once, what each
// item fixes kept apart. Throws std::invalid_argument.
std::vector<TTunedAlgorithm> ParseTunedAlgorithms(const std::string& list);

// irace's files for the tuning: parameters.txt (with each algorithm's
// parameters conditional on it, their ranges those that rechtecke-trace
// checks, logarithmic where they span a factor of 100 or more), the
// forbidden orders of parameters (none: empty), and how many parameters
// irace sees.
struct TIraceFiles {
  std::string Parameters;
  std::string Forbidden;
  std::string Instances;
  std::string Scenario;
  std::size_t ParameterCount = 0;
};
TIraceFiles IraceFiles(const TTuning& tuning);

// The least budget irace 3.5 takes for so many parameters with its default
// racing (first test after 5 instances, elitist): what it would otherwise
// refuse with "Insufficient budget".
std::int64_t LeastIraceBudget(std::size_t parameters);

// An elite as irace prints it ("--algorithm anneal :start=40 --variation
// 3 --mutate 2") as an item of an experiment's --algorithm: the algorithm
// with its parameters, pinned to V and M where it moves
// ("anneal:start=40:variation=3:mutate=2").
std::string EliteItem(const std::string& commandLine);

// Runs the tuning into folder (irace's files, log and recovery file in
// folder/irace, the confirmation in folder/confirm), jobs runs at a time, and
// writes the elites and the confirmation's comparison to out. A folder of
// the same tuning resumes where it stopped. Throws TExperimentRefused for
// a folder, a budget or a missing program that refuses it, and
// std::runtime_error when irace fails.
void Tune(const TTuning& tuning, const std::string& folder, int jobs, const std::string& version,
          std::ostream& out);

}  // namespace rechtecke
