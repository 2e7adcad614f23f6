#pragma once

// What the plots' parts share: their palette and pens, rules and legends,
// how a chart or a widget goes into its files, and the charts that read
// generations as an experiment counts its costs. Private to the plots.

#include <QChart>
#include <QColor>
#include <QLineSeries>
#include <QPen>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <string>
#include <vector>

#include "experiment/curves.h"
#include "experiment/experiment.h"

namespace rechtecke {

QString Q(const std::string& text);
// A log axis cannot show 0; a total of 0 is drawn at 1.
double Drawn(double total);

// Quartile bands are drawn up to this many curves; more would blur.
inline constexpr std::size_t kMaxBands = 5;

// The colour of the i-th search setting, from Okabe and Ito's palette.
QColor Colour(std::size_t i);
// The pen of a setting's curve (the experiment's index of the setting, and
// how many settings a problem has): the colour of its search setting, the
// same on every problem, and a line style for each problem and for each
// round through the palette.
QPen CurvePen(std::size_t setting, std::size_t perProblem, qreal width = 2);
// A straight line from (x1, y1) to (x2, y2), kept out of the legend.
QLineSeries* Rule(QChart* chart, QAbstractAxis* x, QAbstractAxis* y, double x1, double y1,
                  double x2, double y2, const QPen& pen);
void HideFromLegend(QChart* chart, QAbstractSeries* series);

// A widget as DIR/NAME in each format.
void SaveWidget(QWidget& widget, const std::string& dir, const char* name,
                const std::vector<std::string>& formats);
// A chart as DIR/NAME in each format, 960 by 640 pixels, its lines named in
// a legend beside it that shows their style.
void Save(QChart* chart, const std::string& dir, const char* name,
          const std::vector<std::string>& formats);
// Lays the charts out, then widens the margins of each so that all their
// plot areas span the same columns of pixels: panels on one x axis.
void AlignPlotAreas(QWidget& panels, const std::vector<QChart*>& charts);

// The charts speak of generations; an experiment that counts evaluations
// has them in every title, axis and legend entry instead.
QChart* InCostsOf(const TExperiment& experiment, QChart* chart);

// The grid's heatmap, the rank diagram and the sweep's two panels, each in
// its files.
void SaveGrid(const TGrid& grid, const std::string& dir, const std::vector<std::string>& formats);
void SaveRankDiagram(const TRankDiagram& diagram, const std::string& dir,
                     const std::vector<std::string>& formats);
void SaveSweep(const TExperiment& experiment, const TSweep& sweep, const std::string& dir,
               const std::vector<std::string>& formats);

}  // namespace rechtecke
