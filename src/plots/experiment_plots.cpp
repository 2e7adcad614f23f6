#include "plots/experiment_plots.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "engine/search.h"
#include "experiment/results.h"
#include "experiment/statistics.h"
#include "plots/chart_files.h"

namespace rechtecke {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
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

void HideFromLegend(QChart* chart, QAbstractSeries* series) {
  for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
}

// Renders chart into dir/name.svg and .png; the chart goes with the view.
// A plot as DIR/NAME.svg and DIR/NAME.png.
void SaveWidget(QWidget& widget, const std::string& dir, const char* name) {
  for (const char* extension : {".svg", ".png"}) {
    SaveWidgetPicture(widget, QString::fromStdString(dir + "/" + name + extension));
  }
}

void Save(QChart* chart, const std::string& dir, const char* name) {
  QChartView view(chart);
  view.setRenderHint(QPainter::Antialiasing);
  view.resize(960, 640);
  SaveWidget(view, dir, name);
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
          const double t =
              hi > lo ? (std::log(v) - std::log(lo)) / (std::log(hi) - std::log(lo)) : 0;
          fill = QColor::fromRgbF(static_cast<float>(0.95 - 0.75 * t),
                                  static_cast<float>(0.97 - 0.55 * t),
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
      painter.drawText(
          QRect(0, area.top() + area.height() * r / rows, left - 8, area.height() / rows),
          Qt::AlignRight | Qt::AlignVCenter,
          QString::number(grid_.Rows[static_cast<std::size_t>(r)]));
    }
    painter.setPen(Qt::black);
    for (int c = 0; c < columns; ++c) {
      painter.drawText(QRect(area.left() + area.width() * c / columns, area.bottom() + 4,
                             area.width() / columns, 24),
                       Qt::AlignCenter,
                       QString::number(grid_.Columns[static_cast<std::size_t>(c)]));
    }
    painter.drawText(QRect(area.left(), area.bottom() + 30, area.width(), 24), Qt::AlignCenter,
                     Q(grid_.Across));
    painter.save();
    painter.translate(20, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-area.height() / 2, -12, area.height(), 24), Qt::AlignCenter,
                     Q(grid_.Down));
    painter.restore();
  }

 private:
  const TGrid& grid_;
};

}  // namespace

QString GridTitle(const TGrid& grid) {
  return QStringLiteral(
             "Expected running time (generations; ∞: no run finished) by %1 and %2\n(%3)")
      .arg(Q(grid.Across), Q(grid.Down), Q(grid.Fixed));
}

QChart* ConvergenceChart(const std::vector<TConvergenceCurve>& curves, const std::string& fixed,
                         std::int32_t budget) {
  auto* chart = new QChart;
  chart->setTitle(
      QStringLiteral(
          "Best total overlap per generation: median over the repetitions, quartiles shaded, "
          "up to where the median run ended<br>%1; dashed: the target %2 and the budget of %3 "
          "generations")
          .arg(Q(fixed))
          .arg(DoneThreshold)
          .arg(budget));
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
    median->setName(Q(curves[i].Name));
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

QChart* EcdfChart(const std::vector<TEcdf>& curves, const std::string& fixed,
                  const std::vector<std::int32_t>& targets) {
  auto* chart = new QChart;
  QStringList ladder;
  for (const std::int32_t t : targets) ladder << QString::number(t);
  chart->setTitle(QStringLiteral("Runtime distribution: share of (run, target) pairs reached by "
                                 "generation g<br>%1; targets %2")
                      .arg(Q(fixed), ladder.join(QStringLiteral(", "))));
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
    line->setName(Q(curves[i].Name));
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
                      .arg(Q(sweep.Parameter), Q(sweep.Fixed))
                      .arg(sweep.Repeat)
                      .arg(sweep.Budget);
  if (!reference.isEmpty()) {
    title += QStringLiteral(
                 "<br>reference (least ERT): %1 = %2; not told apart from it "
                 "(Mann–Whitney, Holm, p ≥ 0.05): %3")
                 .arg(Q(sweep.Short), reference.constFirst(),
                      alike.isEmpty() ? QStringLiteral("none")
                                      : Q(sweep.Short) + QStringLiteral(" = ") +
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
    axis->setRange(std::pow(10.0, std::floor(std::log10(lo))),
                   std::pow(10.0, std::ceil(std::log10(hi * 1.5))));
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
  x->setTitleText(Q(sweep.Parameter));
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
  const std::string fixed = FixedParameters(experiment);
  Save(ConvergenceChart(ConvergenceCurves(experiment, runs), fixed, experiment.MaxGenerations), dir,
       "convergence");
  const std::vector<std::int32_t> ladder = targets.empty() ? DefaultTargets(runs) : targets;
  Save(EcdfChart(RuntimeDistributions(experiment, runs, ladder), fixed, ladder), dir, "ecdf");
  if (const auto sweep = Sweep(experiment, runs)) Save(SweepChart(*sweep), dir, "sweep");
  if (const auto grid = Grid(experiment, runs)) {
    TGridView view(*grid);
    SaveWidget(view, dir, "grid");
  }
}

}  // namespace rechtecke
