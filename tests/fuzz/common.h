#pragma once

// What the fuzz targets share: the one experiment their inputs are read
// against, and a way to fail that libFuzzer reports as a crash.

#include <cstdlib>
#include <string>

#include "experiment/experiment.h"

using namespace rechtecke;

inline TExperiment FuzzExperiment() {
  TExperiment e;
  e.Numbers = {8, 12};
  e.Mutates = {0, 1, 2};
  e.Repeat = 4;
  e.MaxGenerations = 500;
  return e;
}

// A property that must hold for every input.
inline void Require(bool holds) {
  if (!holds) std::abort();
}
