#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

class QChart;

// What the plots of an experiment show, computed from its runs.

// Per setting, the best total over the repetitions at each generation that
// the runs' histories hold: median and quartiles. A run that ended earlier
// counts with its last total.
struct TConvergenceCurve {
  QString Name;  // the parameters that vary, e.g. "M 2"; all four when none does
  struct TPoint {
    std::int32_t Generation;
    double Q1, Median, Q3;
  };
  std::vector<TPoint> Points;
};
std::vector<TConvergenceCurve> ConvergenceCurves(const TExperiment& experiment,
                                                 const std::vector<TRunResult>& runs);

// When exactly one parameter has more than one value: per value, the
// quartiles of the generations to finish (finished runs only) and the share
// of finished runs.
struct TSweep {
  QString Parameter;  // e.g. "mutation rate M (%)"
  QString Short;      // e.g. "M"
  QString Fixed;      // the other parameters, e.g. "N 22, S 30, V 10"
  std::int32_t Repeat = 0;
  struct TPoint {
    std::int32_t Value = 0;
    std::optional<double> Q1, Median, Q3;
    double FinishedPercent = 0;
  };
  std::vector<TPoint> Points;
};
std::optional<TSweep> Sweep(const TExperiment& experiment, const std::vector<TRunResult>& runs);

// The charts; the caller owns them.
QChart* ConvergenceChart(const std::vector<TConvergenceCurve>& curves);
QChart* SweepChart(const TSweep& sweep);

// Writes convergence.svg/.png and, when one parameter varies, sweep.svg/.png
// into dir. Needs a QApplication (the offscreen platform will do).
void WriteExperimentPlots(const std::string& dir, const TExperiment& experiment,
                          const std::vector<TRunResult>& runs);
