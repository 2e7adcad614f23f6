/*
 * Turns an experiment's runs into charts in two stages: runs are grouped by setting and reduced to
 * quartiles, then those plain numbers are drawn. WriteExperimentPlots drives both stages and saves
 * each chart as SVG and PNG. Parameters travel through the code as indices 0 to 3, so kNames, Get
 * and the sizes in Varying must keep one order. Runs meet their settings by position, so
 * SettingIndex has to agree with the order of Settings().
 */
#include "charts/experiment_plots.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "charts/chart_files.h"
#include "experiment/results.h"

namespace {

struct TAxisName {
  const char* Short;
  const char* Long;
};
constexpr TAxisName kNames[] = {{"N", "number of squares N"},
                                {"S", "half side S"},
                                {"V", "variation width V"},
                                {"M", "mutation rate M (%)"}};

// The value behind an index into kNames; 3 falls to the default branch.
std::int32_t Get(const TSetting& s, int which) {
  switch (which) {
    case 0:
      return s.Numbers;
    case 1:
      return s.Size;
    case 2:
      return s.Variation;
    default:
      return s.Mutate;
  }
}

// Indices of the parameters with more than one value, ascending: two sizes and three mutation
// rates, all else single, give {1, 3}.
std::vector<int> Varying(const TExperiment& e) {
  std::vector<int> varying;
  const std::size_t sizes[] = {e.Numbers.size(), e.Sizes.size(), e.Variations.size(),
                               e.Mutates.size()};
  for (int i = 0; i < 4; ++i) {
    if (sizes[i] > 1) varying.push_back(i);
  }
  return varying;
}

QString Describe(const TSetting& s, const std::vector<int>& which) {
  QStringList parts;
  for (const int i : which) parts << QStringLiteral("%1 %2").arg(kNames[i].Short).arg(Get(s, i));
  return parts.join(QStringLiteral(", "));
}

// The runs of each setting, in run order.
std::vector<std::vector<const TRunResult*>> BySetting(const TExperiment& e,
                                                      const std::vector<TRunResult>& runs) {
  // One slot per setting, so a setting without runs keeps an empty one and the positions still
  // match. The slots point into runs, which must outlive the result.
  std::vector<std::vector<const TRunResult*>> by(e.Settings().size());
  for (const TRunResult& r : runs)
    by[static_cast<std::size_t>(e.SettingIndex(r.Run))].push_back(&r);
  return by;
}

// A log axis cannot show 0, so totals below 1 are drawn at 1.
double Drawn(double total) {
  return std::max(1.0, total);
}

// A colour per curve: a well-known qualitative palette, or evenly spaced hues
// where it has too few.
QColor Colour(std::size_t i, std::size_t count = 1) {
  // The hues stop short of 330, so the last curve does not come round to the red of the first:
  // with 11 curves they go from 0 to 300 in steps of 30.
  if (count > 10) {
    return QColor::fromHsv(static_cast<int>(i * 330 / count), 200, 200);
  }
  static const QColor palette[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e),
                                   QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28),
                                   QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                   QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f),
                                   QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf)};
  return palette[i % std::size(palette)];
}

// The legend has markers for a series only once the chart holds it, so call this after addSeries.
void HideFromLegend(QChart* chart, QAbstractSeries* series) {
  for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
}

// Renders chart into dir/name.svg and .png; the chart goes with the view.
void Save(QChart* chart, const std::string& dir, const char* name) {
  QChartView view(chart);
  view.setRenderHint(QPainter::Antialiasing);
  // The view is never shown; this size becomes the size of both pictures.
  view.resize(960, 640);
  for (const char* extension : {".svg", ".png"}) {
    SaveWidgetPicture(view, QString::fromStdString(dir + "/" + name + extension));
  }
}

}  // namespace

