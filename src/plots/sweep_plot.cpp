/*
 * Turns a parameter sweep into two charts, cost above and share of finished runs below, and writes
 * them as one picture, "sweep". SweepCharts sorts the points by value once and lays out that same
 * sorted copy, so index i means the same setting in the points, the marks and the bars. The
 * vertical positions of the upper chart come ready from LayOutSweep; the code here chooses series,
 * colours and legend entries. SaveSweep then adapts the wording to the experiment's costs, stacks
 * the charts in a widget, aligns their plot areas and saves. The sweep must have at least one
 * point.
 */
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "engine/search.h"
#include "experiment/results.h"
#include "experiment/statistics.h"
#include "plot_parts.h"
#include "plots/chart_files.h"
#include "plots/experiment_plots.h"

namespace rechtecke {

namespace {

// The sweep's points in the order of their values.
std::vector<TSweep::TPoint> ByValue(const TSweep& sweep) {
  // Sorts a copy, as the sweep is const. The order matters because Segments joins neighbours in
  // the vector, not neighbours on the axis.
  std::vector<TSweep::TPoint> points = sweep.Points;
  std::sort(points.begin(), points.end(),
            [](const TSweep::TPoint& a, const TSweep::TPoint& b) { return a.Value < b.Value; });
  return points;
}

// A vertical interval bar at x from low to high, out of the legend.
void Bar(QChart* chart, QAbstractAxis* x, QAbstractAxis* y, double at, double low, double high,
         const QPen& pen) {
  // Rule must add the line to the chart first, since a series has no legend marker to hide before
  // that.
  HideFromLegend(chart, Rule(chart, x, y, at, low, at, high, pen));
}

// Lines through neighbouring values whose y is measured (finite); a value
// that is not breaks the line. The markers' series name them in the legend.
void Segments(QChart* chart, QAbstractAxis* x, QAbstractAxis* y,
              const std::vector<std::pair<double, double>>& points, const QPen& pen) {
  // Written as k + 1 < size so that an empty vector doesn't wrap around. With y values 10,
  // infinite, 20, 30 just the last two are joined.
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    if (!std::isfinite(points[k].second) || !std::isfinite(points[k + 1].second)) continue;
    HideFromLegend(chart, Rule(chart, x, y, points[k].first, points[k].second, points[k + 1].first,
                               points[k + 1].second, pen));
  }
}

// Builds the horizontal axis from the values alone, so two calls for one sweep give equal ranges.
// A chart takes ownership of its axes, hence one axis for each panel. The points may be in any
// order but must not be empty.
QValueAxis* SweepAxis(const TSweep& sweep, bool titled) {
  auto* x = new QValueAxis;
  if (titled) x->setTitleText(Q(sweep.Parameter));
  x->setLabelFormat(QStringLiteral("%d"));
  std::int32_t first = sweep.Points.front().Value, last = first;
  for (const TSweep::TPoint& p : sweep.Points) {
    first = std::min(first, p.Value);
    last = std::max(last, p.Value);
  }
  // The half unit keeps the range from collapsing when there is a single value, and keeps marks
  // off the edges of a narrow sweep.
  const double margin = std::max(0.5, (last - first) * 0.05);
  x->setRange(first - margin, last + margin);
  x->setTickType(QValueAxis::TicksDynamic);
  // Ticks count from the lowest value, so that one is labelled.
  x->setTickAnchor(first);
  // A tenth of the span, rounded up, which gives at most 11 ticks at whole numbers, as the label
  // format needs. A span of 25 gives (25 + 9) / 10 = 3; a span of 0 gives 0, raised to 1.
  x->setTickInterval(std::max(1, (last - first + 9) / 10));
  return x;
}

}  // namespace

