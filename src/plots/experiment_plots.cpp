#include "plots/experiment_plots.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QPainter>
#include <QValueAxis>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "plots/chart_files.h"
#include "experiment/results.h"
#include "experiment/statistics.h"
#include "engine/search.h"

namespace {

struct TAxisName {
  const char* Short;
  const char* Long;
};
constexpr TAxisName kNames[] = {{"N", "number of squares N"},
                                {"S", "half side S"},
                                {"V", "variation width V"},
                                {"M", "mutation rate M (%)"}};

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
  std::vector<std::vector<const TRunResult*>> by(e.Settings().size());
  for (const TRunResult& r : runs)
    by[static_cast<std::size_t>(e.SettingIndex(r.Run))].push_back(&r);
  return by;
}

double Drawn(double total) {
  return std::max(1.0, total);
}

// A colour per curve: a well-known qualitative palette whose neighbours
// differ clearly, or, past its ten colours, hues a golden angle apart with
// alternating brightness, so that neighbours still differ.
QColor Colour(std::size_t i, std::size_t count = 1) {
  if (count > 10) {
    const int hue = static_cast<int>(std::fmod(static_cast<double>(i) * 137.508, 360.0));
    return QColor::fromHsv(hue, 210, i % 2 == 0 ? 210 : 150);
  }
  static const QColor palette[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e),
                                   QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28),
                                   QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                   QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f),
                                   QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf)};
  return palette[i % std::size(palette)];
}

// A straight line from (x1, y1) to (x2, y2), kept out of the legend.
QLineSeries* Rule(QChart* chart, QAbstractAxis* x, QAbstractAxis* y, double x1, double y1,
                  double x2, double y2, const QPen& pen) {
  auto* line = new QLineSeries;
  line->append(x1, y1);
  line->append(x2, y2);
  line->setPen(pen);
  chart->addSeries(line);
  line->attachAxis(x);
  line->attachAxis(y);
  return line;
}

std::vector<int> Others(const std::vector<int>& varying) {
  std::vector<int> others;
  for (int i = 0; i < 4; ++i) {
    if (std::find(varying.begin(), varying.end(), i) == varying.end()) others.push_back(i);
  }
  return others;
}

void HideFromLegend(QChart* chart, QAbstractSeries* series) {
  for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
}

// Renders chart into dir/name.svg and .png; the chart goes with the view.
void Save(QChart* chart, const std::string& dir, const char* name) {
  QChartView view(chart);
  view.setRenderHint(QPainter::Antialiasing);
  view.resize(960, 640);
  for (const char* extension : {".svg", ".png"}) {
    SaveWidgetPicture(view, QString::fromStdString(dir + "/" + name + extension));
  }
}

void SaveWidget(QWidget& widget, const std::string& dir, const char* name) {
  for (const char* extension : {".svg", ".png"}) {
    SaveWidgetPicture(widget, QString::fromStdString(dir + "/" + name + extension));
  }
}

