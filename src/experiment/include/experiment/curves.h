#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

namespace rechtecke {

// What the plots of an experiment show, computed from its runs in memory.

// Per setting, the best total over the repetitions at each generation that
// the runs' histories hold, up to where the median run ended: median and
// quartiles. A run that ended earlier counts with its last total.
struct TConvergenceCurve {
  std::string Name;  // the parameters that vary, e.g. "M 2"; all four when none does
  struct TPoint {
    std::int32_t Generation;
    double Q1, Median, Q3;
  };
  std::vector<TPoint> Points;
};
std::vector<TConvergenceCurve> ConvergenceCurves(const TExperiment& experiment,
                                                 const std::vector<TRunResult>& runs);

// The runtime distribution per setting: the share of (run, target) pairs
// whose run had reached the target by generation g, as steps.
struct TEcdf {
  std::string Name;
  struct TStep {
    std::int32_t Generation;
    double Share;  // 0..1, after this generation
  };
  std::vector<TStep> Steps;
};
std::vector<TEcdf> RuntimeDistributions(const TExperiment& experiment,
                                        const std::vector<TRunResult>& runs,
                                        const std::vector<std::int32_t>& targets);

// When exactly one parameter has more than one value: per value, the ERT,
// the median generations over all runs (an unfinished run counting as
// infinite), the success rate with its Wilson interval, and how the value
// compares with the reference (the least ERT).
struct TSweep {
  std::string Parameter;  // e.g. "mutation rate M (%)"
  std::string Short;      // e.g. "M"
  std::string Fixed;      // the other parameters, e.g. "N 22, S 30, V 10"
  std::int32_t Repeat = 0;
  std::int32_t Budget = 0;  // generations at most per run
  struct TPoint {
    std::int32_t Value = 0;
    double Ert = 0;        // may be infinite
    double MedianAll = 0;  // may be infinite
    double SuccessPercent = 0, SuccessLowPercent = 0, SuccessHighPercent = 0;
    bool Reference = false;
    bool Indistinguishable = false;  // from the reference (Holm-corrected p >= 0.05)
  };
  std::vector<TPoint> Points;
};
std::optional<TSweep> Sweep(const TExperiment& experiment, const std::vector<TRunResult>& runs);

// When exactly two parameters vary: the ERT of every pair of their values.
struct TGrid {
  std::string Across, Down;  // the two parameters' long names: columns, rows
  std::string Fixed;
  std::vector<std::int32_t> Columns, Rows;
  std::vector<std::vector<double>> Ert;  // [row][column], may be infinite
};
std::optional<TGrid> Grid(const TExperiment& experiment, const std::vector<TRunResult>& runs);

// What every plot's title names: the parameters that do not vary, and the
// runs per setting.
std::string FixedParameters(const TExperiment& experiment);

}  // namespace rechtecke