TSweepCharts SweepCharts(const TSweep& sweep) {
  const std::vector<TSweep::TPoint> points = ByValue(sweep);
  // The values named in the title; they come out ascending because the points are sorted. The
  // reference is not listed among those like it.
  QStringList reference, alike;
  for (const TSweep::TPoint& p : points) {
    if (p.Reference) {
      reference << QString::number(p.Value);
    } else if (p.Indistinguishable) {
      alike << QString::number(p.Value);
    }
  }
  QString title = QStringLiteral("Generations by %1 (%2; %3 runs each, budget %4)")
                      .arg(Q(sweep.Parameter), Q(sweep.Fixed))
                      .arg(sweep.Repeat)
                      .arg(sweep.Budget);
  // Three cases: a sweep across problems says that nothing is compared, one with a reference
  // explains the verdicts, and one with neither keeps the first line alone. The condition for
  // compared below must match the second case.
  if (sweep.AcrossProblems) {
    title += QStringLiteral("<br>each value of %1 is a problem of its own: not compared")
                 .arg(Q(sweep.Short));
  } else if (!reference.isEmpty()) {
    title += QStringLiteral(
                 "<br>reference (fixed before the runs): %1 = %2; cannot be told apart from it "
                 "(Mann–Whitney, Holm, p ≥ 0.05): %3")
                 .arg(Q(sweep.Short), reference.constFirst(),
                      alike.isEmpty() ? QStringLiteral("none")
                                      : Q(sweep.Short) + QStringLiteral(" = ") +
                                            alike.join(QStringLiteral(", ")));
    title += QStringLiteral(
        "<br>marks: the test's verdict (A12 and Holm's p of all runs); ★ where the ERT lies on "
        "the other side of the reference's<br>(the test compares all runs, the ERT their mean "
        "cost); bars: the ERT ratio's 95 % interval times the reference's ERT");
  }

  // Above: generations, log scale when they span more than tenfold, on an
  // axis that fits what was measured; what is unknown is drawn in a band
  // above it, an interval without an upper bound as an arrow out of the top.
  const TSweepLayout layout = [&] {
    // The layout must see the sorted points, because its marks and bars are matched to them by
    // index further down.
    TSweep byValue = sweep;
    byValue.Points = points;
    return LayOutSweep(byValue);
  }();
  auto* generations = new QChart;
  generations->setTitle(title);
  // This axis is linear in the layout's own coordinates, so a log scale is already contained in
  // the positions. Categories serve as freely placed labels: each tick's text is shown at its
  // position.
  auto* y = new QCategoryAxis;
  y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  y->setRange(layout.AxisLow, layout.BandHigh);
  y->setStartValue(layout.AxisLow);
  // QCategoryAxis drops a label that repeats an earlier one or does not lie above the last, so the
  // ticks have to be ascending and distinct.
  for (const TSweepLayout::TTick& tick : layout.Ticks) y->append(Q(tick.Text), tick.At);
  y->setGridLineVisible(false);
  y->setTitleText(layout.LogScale ? QStringLiteral("generations (log scale)")
                                  : QStringLiteral("generations"));
  QValueAxis* x = SweepAxis(sweep, false);
  generations->addAxis(x, Qt::AlignBottom);
  generations->addAxis(y, Qt::AlignLeft);
  // The band exists when the layout leaves room above the measured part. It is added before the
  // marks so that they lie on top of it.
  if (layout.BandHigh > layout.AxisHigh) {
    auto* top = new QLineSeries;
    auto* bottom = new QLineSeries;
    top->append(x->min(), layout.BandHigh);
    top->append(x->max(), layout.BandHigh);
    bottom->append(x->min(), layout.AxisHigh);
    bottom->append(x->max(), layout.AxisHigh);
    auto* band = new QAreaSeries(top, bottom);
    band->setColor(QColor(0xee, 0xee, 0xee));
    band->setBorderColor(QColor(0x99, 0x99, 0x99));
    generations->addSeries(band);
    band->attachAxis(x);
    band->attachAxis(y);
    HideFromLegend(generations, band);
  }
  // In units of the parameter: with ticks 5 apart, the median stands 0.6 to the right of its
  // value, so the two bars don't cover each other.
  const double offset = 0.12 * x->tickInterval();  // the median beside the ERT
  std::vector<std::pair<double, double>> erts, medians;
  auto* ert = new QScatterSeries;
  ert->setName(QStringLiteral("ERT, 95 % bootstrap-t interval"));
  ert->setColor(Colour(3));
  ert->setBorderColor(Colour(3));
  ert->setMarkerSize(9);
  auto* median = new QScatterSeries;
  median->setName(QStringLiteral("median over all runs, interval ≥ 95 %"));
  median->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  median->setColor(Colour(4));
  median->setBorderColor(Colour(4));
  median->setMarkerSize(9);
  auto* unknown = new QScatterSeries;
  unknown->setName(QStringLiteral("unknown: too few runs finished (band at the top)"));
  unknown->setColor(Qt::white);
  unknown->setBorderColor(Qt::black);
  unknown->setMarkerSize(9);
  auto* open = new QScatterSeries;
  open->setName(QStringLiteral("interval without an upper bound"));
  open->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
  open->setColor(QColor(0x33, 0x33, 0x33));
  open->setBorderColor(QColor(0x33, 0x33, 0x33));
  open->setMarkerSize(10);
  // What the test said of each setting against the reference: its mark's
  // shape and fill (the reference and a sweep across problems keep the
  // filled circle).
  const bool compared = !sweep.AcrossProblems && !reference.isEmpty();
  // Makes a mark for one verdict. The border stays in the ERT's colour whatever the fill, so a
  // white or red mark still reads as an ERT.
  const auto verdictSeries = [&](const QString& name, QScatterSeries::MarkerShape shape,
                                 const QColor& fill, qreal size) {
    auto* series = new QScatterSeries;
    series->setName(name);
    series->setMarkerShape(shape);
    series->setColor(fill);
    series->setBorderColor(Colour(3));
    series->setMarkerSize(size);
    return series;
  };
  auto* alikeErt = verdictSeries(QStringLiteral("ERT, not told apart"),
                                 QScatterSeries::MarkerShapeCircle, Qt::white, 9);
  auto* fewerErt = verdictSeries(QStringLiteral("ERT, fewer generations (told apart)"),
                                 QScatterSeries::MarkerShapeRotatedRectangle, Colour(3), 11);
  auto* moreErt = verdictSeries(QStringLiteral("ERT, more generations (told apart)"),
                                QScatterSeries::MarkerShapePentagon, Colour(3), 11);
  auto* oppositeErt = verdictSeries(QStringLiteral("told apart, the ERT on the other side"),
                                    QScatterSeries::MarkerShapeStar, QColor(0xcc, 0x33, 0x11), 13);
  // Once settings are compared, the filled circle is left to the reference, as the others move to
  // the verdict series.
  if (compared) {
    ert->setName(QStringLiteral("ERT, the reference (95 % bootstrap-t)"));
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double at = points[i].Value;
    const TSweepLayout::TMark& e = layout.Erts[i];
    const TSweepLayout::TMark& m = layout.Medians[i];
    // The default holds for the reference and for points that are not compared.
    QScatterSeries* mark = ert;
    switch (points[i].Verdict(compared)) {
      case TSweep::TVerdict::kAlike:
        mark = alikeErt;
        break;
      case TSweep::TVerdict::kFewer:
      case TSweep::TVerdict::kMore:
        // A contradiction between test and ERT takes precedence over the direction, so such a
        // point gets the star whether the test said fewer or more.
        mark = points[i].Opposite()                                      ? oppositeErt
               : points[i].Verdict(compared) == TSweep::TVerdict::kFewer ? fewerErt
                                                                         : moreErt;
        break;
      case TSweep::TVerdict::kReference:
      case TSweep::TVerdict::kNotCompared:
        break;
    }
    (e.Unknown ? unknown : mark)->append(at, e.Y);
    (m.Unknown ? unknown : median)->append(at + offset, m.Y);
    // The line runs through all known ERTs whichever series holds the mark; an unknown one goes in
    // as kInfinite, so that Segments breaks the line there instead of climbing into the band.
    erts.emplace_back(at, e.Unknown ? kInfinite : e.Y);
    medians.emplace_back(at + offset, m.Unknown ? kInfinite : m.Y);
  }
  // Empty series are added too: the chart takes ownership of them, and their legend markers,
  // hidden below when unused, exist only from here on.
  for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{
           ert, alikeErt, fewerErt, moreErt, oppositeErt, median, unknown, open}) {
    generations->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double at = points[i].Value;
    // The ERT's bar and the median's are handled alike; they differ in position and colour. A
    // point may lack either.
    for (const auto& [bar, where, colour] :
         {std::tuple{layout.ErtBars[i], at, Colour(3)},
          std::tuple{layout.MedianBars[i], at + offset, Colour(4)}}) {
      if (!bar) continue;
      Bar(generations, x, y, where, bar->Low, bar->High, QPen(colour, 1));
      // The arrow's head just inside the top, where it is seen whole.
      if (bar->OpenAbove) {
        // Lowered by a fortieth of the whole height: on an axis from 0 to 400 the arrow sits 10
        // below the bar's end.
        open->append(where, bar->High - 0.025 * (layout.BandHigh - layout.AxisLow));
      }
    }
  }
  // The counts are final only after the loops above, which fill unknown and the verdict series
  // first and open last.
  if (unknown->count() == 0) HideFromLegend(generations, unknown);
  for (QScatterSeries* series : {alikeErt, fewerErt, moreErt, oppositeErt}) {
    if (series->count() == 0) HideFromLegend(generations, series);
  }
  if (open->count() == 0) HideFromLegend(generations, open);
  Segments(generations, x, y, erts, QPen(Colour(3), 2));
  Segments(generations, x, y, medians, QPen(Colour(4), 1.5, Qt::DashLine));
  // NaN from the layout means that no budget line is drawn.
  if (!std::isnan(layout.Budget)) {
    auto* budget = Rule(generations, x, y, x->min(), layout.Budget, x->max(), layout.Budget,
                        QPen(QColor(0x55, 0x55, 0x55), 1, Qt::DashLine));
    // Rule leaves the legend marker visible, so naming the line is enough to list it. The text
    // takes the sweep's budget, since the layout's is a position on the axis, perhaps a
    // logarithmic one.
    budget->setName(QStringLiteral("budget (%1 generations)").arg(sweep.Budget));
  }
  generations->legend()->setAlignment(Qt::AlignRight);
  // Without this the legend would show plain boxes, and the verdicts' shapes could not be looked
  // up.
  generations->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);

  // Below: the share of finished runs with its Wilson interval.
  auto* finished = new QChart;
  QValueAxis* x2 = SweepAxis(sweep, true);
  auto* share = new QValueAxis;
  share->setTitleText(QStringLiteral("finished runs (%)"));
  // Reaches past 100 so that a mark at 100 % is not cut in half; with ticks every 25 from 0, the
  // last label is still 100.
  share->setRange(0, 105);
  share->setTickType(QValueAxis::TicksDynamic);
  share->setTickAnchor(0);
  share->setTickInterval(25);
  share->setLabelFormat(QStringLiteral("%d"));
  finished->addAxis(x2, Qt::AlignBottom);
  finished->addAxis(share, Qt::AlignLeft);
  auto* rate = new QScatterSeries;
  rate->setName(QStringLiteral("finished runs, Wilson 95 % interval"));
  rate->setColor(Colour(2));
  rate->setBorderColor(Colour(2));
  rate->setMarkerSize(9);
  std::vector<std::pair<double, double>> rates;
  for (const TSweep::TPoint& p : points) {
    rate->append(p.Value, p.SuccessPercent);
    rates.emplace_back(p.Value, p.SuccessPercent);
  }
  finished->addSeries(rate);
  rate->attachAxis(x2);
  rate->attachAxis(share);
  for (const TSweep::TPoint& p : points) {
    Bar(finished, x2, share, p.Value, p.SuccessLowPercent, p.SuccessHighPercent,
        QPen(Colour(2), 1));
  }
  // Joins every neighbouring pair whose shares are finite, with the same rule for gaps as above.
  Segments(finished, x2, share, rates, QPen(Colour(2), 2));
  finished->legend()->setAlignment(Qt::AlignRight);
  return {generations, finished};
}

void SaveSweep(const TExperiment& experiment, const TSweep& sweep, const std::string& dir,
               const std::vector<std::string>& formats) {
  const TSweepCharts charts = SweepCharts(sweep);
  // Comes before the alignment, because new legend texts can change the width left for the plot
  // area. The lower chart has no generations to reword.
  InCostsOf(experiment, charts.Generations);
  QWidget panels;
  auto* layout = new QVBoxLayout(&panels);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QChart* chart : {charts.Generations, charts.Finished}) {
    // The view takes ownership of its chart and the panel of its views, so everything goes when
    // panels leaves scope.
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(view, chart == charts.Generations ? 2 : 1);
  }
  // The size must be set before aligning, which measures the plot areas as laid out at this size;
  // resizing afterwards could undo the match.
  panels.resize(960, 820);
  AlignPlotAreas(panels, {charts.Generations, charts.Finished});
  SaveWidget(panels, dir, "sweep", formats);
}

}  // namespace rechtecke
