#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "experiment/curves.h"
#include "experiment/experiment.h"
#include "experiment/run.h"

class QChart;

namespace rechtecke {

// The most curves a chart of one curve a setting draws; past that, a reader
// sees lines, not settings, and drawing them takes longer than linear.
inline constexpr std::size_t kMaxCurves = 30;

// The charts; the caller owns them. Each setting's curve has a colour of a
// colour-blind-safe palette, and a line style of its own once there are
// more settings than colours.
// A curve's colour is that of its search setting (its index within its
// problem, of perProblem settings), the same on every problem.
// The median curves, with quartile bands up to five settings; the x axis ends
// with the runs shown.
QChart* ConvergenceChart(const std::vector<TConvergenceCurve>& curves, const std::string& fixed,
                         std::int32_t budget, std::size_t perProblem);
// The fixed-budget view: the best total after each budget (FixedBudgetCurves).
QChart* FixedBudgetChart(const std::vector<TConvergenceCurve>& curves, const std::string& fixed,
                         std::int32_t budget, std::size_t perProblem);
// The runtime distribution over the targets (one target: that target's
// alone), with the budget as a dashed vertical line.
QChart* EcdfChart(const std::vector<TEcdf>& curves, const std::string& fixed,
                  const std::vector<std::int32_t>& targets, std::int32_t budget,
                  std::size_t perProblem);
// The sweep's two panels on one x axis: above, the ERT with its bootstrap
// interval and the median over all runs with its interval, the budget as a
// line; below, the share of finished runs with Wilson bars. Lines join only
// neighbouring values whose figure is finite.
struct TSweepCharts {
  QChart* Generations;
  QChart* Finished;
};
TSweepCharts SweepCharts(const TSweep& sweep);
// The heatmap's title.
QString GridTitle(const TGrid& grid);

// Writes convergence, fixed-budget, ecdf (targets from 100 up to the median
// first total) and ecdf-100 (the target 100 alone), with two or more
// problems ecdf-all (aggregated over them) and, after a significant Friedman
// test, cd (the critical-difference diagram), sweep when one parameter
// varies and grid when two do, into dir. No targets: the
// default ladder. Needs a QApplication (the offscreen platform will do).
// The runs are read from `runs` a setting (for the comparisons, a problem)
// at a time, in run order, a few times over: memory holds what the charts
// show, never every run. Charts of one curve a setting draw at most
// kMaxCurves of them.
// Each chart is written in every one of `formats` ("svg", "png", "pdf").
void WriteExperimentPlots(const std::string& dir, const TExperiment& experiment, TRunSource& runs,
                          const std::vector<std::int32_t>& targets = {},
                          const std::vector<std::string>& formats = {"svg", "png"});
void WriteExperimentPlots(const std::string& dir, const TExperiment& experiment,
                          const std::vector<TRunResult>& runs,
                          const std::vector<std::int32_t>& targets = {},
                          const std::vector<std::string>& formats = {"svg", "png"});

}  // namespace rechtecke