// The heatmap of a grid: one cell per pair of values, coloured by the
// logarithm of its ERT from light (least) to dark (most), the ERT written in
// it; a setting that never finished shows "∞" on grey.
class TGridView : public QWidget {
 public:
  explicit TGridView(const TGrid& grid) : grid_(grid) { resize(960, 640); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const int left = 110, top = 70, right = 30, bottom = 80;
    const QRect area(left, top, width() - left - right, height() - top - bottom);
    const auto columns = static_cast<int>(grid_.Columns.size());
    const auto rows = static_cast<int>(grid_.Rows.size());
    double lo = kInfinite, hi = 0;
    for (const auto& row : grid_.Ert) {
      for (const double v : row) {
        if (std::isinf(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    painter.drawText(QRect(0, 8, width(), top - 16), Qt::AlignCenter | Qt::TextWordWrap,
                     GridTitle(grid_));
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const QRect cell(area.left() + area.width() * c / columns,
                         area.top() + area.height() * r / rows, area.width() / columns + 1,
                         area.height() / rows + 1);
        const double v = grid_.Ert[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        QColor fill(0xbb, 0xbb, 0xbb);
        if (!std::isinf(v)) {
          const double t = hi > lo ? (std::log(v) - std::log(lo)) / (std::log(hi) - std::log(lo)) : 0;
          fill = QColor::fromRgbF(static_cast<float>(0.95 - 0.75 * t), static_cast<float>(0.97 - 0.55 * t),
                                  static_cast<float>(0.98 - 0.35 * t));
        }
        painter.fillRect(cell, fill);
        painter.setPen(QColor(0xff, 0xff, 0xff));
        painter.drawRect(cell);
        painter.setPen(fill.lightnessF() < 0.5 ? Qt::white : Qt::black);
        painter.drawText(cell, Qt::AlignCenter,
                         std::isinf(v) ? QStringLiteral("∞") : QString::number(std::lround(v)));
      }
      painter.setPen(Qt::black);
      painter.drawText(QRect(0, area.top() + area.height() * r / rows, left - 8, area.height() / rows),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(grid_.Rows[static_cast<std::size_t>(r)]));
    }
    painter.setPen(Qt::black);
    for (int c = 0; c < columns; ++c) {
      painter.drawText(QRect(area.left() + area.width() * c / columns, area.bottom() + 4,
                             area.width() / columns, 24),
                       Qt::AlignCenter, QString::number(grid_.Columns[static_cast<std::size_t>(c)]));
    }
    painter.drawText(QRect(area.left(), area.bottom() + 30, area.width(), 24), Qt::AlignCenter,
                     grid_.Across);
    painter.save();
    painter.translate(20, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-area.height() / 2, -12, area.height(), 24), Qt::AlignCenter, grid_.Down);
    painter.restore();
  }

 private:
  const TGrid& grid_;
};

}  // namespace

QString FixedParameters(const TExperiment& experiment) {
  const std::vector<int> fixed = Others(Varying(experiment));
  QString text = Describe(experiment.Settings().front(), fixed);
  if (!text.isEmpty()) text += QStringLiteral("; ");
  return text + QStringLiteral("%1 runs per setting").arg(experiment.Repeat);
}

std::vector<TConvergenceCurve> ConvergenceCurves(const TExperiment& experiment,
                                                 const std::vector<TRunResult>& runs) {
  const std::vector<TSetting> settings = experiment.Settings();
  std::vector<int> varying = Varying(experiment);
  if (varying.empty()) varying = {0, 1, 2, 3};
  std::vector<TConvergenceCurve> curves;
  const auto by = BySetting(experiment, runs);
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (by[i].empty()) continue;
    TConvergenceCurve curve;
    curve.Name = Describe(settings[i], varying);
    // The curve ends where the median run ended.
    std::vector<double> lengths;
    for (const TRunResult* r : by[i]) lengths.push_back(r->Generations);
    std::sort(lengths.begin(), lengths.end());
    const auto end = static_cast<std::int32_t>(std::lround(Quantile(lengths, 0.5)));
    std::set<std::int32_t> generations{end};
    for (const TRunResult* r : by[i]) {
      for (const THistoryPoint& p : r->History) {
        if (p.Generation <= end) generations.insert(p.Generation);
      }
    }
    std::vector<std::size_t> at(by[i].size(), 0);  // each run's history point at or before g
    std::vector<double> values(by[i].size());
    for (const std::int32_t g : generations) {
      for (std::size_t k = 0; k < by[i].size(); ++k) {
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

std::vector<TEcdf> RuntimeDistributions(const TExperiment& experiment,
                                        const std::vector<TRunResult>& runs,
                                        const std::vector<std::int32_t>& targets) {
  const std::vector<TSetting> settings = experiment.Settings();
  std::vector<int> varying = Varying(experiment);
  if (varying.empty()) varying = {0, 1, 2, 3};
  const auto by = BySetting(experiment, runs);
  std::vector<TEcdf> curves;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (by[i].empty() || targets.empty()) continue;
    // The generation at which each run first reached each target.
    std::vector<std::int32_t> reached;
    for (const TRunResult* r : by[i]) {
      for (const std::int32_t target : targets) {
        const auto hit = std::find_if(r->History.begin(), r->History.end(),
                                      [target](const THistoryPoint& p) { return p.BestTotal <= target; });
        if (hit != r->History.end()) reached.push_back(hit->Generation);
      }
    }
    std::sort(reached.begin(), reached.end());
    const double pairs = static_cast<double>(by[i].size() * targets.size());
    TEcdf curve;
    curve.Name = Describe(settings[i], varying);
    for (std::size_t k = 0; k < reached.size(); ++k) {
      if (k + 1 < reached.size() && reached[k + 1] == reached[k]) continue;
      curve.Steps.push_back({reached[k], static_cast<double>(k + 1) / pairs});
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
  sweep.Fixed = Describe(settings.front(), Others(varying));
  sweep.Repeat = experiment.Repeat;
  sweep.Budget = experiment.MaxGenerations;
  const auto by = BySetting(experiment, runs);
  const std::vector<TSettingComparison> compared = CompareSettings(experiment, runs);
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (by[i].empty()) continue;
    TSweep::TPoint point;
    point.Value = Get(settings[i], which);
    std::int64_t finished = 0;
    for (const TRunResult* r : by[i]) finished += r->Finished ? 1 : 0;
    const TShare share = WilsonInterval(finished, static_cast<std::int64_t>(by[i].size()));
    point.SuccessPercent = 100 * share.Rate;
    point.SuccessLowPercent = 100 * share.Low;
    point.SuccessHighPercent = 100 * share.High;
    point.Ert = compared[i].Ert;
    point.MedianAll = compared[i].Median;
    point.Reference = compared[i].Reference;
    point.Indistinguishable = compared[i].Indistinguishable;
    sweep.Points.push_back(point);
  }
  return sweep;
}

std::optional<TGrid> Grid(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  const std::vector<int> varying = Varying(experiment);
  if (varying.size() != 2) return std::nullopt;
  const std::vector<TSetting> settings = experiment.Settings();
  const std::vector<TSettingComparison> compared = CompareSettings(experiment, runs);
  TGrid grid;
  // The inner parameter across, the outer one down.
  const int across = varying[1], down = varying[0];
  grid.Across = QString::fromLatin1(kNames[across].Long);
  grid.Down = QString::fromLatin1(kNames[down].Long);
  grid.Fixed = FixedParameters(experiment);
  for (const TSetting& s : settings) {
    const std::int32_t c = Get(s, across), r = Get(s, down);
    if (std::find(grid.Columns.begin(), grid.Columns.end(), c) == grid.Columns.end()) grid.Columns.push_back(c);
    if (std::find(grid.Rows.begin(), grid.Rows.end(), r) == grid.Rows.end()) grid.Rows.push_back(r);
  }
  grid.Ert.assign(grid.Rows.size(), std::vector<double>(grid.Columns.size(), kInfinite));
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (!compared[i].HasRuns) continue;
    const auto c = std::find(grid.Columns.begin(), grid.Columns.end(), Get(settings[i], across)) -
                   grid.Columns.begin();
    const auto r = std::find(grid.Rows.begin(), grid.Rows.end(), Get(settings[i], down)) -
                   grid.Rows.begin();
    grid.Ert[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = compared[i].Ert;
  }
  return grid;
}

QString GridTitle(const TGrid& grid) {
  return QStringLiteral("Expected running time (generations; ∞: no run finished) by %1 and %2\n(%3)")
      .arg(grid.Across, grid.Down, grid.Fixed);
}

QChart* ConvergenceChart(const std::vector<TConvergenceCurve>& curves, const QString& fixed,
                         std::int32_t budget) {
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral(
      "Best total overlap per generation: median over the repetitions, quartiles shaded, "
      "up to where the median run ended<br>%1; dashed: the target %2 and the budget of %3 "
      "generations").arg(fixed).arg(DoneThreshold).arg(budget));
  auto* x = new QLogValueAxis;
  x->setTitleText(QStringLiteral("generation (log scale)"));
  x->setLabelFormat(QStringLiteral("%g"));
  auto* y = new QLogValueAxis;
  y->setTitleText(QStringLiteral("best total overlap in px² (log scale; 0 drawn as 1)"));
  y->setLabelFormat(QStringLiteral("%g"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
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
    chart->addSeries(band);
    chart->addSeries(median);
    HideFromLegend(chart, band);
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{band, median}) {
      s->attachAxis(x);
      s->attachAxis(y);
    }
  }
  const double right = std::max(last, budget) * 1.25;
  const double top = std::pow(10.0, std::ceil(std::log10(highest)));
  const QPen dashed(QColor(0x55, 0x55, 0x55), 1, Qt::DashLine);
  HideFromLegend(chart, Rule(chart, x, y, 1, DoneThreshold, right, DoneThreshold, dashed));
  HideFromLegend(chart, Rule(chart, x, y, budget, 1, budget, top, dashed));
  x->setRange(1, right);
  y->setRange(1, top);
  chart->legend()->setAlignment(Qt::AlignRight);
  return chart;
}

QChart* EcdfChart(const std::vector<TEcdf>& curves, const QString& fixed,
                  const std::vector<std::int32_t>& targets) {
  auto* chart = new QChart;
  QStringList ladder;
  for (const std::int32_t t : targets) ladder << QString::number(t);
  chart->setTitle(QStringLiteral("Runtime distribution: share of (run, target) pairs reached by "
                                 "generation g<br>%1; targets %2")
                      .arg(fixed, ladder.join(QStringLiteral(", "))));
  auto* x = new QLogValueAxis;
  x->setTitleText(QStringLiteral("generation g (log scale)"));
  x->setLabelFormat(QStringLiteral("%g"));
  auto* y = new QValueAxis;
  y->setTitleText(QStringLiteral("share of (run, target) pairs reached"));
  y->setRange(0, 1);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  std::int32_t last = 10;
  for (const TEcdf& curve : curves) {
    if (!curve.Steps.empty()) last = std::max(last, curve.Steps.back().Generation);
  }
  for (std::size_t i = 0; i < curves.size(); ++i) {
    auto* line = new QLineSeries;
    line->setName(curves[i].Name);
    line->setPen(QPen(Colour(i, curves.size()), 2));
    double share = 0;
    line->append(1, 0);
    for (const TEcdf::TStep& step : curves[i].Steps) {
      line->append(step.Generation, share);
      share = step.Share;
      line->append(step.Generation, share);
    }
    line->append(last * 1.25, share);
    chart->addSeries(line);
    line->attachAxis(x);
    line->attachAxis(y);
  }
  x->setRange(1, last * 1.25);
  chart->legend()->setAlignment(Qt::AlignRight);
  return chart;
}

QChart* SweepChart(const TSweep& sweep) {
  auto* chart = new QChart;
  QStringList reference, alike;
  for (const TSweep::TPoint& p : sweep.Points) {
    if (p.Reference) {
      reference << QString::number(p.Value);
    } else if (p.Indistinguishable) {
      alike << QString::number(p.Value);
    }
  }
  QString title = QStringLiteral("Generations by %1 (%2; %3 runs each, budget %4)")
                      .arg(sweep.Parameter, sweep.Fixed)
                      .arg(sweep.Repeat)
                      .arg(sweep.Budget);
  if (!reference.isEmpty()) {
    title += QStringLiteral("<br>reference (least ERT): %1 = %2; not told apart from it "
                            "(Mann–Whitney, Holm, p ≥ 0.05): %3")
                 .arg(sweep.Short, reference.constFirst(),
                      alike.isEmpty() ? QStringLiteral("none")
                                      : sweep.Short + QStringLiteral(" = ") +
                                            alike.join(QStringLiteral(", ")));
  }
  chart->setTitle(title);

  // Generations: finite values span the left axis, log scale when they span
  // more than tenfold; an infinite one is drawn at the budget.
  double lo = kInfinite, hi = 0;
  for (const TSweep::TPoint& p : sweep.Points) {
    for (const double v : {p.Ert, p.MedianAll}) {
      const double drawn = std::isinf(v) ? sweep.Budget : v;
      lo = std::min(lo, std::max(1.0, drawn));
      hi = std::max(hi, drawn);
    }
  }
  const bool logScale = hi > 10 * lo;
  QAbstractAxis* y = nullptr;
  if (logScale) {
    auto* axis = new QLogValueAxis;
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setRange(std::pow(10.0, std::floor(std::log10(lo))), std::pow(10.0, std::ceil(std::log10(hi * 1.5))));
    y = axis;
  } else {
    auto* axis = new QValueAxis;
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setRange(0, hi * 1.15);
    axis->applyNiceNumbers();
    y = axis;
  }
  y->setTitleText(logScale ? QStringLiteral("generations (log scale)")
                           : QStringLiteral("generations"));
  auto* x = new QValueAxis;
  x->setTitleText(sweep.Parameter);
  x->setLabelFormat(QStringLiteral("%d"));
  auto* share = new QValueAxis;
  share->setTitleText(QStringLiteral("finished runs (%, Wilson 95 % interval)"));
  share->setRange(0, 110);
  share->setTickType(QValueAxis::TicksDynamic);
  share->setTickAnchor(0);
  share->setTickInterval(25);
  share->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  chart->addAxis(share, Qt::AlignRight);

  auto* ert = new QLineSeries;
  ert->setName(QStringLiteral("ERT"));
  ert->setPointsVisible(true);
  ert->setPen(QPen(Colour(0), 2));
  auto* median = new QScatterSeries;
  median->setName(QStringLiteral("median over all runs"));
  median->setColor(Colour(1));
  median->setBorderColor(Colour(1));
  median->setMarkerSize(9);
  auto* censored = new QScatterSeries;
  censored->setName(QStringLiteral("median censored (∞), at the budget"));
  censored->setColor(Qt::white);
  censored->setBorderColor(Colour(1));
  censored->setMarkerSize(9);
  auto* finished = new QLineSeries;
  finished->setName(QStringLiteral("finished runs (%)"));
  finished->setPen(QPen(Colour(2), 2, Qt::DashLine));
  finished->setPointsVisible(true);
  std::int32_t first = sweep.Points.front().Value, lastValue = first;
  std::vector<QLineSeries*> bars;
  for (const TSweep::TPoint& p : sweep.Points) {
    first = std::min(first, p.Value);
    lastValue = std::max(lastValue, p.Value);
    ert->append(p.Value, std::isinf(p.Ert) ? sweep.Budget : p.Ert);
    (std::isinf(p.MedianAll) ? censored : median)
        ->append(p.Value, std::isinf(p.MedianAll) ? sweep.Budget : p.MedianAll);
    finished->append(p.Value, p.SuccessPercent);
    auto* bar = new QLineSeries;
    bar->append(p.Value, p.SuccessLowPercent);
    bar->append(p.Value, p.SuccessHighPercent);
    bar->setPen(QPen(Colour(2), 1));
    bars.push_back(bar);
  }
  for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{ert, median, censored}) {
    chart->addSeries(s);
    s->attachAxis(x);
    s->attachAxis(y);
  }
  for (QLineSeries* bar : bars) {
    chart->addSeries(bar);
    HideFromLegend(chart, bar);
    bar->attachAxis(x);
    bar->attachAxis(share);
  }
  chart->addSeries(finished);
  finished->attachAxis(x);
  finished->attachAxis(share);
  const double margin = std::max(0.5, (lastValue - first) * 0.05);
  x->setRange(first - margin, lastValue + margin);
  x->setTickType(QValueAxis::TicksDynamic);
  x->setTickAnchor(first);
  x->setTickInterval(std::max(1, (lastValue - first + 9) / 10));
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

void WriteExperimentPlots(const std::string& dir, const TExperiment& experiment,
                          const std::vector<TRunResult>& runs,
                          const std::vector<std::int32_t>& targets) {
  const QString fixed = FixedParameters(experiment);
  Save(ConvergenceChart(ConvergenceCurves(experiment, runs), fixed, experiment.MaxGenerations),
       dir, "convergence");
  const std::vector<std::int32_t> ladder = targets.empty() ? DefaultTargets(runs) : targets;
  Save(EcdfChart(RuntimeDistributions(experiment, runs, ladder), fixed, ladder), dir, "ecdf");
  if (const auto sweep = Sweep(experiment, runs)) Save(SweepChart(*sweep), dir, "sweep");
  if (const auto grid = Grid(experiment, runs)) {
    TGridView view(*grid);
    SaveWidget(view, dir, "grid");
  }
}