std::vector<TConvergenceCurve> ConvergenceCurves(const TExperiment& experiment,
                                                 const std::vector<TRunResult>& runs) {
  const std::vector<TSetting> settings = experiment.Settings();
  std::vector<int> varying = Varying(experiment);
  if (varying.empty()) varying = {0, 1, 2, 3};
  std::vector<TConvergenceCurve> curves;
  const auto by = BySetting(experiment, runs);
  for (std::size_t i = 0; i < settings.size(); ++i) {
    // A setting without runs gets no curve, so no quantile is taken of an empty list.
    if (by[i].empty()) continue;
    TConvergenceCurve curve;
    curve.Name = Describe(settings[i], varying);
    // The generations at which any run of the setting has a point, ascending and without
    // duplicates. The indices in at only move forward and rely on that order.
    std::set<std::int32_t> generations;
    for (const TRunResult* r : by[i]) {
      for (const THistoryPoint& p : r->History) generations.insert(p.Generation);
    }
    std::vector<std::size_t> at(by[i].size(), 0);  // each run's history point at or before g
    std::vector<double> values(by[i].size());
    for (const std::int32_t g : generations) {
      for (std::size_t k = 0; k < by[i].size(); ++k) {
        // With points at generations 1, 5 and 9, the index rests on 5 for g = 7 and stays on 9 for
        // all later g. Every run needs at least one point here.
        const auto& history = by[i][k]->History;
        while (at[k] + 1 < history.size() && history[at[k] + 1].Generation <= g) ++at[k];
        values[k] = history[at[k]].BestTotal;
      }
      std::vector<double> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      curve.Points.push_back(
          {g, Quantile(sorted, 0.25), Quantile(sorted, 0.5), Quantile(sorted, 0.75)});
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

std::optional<TSweep> Sweep(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  const std::vector<int> varying = Varying(experiment);
  if (varying.size() != 1) return std::nullopt;
  const int which = varying.front();
  const std::vector<TSetting> settings = experiment.Settings();
  TSweep sweep;
  sweep.Parameter = QString::fromLatin1(kNames[which].Long);
  sweep.Short = QString::fromLatin1(kNames[which].Short);
  std::vector<int> fixed;
  for (int i = 0; i < 4; ++i) {
    if (i != which) fixed.push_back(i);
  }
  // The fixed parameters have one value each, so the first setting speaks for all.
  sweep.Fixed = Describe(settings.front(), fixed);
  sweep.Repeat = experiment.Repeat;
  const auto by = BySetting(experiment, runs);
  for (std::size_t i = 0; i < settings.size(); ++i) {
    // Each setting gets a point, even one without finished runs: its quartiles stay empty and its
    // share is 0.
    TSweep::TPoint point{Get(settings[i], which), {}, {}, {}, 0};
    std::vector<double> finished;
    for (const TRunResult* r : by[i]) {
      // An unfinished run has no time to finish; it only lowers the share, so 4 finished of 5 give
      // 80 percent.
      if (r->Finished) finished.push_back(r->Generations);
    }
    std::sort(finished.begin(), finished.end());
    if (!finished.empty()) {
      point.Q1 = Quantile(finished, 0.25);
      point.Median = Quantile(finished, 0.5);
      point.Q3 = Quantile(finished, 0.75);
    }
    point.FinishedPercent = by[i].empty() ? 0
                                          : 100.0 * static_cast<double>(finished.size()) /
                                                static_cast<double>(by[i].size());
    sweep.Points.push_back(point);
  }
  return sweep;
}

QChart* ConvergenceChart(const std::vector<TConvergenceCurve>& curves) {
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral(
      "Best total overlap per generation: median over the repetitions, quartiles shaded"));
  auto* x = new QLogValueAxis;
  x->setTitleText(QStringLiteral("generation (log scale)"));
  x->setLabelFormat(QStringLiteral("%g"));
  auto* y = new QLogValueAxis;
  y->setTitleText(QStringLiteral("best total overlap in px² (log scale; 0 drawn as 1)"));
  y->setLabelFormat(QStringLiteral("%g"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // Least extents of the axes, so that low totals, short runs or no curves at all still give a
  // usable range.
  double highest = 1000;
  std::int32_t last = 10;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    auto* median = new QLineSeries;
    // The band's edges belong to the chart: an area series does not own them.
    auto* lower = new QLineSeries(chart);
    auto* upper = new QLineSeries(chart);
    median->setName(curves[i].Name);
    for (const TConvergenceCurve::TPoint& p : curves[i].Points) {
      median->append(p.Generation, Drawn(p.Median));
      lower->append(p.Generation, Drawn(p.Q1));
      upper->append(p.Generation, Drawn(p.Q3));
      highest = std::max(highest, Drawn(p.Q3));
      last = std::max(last, p.Generation);
    }
    auto* band = new QAreaSeries(upper, lower);
    QColor fill = Colour(i, curves.size());
    fill.setAlpha(40);
    band->setBrush(fill);
    band->setPen(Qt::NoPen);
    median->setPen(QPen(Colour(i, curves.size()), 2));
    // The band goes in before its median, so the line is drawn over the shading. Both must be in
    // the chart before they can be attached to its axes.
    chart->addSeries(band);
    chart->addSeries(median);
    HideFromLegend(chart, band);
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{band, median}) {
      s->attachAxis(x);
      s->attachAxis(y);
    }
  }
  // A quarter more than the last generation leaves room at the right: 1000 gives 1250.
  x->setRange(1, last * 1.25);
  // Rounded up to a full power of ten: 1000 stays 1000, 1500 gives 10000.
  y->setRange(1, std::pow(10.0, std::ceil(std::log10(highest))));
  chart->legend()->setAlignment(Qt::AlignRight);
  return chart;
}

QChart* SweepChart(const TSweep& sweep) {
  auto* chart = new QChart;
  const TSweep::TPoint* fastest = nullptr;
  for (const TSweep::TPoint& p : sweep.Points) {
    // Values that no run finished are passed over; on a tie the earlier point stays.
    if (p.Median && (fastest == nullptr || *p.Median < *fastest->Median)) fastest = &p;
  }
  QString title = QStringLiteral("Generations to finish by %1 (%2; %3 runs each)")
                      .arg(sweep.Parameter, sweep.Fixed)
                      .arg(sweep.Repeat);
  if (fastest != nullptr) {
    title += QStringLiteral("<br>fastest: %1 = %2, median %3 generations")
                 .arg(sweep.Short)
                 .arg(fastest->Value)
                 .arg(FormatNumber(*fastest->Median).c_str());
  }
  chart->setTitle(title);
  auto* x = new QValueAxis;
  x->setTitleText(sweep.Parameter);
  x->setLabelFormat(QStringLiteral("%d"));
  auto* y = new QValueAxis;
  y->setTitleText(QStringLiteral("generations to finish (median; bars: quartiles)"));
  y->setLabelFormat(QStringLiteral("%g"));
  auto* share = new QValueAxis;
  share->setTitleText(QStringLiteral("finished runs (%)"));
  // The room above 100 keeps a line at 100 percent off the frame; the ticks still fall on 0, 25,
  // 50, 75 and 100.
  share->setRange(0, 110);
  share->setTickType(QValueAxis::TicksDynamic);
  share->setTickAnchor(0);
  share->setTickInterval(25);
  share->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  chart->addAxis(share, Qt::AlignRight);

  auto* median = new QLineSeries;
  median->setName(QStringLiteral("median generations to finish"));
  median->setPointsVisible(true);
  median->setPen(QPen(Colour(0), 2));
  auto* finished = new QLineSeries;
  finished->setName(QStringLiteral("finished runs (%)"));
  finished->setPen(QPen(Colour(2), 2, Qt::DashLine));
  finished->setPointsVisible(true);
  double highest = 10;
  // Needs at least one point in the sweep.
  std::int32_t lo = sweep.Points.front().Value;
  std::int32_t hi = lo;
  // Each quartile bar is a series of its own, since a single one would join the bars of
  // neighbouring values.
  std::vector<QLineSeries*> bars;
  for (const TSweep::TPoint& p : sweep.Points) {
    lo = std::min(lo, p.Value);
    hi = std::max(hi, p.Value);
    finished->append(p.Value, p.FinishedPercent);
    // Without a finished run the value keeps its share but has no median or bar, and the median
    // line runs straight on to the next value that has one.
    if (!p.Median) continue;
    median->append(p.Value, *p.Median);
    auto* bar = new QLineSeries;
    bar->append(p.Value, *p.Q1);
    bar->append(p.Value, *p.Q3);
    bar->setPen(QPen(Colour(0), 1));
    bars.push_back(bar);
    highest = std::max(highest, *p.Q3);
  }
  // The bars go in first, so the median line and its points are drawn over them.
  for (QLineSeries* bar : bars) {
    chart->addSeries(bar);
    HideFromLegend(chart, bar);
    bar->attachAxis(x);
    bar->attachAxis(y);
  }
  chart->addSeries(median);
  median->attachAxis(x);
  median->attachAxis(y);
  chart->addSeries(finished);
  finished->attachAxis(x);
  // The share is in percent and has the right axis to itself; on y it would be read as
  // generations.
  finished->attachAxis(share);
  // At least half a unit on each side, so a single value still gives a range of width 1; values
  // from 0 to 100 get 5.
  const double margin = std::max(0.5, (hi - lo) * 0.05);
  x->setRange(lo - margin, hi + margin);
  x->setTickType(QValueAxis::TicksDynamic);
  // Ticks count from the smallest value, so that one is always labelled.
  x->setTickAnchor(lo);
  // A tenth of the span, rounded up to a whole number because the labels are whole: 1 to 50 gives
  // (49 + 9) / 10 = 5. At least 1, as an interval of 0 would give no ticks.
  x->setTickInterval(std::max(1, (hi - lo + 9) / 10));
  y->setRange(0, highest * 1.1);
  // Rounds the range set just above, so it has to come after setRange.
  y->applyNiceNumbers();
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

void WriteExperimentPlots(const std::string& dir, const TExperiment& experiment,
                          const std::vector<TRunResult>& runs) {
  Save(ConvergenceChart(ConvergenceCurves(experiment, runs)), dir, "convergence");
  if (const auto sweep = Sweep(experiment, runs)) Save(SweepChart(*sweep), dir, "sweep");
}
