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

// The charts; the caller owns them.
QChart* ConvergenceChart(const std::vector<TConvergenceCurve>& curves, const std::string& fixed,
                         std::int32_t budget);
QChart* EcdfChart(const std::vector<TEcdf>& curves, const std::string& fixed,
                  const std::vector<std::int32_t>& targets);
QChart* SweepChart(const TSweep& sweep);
// The heatmap's title.
QString GridTitle(const TGrid& grid);

// Writes convergence.svg/.png and ecdf.svg/.png, sweep.svg/.png when one
// parameter varies and grid.svg/.png when two do, into dir. No targets: the
// default ladder. Needs a QApplication (the offscreen platform will do).
void WriteExperimentPlots(const std::string& dir, const TExperiment& experiment,
                          const std::vector<TRunResult>& runs,
                          const std::vector<std::int32_t>& targets = {});

}  // namespace rechtecke
