#include "plots/experiment_plots.h"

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
#include "plots/chart_files.h"

namespace rechtecke {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

double Drawn(double total) {
  return std::max(1.0, total);
}

// Okabe and Ito's qualitative palette, which readers with any common colour
// vision deficiency tell apart, without its yellow, which is too faint on
// white to read as a line.
const QColor kPalette[] = {QColor(0xe6, 0x9f, 0x00), QColor(0x56, 0xb4, 0xe9),
                           QColor(0x00, 0x9e, 0x73), QColor(0x00, 0x72, 0xb2),
                           QColor(0xd5, 0x5e, 0x00), QColor(0xcc, 0x79, 0xa7),
                           QColor(0x00, 0x00, 0x00)};
constexpr std::size_t kColours = std::size(kPalette);

// Quartile bands are drawn up to this many curves; more would blur.
constexpr std::size_t kMaxBands = 5;

QColor Colour(std::size_t i) {
  return kPalette[i % kColours];
}

// The pen of a setting's curve (the experiment's index of the setting, and
// how many settings a problem has): the colour of its search setting, the
// same on every problem, and a line style for each problem and for each
// round through the palette.
QPen CurvePen(std::size_t setting, std::size_t perProblem, qreal width = 2) {
  static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                        Qt::DashDotDotLine};
  const std::size_t search = setting % perProblem, problem = setting / perProblem;
  QPen pen(Colour(search), width);
  pen.setStyle(styles[(problem + search / kColours) % std::size(styles)]);
  return pen;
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
void SaveWidget(QWidget& widget, const std::string& dir, const char* name,
                const std::vector<std::string>& formats) {
  for (const std::string& format : formats) {
    std::string path = dir;
    path += '/';
    path += name;
    path += '.';
    path += format;
    SaveWidgetPicture(widget, QString::fromStdString(path), TSaveTarget::kFolderFile);
  }
}

// A legend of lines drawn long enough to show their style: Qt's own marker
// is shorter than one dash of a dashed pen, and a dashed line reads as solid.
class TLineLegend : public QWidget {
 public:
  explicit TLineLegend(std::vector<std::pair<QPen, QString>> lines) : lines_(std::move(lines)) {
    int widest = 0;
    for (const auto& [pen, text] : lines_) {
      widest = std::max(widest, fontMetrics().horizontalAdvance(text));
    }
    setFixedWidth(kLine + 28 + widest);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const int row = std::min(22, height() / std::max<int>(1, static_cast<int>(lines_.size())));
    int y = (height() - row * static_cast<int>(lines_.size())) / 2 + row / 2;
    for (const auto& [pen, text] : lines_) {
      painter.setPen(pen);
      painter.drawLine(8, y, 8 + kLine, y);
      painter.setPen(Qt::black);
      painter.drawText(QRect(16 + kLine, y - row / 2, width() - 16 - kLine, row),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
      y += row;
    }
  }

 private:
  static constexpr int kLine = 44;
  std::vector<std::pair<QPen, QString>> lines_;
};

// A chart as DIR/NAME in each format, 960 by 640 pixels. A chart whose
// legend lists lines gets TLineLegend beside it instead of Qt's.
void Save(QChart* chart, const std::string& dir, const char* name,
          const std::vector<std::string>& formats) {
  std::vector<std::pair<QPen, QString>> lines;
  for (QAbstractSeries* series : chart->series()) {
    const auto* line = qobject_cast<QLineSeries*>(series);
    const QList<QLegendMarker*> markers = chart->legend()->markers(series);
    if (line == nullptr || line->name().isEmpty() || markers.isEmpty() ||
        !markers.front()->isVisible()) {
      continue;
    }
    lines.emplace_back(line->pen(), line->name());
  }
  QWidget panel;
  auto* layout = new QHBoxLayout(&panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* view = new QChartView(chart);
  view->setRenderHint(QPainter::Antialiasing);
  layout->addWidget(view, 1);
  if (!lines.empty()) {
    chart->legend()->setVisible(false);
    layout->addWidget(new TLineLegend(std::move(lines)));
  }
  panel.resize(960, 640);
  SaveWidget(panel, dir, name, formats);
}

// The colour of a grid cell's value t in 0..1: with ratios, a diverging
// scale (blue: faster than the reference, white: as fast, orange: slower);
// else a sequential one from light (least) to dark (most).
QColor ScaleColour(double t, bool diverging) {
  const auto mix = [](const QColor& a, const QColor& b, double f) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * f),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * f),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * f));
  };
  t = std::clamp(t, 0.0, 1.0);
  if (!diverging) return mix(QColor(0xf2, 0xf7, 0xfa), QColor(0x08, 0x45, 0x94), t);
  const QColor blue(0x21, 0x66, 0xac), white(0xf7, 0xf7, 0xf7), orange(0xb3, 0x58, 0x06);
  return t < 0.5 ? mix(blue, white, t * 2) : mix(white, orange, (t - 0.5) * 2);
}

// The colours of the ratios beyond the scale: infinite (the setting never
// finished, its reference did) and 0 (the other way round).
const QColor kInfiniteRatio(0x54, 0x27, 0x8f);
const QColor kZeroRatio(0x00, 0x44, 0x1b);

// The heatmap of a grid: one cell per pair of values with its ERT and
// "finished/runs". With a reference, a cell's colour is the ratio of its ERT
// to its problem's reference on a log scale, symmetric about 1, and the
// reference's cell is outlined; else the ERT on a log scale. A colour scale
// stands at the right, spanning every finite value; a ratio of ∞ or 0 has a
// colour of its own, named in a legend under the scale, and a setting that
// never finished without a ratio shows "∞" on grey.
class TGridView : public QWidget {
 public:
  explicit TGridView(const TGrid& grid) : grid_(grid) { resize(960, 640); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    // A fourth line of the title names the star where a cell has one.
    bool opposite = false;
    for (const auto& row : grid_.Cells) {
      for (const TGrid::TCell& cell : row) opposite = opposite || cell.Opposite;
    }
    const int left = 110, top = opposite ? 90 : 70, right = 150, bottom = 80;
    const QRect area(left, top, width() - left - right, height() - top - bottom);
    const auto columns = static_cast<int>(grid_.Columns.size());
    const auto rows = static_cast<int>(grid_.Rows.size());
    // The scale: log ratio spread evenly about 0, or log ERT from least to most.
    double lo = kInfinite, hi = -kInfinite;
    for (const auto& row : grid_.Cells) {
      for (const TGrid::TCell& cell : row) {
        const double v = Scaled(cell);
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    if (grid_.Ratios) {
      hi = std::max({std::abs(lo), std::abs(hi), std::log(2.0)});
      lo = -hi;
    }
    const auto position = [&](double v) { return hi > lo ? (v - lo) / (hi - lo) : 0.0; };
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    painter.drawText(QRect(0, 8, width(), top - 16), Qt::AlignCenter | Qt::TextWordWrap,
                     GridTitle(grid_));
    // A cell's text only where it fits, its outlines only where they leave
    // room for its colour, and the labels of as many rows and columns as
    // can be read. Past that, the cells are one picture of a pixel a cell,
    // drawn to the area: the file stays as small as the chart it shows.
    const int cellWidth = area.width() / columns;
    const int cellHeight = area.height() / rows;
    const bool texts = cellWidth >= 44 && cellHeight >= 34;
    const bool outlines = cellWidth >= 6 && cellHeight >= 6;
    const bool references = grid_.Ratios && cellWidth >= 12 && cellHeight >= 12;
    bool beyond[2] = {false, false};  // a ratio of 0, of infinity
    const auto fillOf = [&](const TGrid::TCell& v) {
      const double scaled = Scaled(v);
      if (std::isnan(scaled)) return QColor(0xbb, 0xbb, 0xbb);
      if (std::isinf(scaled)) {
        beyond[scaled > 0 ? 1 : 0] = true;
        return scaled > 0 ? kInfiniteRatio : kZeroRatio;
      }
      return ScaleColour(position(scaled), grid_.Ratios);
    };
    const auto cellAt = [&](int r, int c) -> const TGrid::TCell& {
      return grid_.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    };
    if (outlines) {
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          const QRect cell(area.left() + area.width() * c / columns,
                           area.top() + area.height() * r / rows, cellWidth + 1, cellHeight + 1);
          const TGrid::TCell& v = cellAt(r, c);
          const QColor fill = fillOf(v);
          painter.fillRect(cell, fill);
          painter.setPen(QColor(0xff, 0xff, 0xff));
          painter.drawRect(cell);
          if (texts && v.HasRuns) {
            painter.setPen(fill.lightnessF() < 0.5 ? Qt::white : Qt::black);
            painter.drawText(
                cell, Qt::AlignCenter,
                (std::isinf(v.Ert) ? QStringLiteral("∞") : QString::number(std::lround(v.Ert))) +
                    (references && v.Opposite ? QStringLiteral(" ★") : QString()) +
                    QStringLiteral("\n%1/%2").arg(v.Finished).arg(v.Runs));
          }
          if (references && v.Reference) {
            painter.setPen(QPen(Qt::black, 4));
            painter.drawRect(cell.adjusted(2, 2, -3, -3));
          } else if (references && v.ToldApart) {
            painter.setPen(QPen(Qt::black, 2, Qt::DashLine));
            painter.drawRect(cell.adjusted(2, 2, -3, -3));
          }
        }
      }
    } else {
      QImage cells(columns, rows, QImage::Format_RGB32);
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) cells.setPixelColor(c, r, fillOf(cellAt(r, c)));
      }
      painter.save();
      painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
      painter.drawImage(QRectF(area), cells);
      painter.restore();
    }
    // Every step-th label, so that none overlaps the next.
    const auto step = [](int labels, int room, int needs) {
      return std::max(1, (needs * labels + room - 1) / std::max(room, 1));
    };
    painter.setPen(Qt::black);
    const int rowStep = step(rows, area.height(), 18);
    for (int r = 0; r < rows; r += rowStep) {
      const int middle = area.top() + area.height() * r / rows + cellHeight / 2;
      painter.drawText(QRect(0, middle - 12, left - 8, 24), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(grid_.Rows[static_cast<std::size_t>(r)]));
    }
    const int columnStep = step(columns, area.width(), 36);
    for (int c = 0; c < columns; c += columnStep) {
      const int middle = area.left() + area.width() * c / columns + cellWidth / 2;
      painter.drawText(QRect(middle - 40, area.bottom() + 4, 80, 24), Qt::AlignCenter,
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
    if (std::isfinite(lo))
      DrawScale(painter, QRect(area.right() + 30, area.top(), 24, area.height()), lo, hi);
    // The colours beyond the scale, where a cell has one.
    int y = area.bottom() + 30;
    font.setPixelSize(12);
    painter.setFont(font);
    for (const auto& [shown, colour, text] :
         {std::tuple(beyond[1], kInfiniteRatio, QStringLiteral("×∞: none finished")),
          std::tuple(beyond[0], kZeroRatio, QStringLiteral("×0: ref. unfinished"))}) {
      if (!shown) continue;
      painter.fillRect(QRect(area.right() + 12, y, 20, 14), colour);
      painter.setPen(Qt::black);
      painter.drawText(QRect(area.right() + 36, y - 3, right - 36, 20),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
      y += 20;
    }
  }

 private:
  // A cell's value on the colour scale: log of its ratio (infinite when one
  // side never finished), or of its ERT; NaN for grey: no runs, no ratio
  // (neither finished), or an infinite ERT.
  double Scaled(const TGrid::TCell& cell) const {
    if (!cell.HasRuns) return std::nan("");
    if (grid_.Ratios) return std::log(cell.Ratio);
    return std::isinf(cell.Ert) ? std::nan("") : std::log(cell.Ert);
  }

  // The colour scale from lo (bottom) to hi (top), labelled in ratios or ERTs.
  void DrawScale(QPainter& painter, const QRect& bar, double lo, double hi) const {
    const int steps = 64;
    for (int k = 0; k < steps; ++k) {
      const double t = (k + 0.5) / steps;
      painter.fillRect(QRect(bar.left(), bar.bottom() - bar.height() * (k + 1) / steps, bar.width(),
                             bar.height() / steps + 1),
                       ScaleColour(t, grid_.Ratios));
    }
    painter.setPen(Qt::black);
    painter.drawRect(bar);
    for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      const double value = std::exp(lo + (hi - lo) * t);
      const QString label = grid_.Ratios ? QStringLiteral("×%1").arg(value, 0, 'g', 2)
                                         : QString::number(std::lround(value));
      const int y = bar.bottom() - static_cast<int>(bar.height() * t);
      painter.drawLine(bar.right(), y, bar.right() + 4, y);
      painter.drawText(QRect(bar.right() + 8, y - 10, 80, 20), Qt::AlignLeft | Qt::AlignVCenter,
                       label);
    }
  }

  const TGrid& grid_;
};

// The critical-difference diagram (Demšar 2006): an axis of mean ranks,
// best (1) on the left; each setting's rank marked and led out to its name,
// the better half to the left, the rest to the right; a thick bar joins
// settings that cannot be told apart; the critical difference's length is
// drawn above the axis.
class TRankDiagramView : public QWidget {
 public:
  explicit TRankDiagramView(const TRankDiagram& diagram) : diagram_(diagram) {
    const auto half = static_cast<int>((diagram.Names.size() + 1) / 2);
    resize(960, kAxis + 30 + 8 * static_cast<int>(diagram.Groups.size()) + 24 * half + 20);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    const std::size_t k = diagram_.Names.size();
    const int left = 220, right = width() - 220;
    const auto x = [&](double rank) {
      return left + (right - left) * (rank - 1) / static_cast<double>(k - 1);
    };
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(0, 6, width(), 44), Qt::AlignCenter | Qt::TextWordWrap,
        QStringLiteral("Mean rank of each setting's ERT over %1 problems (1: least ERT); "
                       "Friedman p = %2\nbars join settings that Nemenyi's test cannot tell "
                       "apart (critical difference %3)")
            .arg(diagram_.Problems)
            .arg(diagram_.P, 0, 'g', 3)
            .arg(diagram_.CriticalDifference, 0, 'f', 2));
    // The axis with a tick at each whole rank.
    painter.drawLine(QPointF(left, kAxis), QPointF(right, kAxis));
    for (std::size_t r = 1; r <= k; ++r) {
      const double at = x(static_cast<double>(r));
      painter.drawLine(QPointF(at, kAxis - 5), QPointF(at, kAxis));
      painter.drawText(QRectF(at - 20, kAxis - 24, 40, 18), Qt::AlignCenter, QString::number(r));
    }
    // The critical difference, from rank 1.
    const double cdEnd = x(std::min(1 + diagram_.CriticalDifference, static_cast<double>(k)));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(x(1), kAxis - 40), QPointF(cdEnd, kAxis - 40));
    painter.drawLine(QPointF(x(1), kAxis - 45), QPointF(x(1), kAxis - 35));
    painter.drawLine(QPointF(cdEnd, kAxis - 45), QPointF(cdEnd, kAxis - 35));
    painter.drawText(QRectF(cdEnd + 6, kAxis - 50, 60, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("CD"));
    // The groups below the axis.
    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::FlatCap));
    int y = kAxis + 12;
    for (const auto& [a, b] : diagram_.Groups) {
      painter.drawLine(QPointF(x(diagram_.MeanRanks[diagram_.Order[a]]) - 4, y),
                       QPointF(x(diagram_.MeanRanks[diagram_.Order[b]]) + 4, y));
      y += 8;
    }
    // Each setting led out to its name.
    const int labelsTop = y + 14;
    const std::size_t half = (k + 1) / 2;
    painter.setPen(QPen(Qt::black, 1));
    for (std::size_t i = 0; i < k; ++i) {
      const std::size_t setting = diagram_.Order[i];
      const double at = x(diagram_.MeanRanks[setting]);
      const bool onLeft = i < half;
      const int row = static_cast<int>(onLeft ? i : k - 1 - i);
      const int ly = labelsTop + 24 * row;
      const double end = onLeft ? left - 20 : right + 20;
      painter.drawLine(QPointF(at, kAxis), QPointF(at, ly));
      painter.drawLine(QPointF(at, ly), QPointF(end, ly));
      painter.drawEllipse(QPointF(at, kAxis), 3, 3);
      const QString text = QStringLiteral("%1 (%2)")
                               .arg(Q(diagram_.Names[setting]))
                               .arg(diagram_.MeanRanks[setting], 0, 'f', 2);
      if (onLeft) {
        painter.drawText(QRectF(0, ly - 10, end - 6, 20), Qt::AlignRight | Qt::AlignVCenter, text);
      } else {
        painter.drawText(QRectF(end + 6, ly - 10, 214, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
      }
    }
  }

 private:
  static constexpr int kAxis = 110;
  const TRankDiagram& diagram_;
};

// Lays the charts out, then widens the margins of each so that all their
// plot areas span the same columns of pixels: panels on one x axis.
void AlignPlotAreas(QWidget& panels, const std::vector<QChart*>& charts) {
  static_cast<void>(panels.grab());  // lays the widgets and the charts out
  double left = 0, right = 1e9;
  for (QChart* chart : charts) {
    left = std::max(left, chart->mapToScene(chart->plotArea().topLeft()).x());
    right = std::min(right, chart->mapToScene(chart->plotArea().topRight()).x());
  }
  for (QChart* chart : charts) {
    const QRectF area(chart->mapToScene(chart->plotArea().topLeft()),
                      chart->mapToScene(chart->plotArea().bottomRight()));
    QMargins margins = chart->margins();
    margins.setLeft(margins.left() + static_cast<int>(std::lround(left - area.left())));
    margins.setRight(margins.right() + static_cast<int>(std::lround(area.right() - right)));
    chart->setMargins(margins);
    chart->layout()->activate();
  }
}

// The sweep's points in the order of their values.
std::vector<TSweep::TPoint> ByValue(const TSweep& sweep) {
  std::vector<TSweep::TPoint> points = sweep.Points;
  std::sort(points.begin(), points.end(),
            [](const TSweep::TPoint& a, const TSweep::TPoint& b) { return a.Value < b.Value; });
  return points;
}

// A vertical interval bar at x from low to high, out of the legend.
void Bar(QChart* chart, QAbstractAxis* x, QAbstractAxis* y, double at, double low, double high,
         const QPen& pen) {
  HideFromLegend(chart, Rule(chart, x, y, at, low, at, high, pen));
}

// Lines through neighbouring values whose y is measured (finite); a value
// that is not breaks the line. The markers' series name them in the legend.
void Segments(QChart* chart, QAbstractAxis* x, QAbstractAxis* y,
              const std::vector<std::pair<double, double>>& points, const QPen& pen) {
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    if (!std::isfinite(points[k].second) || !std::isfinite(points[k + 1].second)) continue;
    HideFromLegend(chart, Rule(chart, x, y, points[k].first, points[k].second, points[k + 1].first,
                               points[k + 1].second, pen));
  }
}

QValueAxis* SweepAxis(const TSweep& sweep, bool titled) {
  auto* x = new QValueAxis;
  if (titled) x->setTitleText(Q(sweep.Parameter));
  x->setLabelFormat(QStringLiteral("%d"));
  std::int32_t first = sweep.Points.front().Value, last = first;
  for (const TSweep::TPoint& p : sweep.Points) {
    first = std::min(first, p.Value);
    last = std::max(last, p.Value);
  }
  const double margin = std::max(0.5, (last - first) * 0.05);
  x->setRange(first - margin, last + margin);
  x->setTickType(QValueAxis::TicksDynamic);
  x->setTickAnchor(first);
  x->setTickInterval(std::max(1, (last - first + 9) / 10));
  return x;
}

}  // namespace

QString GridTitle(const TGrid& grid) {
  return grid.Ratios
             ? QStringLiteral(
                   "Expected running time (%4; ∞: no run finished) and finished/runs "
                   "by %1 and %2;\ncolour: ERT over the reference of its problem (outlined), "
                   "log scale; dashed: told apart from it (Mann–Whitney, Holm, p < 0.05)%5 (%3)")
                   .arg(Q(grid.Across), Q(grid.Down), Q(grid.Fixed), Q(grid.Costs),
                        std::any_of(grid.Cells.begin(), grid.Cells.end(),
                                    [](const std::vector<TGrid::TCell>& row) {
                                      return std::any_of(
                                          row.begin(), row.end(),
                                          [](const TGrid::TCell& c) { return c.Opposite; });
                                    })
                            ? QStringLiteral(";\n★: told apart, while the colour lies on the "
                                             "other side of the reference's (the test compares "
                                             "all runs, the ERT their mean cost)")
                            : QString())
             : QStringLiteral(
                   "Expected running time (%4; ∞: no run finished) and finished/runs "
                   "by %1 and %2\n(%3)")
                   .arg(Q(grid.Across), Q(grid.Down), Q(grid.Fixed), Q(grid.Costs));
}

namespace {

// Median curves with quartile bands (up to kMaxBands curves) on a log-log
// chart; the lowest and highest values drawn and the last x go to *lowest,
// *highest and *last.
void AddMedianCurves(QChart* chart, QAbstractAxis* x, QAbstractAxis* y,
                     const std::vector<TConvergenceCurve>& curves, std::size_t perProblem,
                     double* lowest, double* highest, std::int32_t* last) {
  const bool bands = curves.size() <= kMaxBands;
  for (const TConvergenceCurve& curve : curves) {
    auto* median = new QLineSeries;
    median->setName(Q(curve.Name));
    median->setPen(CurvePen(curve.Setting, perProblem));
    for (const TConvergenceCurve::TPoint& p : curve.Points) {
      median->append(p.Generation, Drawn(p.Median));
      *highest = std::max(*highest, Drawn(bands ? p.Q3 : p.Median));
      *lowest = std::min(*lowest, Drawn(bands ? p.Q1 : p.Median));
      *last = std::max(*last, p.Generation);
    }
    if (bands) {
      // The band's edges belong to the chart: an area series does not own them.
      auto* lower = new QLineSeries(chart);
      auto* upper = new QLineSeries(chart);
      for (const TConvergenceCurve::TPoint& p : curve.Points) {
        lower->append(p.Generation, Drawn(p.Q1));
        upper->append(p.Generation, Drawn(p.Q3));
      }
      auto* band = new QAreaSeries(upper, lower);
      QColor fill = median->pen().color();
      fill.setAlpha(40);
      band->setBrush(fill);
      band->setPen(Qt::NoPen);
      chart->addSeries(band);
      HideFromLegend(chart, band);
      band->attachAxis(x);
      band->attachAxis(y);
    }
    chart->addSeries(median);
    median->attachAxis(x);
    median->attachAxis(y);
  }
}

// A log axis of generations (x) or of totals (y).
QLogValueAxis* LogAxis(const QString& title) {
  auto* axis = new QLogValueAxis;
  axis->setTitleText(title);
  axis->setLabelFormat(QStringLiteral("%g"));
  return axis;
}

}  // namespace

QChart* ConvergenceChart(const std::vector<TConvergenceCurve>& curves, const std::string& fixed,
                         std::int32_t budget, std::size_t perProblem) {
  auto* chart = new QChart;
  const bool bands = curves.size() <= kMaxBands;
  auto* x = LogAxis(QStringLiteral("generation (log scale)"));
  auto* y = LogAxis(QStringLiteral("best total overlap in px² (log scale; 0 drawn as 1)"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  double lowest = 1, highest = 1000;
  std::int32_t last = 10;
  AddMedianCurves(chart, x, y, curves, perProblem, &lowest, &highest, &last);
  // The axis ends with the runs shown; the budget is drawn when it is within.
  const double right = last * 1.25;
  const double top = std::pow(10.0, std::ceil(std::log10(highest)));
  const QPen dashed(QColor(0x55, 0x55, 0x55), 1, Qt::DashLine);
  HideFromLegend(chart, Rule(chart, x, y, 1, DoneThreshold, right, DoneThreshold, dashed));
  const bool budgetShown = budget <= right;
  if (budgetShown) HideFromLegend(chart, Rule(chart, x, y, budget, 1, budget, top, dashed));
  x->setRange(1, right);
  y->setRange(1, top);
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);  // shows the line style
  chart->setTitle(
      QStringLiteral("Best total overlap per generation: median over the repetitions%1, up to "
                     "where the median run ended<br>%2; dashed: the target %3%4")
          .arg(bands ? QStringLiteral(", quartiles shaded") : QString(), Q(fixed))
          .arg(DoneThreshold)
          .arg(budgetShown ? QStringLiteral(" and the budget of %1 generations").arg(budget)
                           : QStringLiteral(" (budget: %1 generations)").arg(budget)));
  chart->legend()->setAlignment(Qt::AlignRight);
  return chart;
}

QChart* FixedBudgetChart(const std::vector<TConvergenceCurve>& curves, const std::string& fixed,
                         std::int32_t budget, std::size_t perProblem) {
  auto* chart = new QChart;
  const bool bands = curves.size() <= kMaxBands;
  auto* x = LogAxis(QStringLiteral("budget in generations (log scale)"));
  auto* y = LogAxis(QStringLiteral("best total overlap in px² (log scale; 0 drawn as 1)"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // The axes fit the curves: from the first budget to the last, and the
  // decades that the totals drawn span (with the target among them).
  double lowest = kInfinite, highest = DoneThreshold;
  std::int32_t last = 10;
  AddMedianCurves(chart, x, y, curves, perProblem, &lowest, &highest, &last);
  const double top = std::pow(10.0, std::ceil(std::log10(highest)));
  const double bottom =
      std::pow(10.0, std::floor(std::log10(std::min<double>(lowest, DoneThreshold))));
  const std::int32_t first = curves.empty() || curves.front().Points.empty()
                                 ? 1
                                 : curves.front().Points.front().Generation;
  HideFromLegend(chart, Rule(chart, x, y, first, DoneThreshold, last, DoneThreshold,
                             QPen(QColor(0x55, 0x55, 0x55), 1, Qt::DashLine)));
  x->setRange(first, std::max(last, first + 1));
  y->setRange(bottom, top);
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->setTitle(QStringLiteral("Fixed budget: the best total overlap after 10, 100, 1,000, ... "
                                 "generations and the budget of %1,<br>median over the "
                                 "repetitions%2; %3; dashed: the target %4")
                      .arg(budget)
                      .arg(bands ? QStringLiteral(", quartiles shaded") : QString(), Q(fixed))
                      .arg(DoneThreshold));
  return chart;
}

QChart* EcdfChart(const std::vector<TEcdf>& curves, const std::string& fixed,
                  const std::vector<std::int32_t>& targets, std::int32_t budget,
                  std::size_t perProblem) {
  auto* chart = new QChart;
  const bool single = targets.size() == 1;
  QStringList ladder;
  for (const std::int32_t t : targets) ladder << QString::number(t);
  chart->setTitle(
      single ? QStringLiteral("Runtime distribution to the target %1: share of runs whose best "
                              "total came to %1 or below by generation g<br>%2; dashed: the "
                              "budget of %3 generations")
                   .arg(targets.front())
                   .arg(Q(fixed))
                   .arg(budget)
             : QStringLiteral("Runtime distribution: share of (run, target) pairs reached by "
                              "generation g; dashed: the budget of %4 generations<br>%1<br>"
                              "targets %2 (from %3 up to the median first total)")
                   .arg(Q(fixed), ladder.join(QStringLiteral(", ")))
                   .arg(DoneThreshold)
                   .arg(budget));
  auto* x = new QLogValueAxis;
  x->setTitleText(QStringLiteral("generation g (log scale)"));
  x->setLabelFormat(QStringLiteral("%g"));
  auto* y = new QValueAxis;
  y->setTitleText(single ? QStringLiteral("share of runs that reached the target")
                         : QStringLiteral("share of (run, target) pairs reached"));
  y->setRange(0, 1);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // The axis ends at the budget, which no run passes.
  std::int32_t last = std::max(10, budget);
  for (const TEcdf& curve : curves) {
    if (!curve.Steps.empty()) last = std::max(last, curve.Steps.back().Generation);
  }
  for (std::size_t i = 0; i < curves.size(); ++i) {
    auto* line = new QLineSeries;
    line->setName(Q(curves[i].Name));
    line->setPen(CurvePen(curves[i].Setting, perProblem));
    const TStepLine steps = StepLine(curves[i], last);
    for (std::size_t k = 0; k < steps.Generations.size(); ++k) {
      line->append(steps.Generations[k], steps.Shares[k]);
    }
    chart->addSeries(line);
    line->attachAxis(x);
    line->attachAxis(y);
  }
  HideFromLegend(chart, Rule(chart, x, y, budget, 0, budget, 1,
                             QPen(QColor(0x55, 0x55, 0x55), 1, Qt::DashLine)));
  x->setRange(1, last);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);  // shows the line style
  return chart;
}

TSweepCharts SweepCharts(const TSweep& sweep) {
  const std::vector<TSweep::TPoint> points = ByValue(sweep);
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
    TSweep byValue = sweep;
    byValue.Points = points;
    return LayOutSweep(byValue);
  }();
  auto* generations = new QChart;
  generations->setTitle(title);
  auto* y = new QCategoryAxis;
  y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  y->setRange(layout.AxisLow, layout.BandHigh);
  y->setStartValue(layout.AxisLow);
  for (const TSweepLayout::TTick& tick : layout.Ticks) y->append(Q(tick.Text), tick.At);
  y->setGridLineVisible(false);
  y->setTitleText(layout.LogScale ? QStringLiteral("generations (log scale)")
                                  : QStringLiteral("generations"));
  QValueAxis* x = SweepAxis(sweep, false);
  generations->addAxis(x, Qt::AlignBottom);
  generations->addAxis(y, Qt::AlignLeft);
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
  if (compared) {
    ert->setName(QStringLiteral("ERT, the reference (95 % bootstrap-t)"));
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double at = points[i].Value;
    const TSweepLayout::TMark& e = layout.Erts[i];
    const TSweepLayout::TMark& m = layout.Medians[i];
    QScatterSeries* mark = ert;
    switch (points[i].Verdict(compared)) {
      case TSweep::TVerdict::kAlike:
        mark = alikeErt;
        break;
      case TSweep::TVerdict::kFewer:
      case TSweep::TVerdict::kMore:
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
    erts.emplace_back(at, e.Unknown ? kInfinite : e.Y);
    medians.emplace_back(at + offset, m.Unknown ? kInfinite : m.Y);
  }
  for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{
           ert, alikeErt, fewerErt, moreErt, oppositeErt, median, unknown, open}) {
    generations->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double at = points[i].Value;
    for (const auto& [bar, where, colour] :
         {std::tuple{layout.ErtBars[i], at, Colour(3)},
          std::tuple{layout.MedianBars[i], at + offset, Colour(4)}}) {
      if (!bar) continue;
      Bar(generations, x, y, where, bar->Low, bar->High, QPen(colour, 1));
      // The arrow's head just inside the top, where it is seen whole.
      if (bar->OpenAbove) {
        open->append(where, bar->High - 0.025 * (layout.BandHigh - layout.AxisLow));
      }
    }
  }
  if (unknown->count() == 0) HideFromLegend(generations, unknown);
  for (QScatterSeries* series : {alikeErt, fewerErt, moreErt, oppositeErt}) {
    if (series->count() == 0) HideFromLegend(generations, series);
  }
  if (open->count() == 0) HideFromLegend(generations, open);
  Segments(generations, x, y, erts, QPen(Colour(3), 2));
  Segments(generations, x, y, medians, QPen(Colour(4), 1.5, Qt::DashLine));
  if (!std::isnan(layout.Budget)) {
    auto* budget = Rule(generations, x, y, x->min(), layout.Budget, x->max(), layout.Budget,
                        QPen(QColor(0x55, 0x55, 0x55), 1, Qt::DashLine));
    budget->setName(QStringLiteral("budget (%1 generations)").arg(sweep.Budget));
  }
  generations->legend()->setAlignment(Qt::AlignRight);
  generations->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);

  // Below: the share of finished runs with its Wilson interval.
  auto* finished = new QChart;
  QValueAxis* x2 = SweepAxis(sweep, true);
  auto* share = new QValueAxis;
  share->setTitleText(QStringLiteral("finished runs (%)"));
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
  Segments(finished, x2, share, rates, QPen(Colour(2), 2));
  finished->legend()->setAlignment(Qt::AlignRight);
  return {generations, finished};
}

namespace {

// What the title of a chart of one curve a setting says of the settings
// it leaves out.
std::string ShownNote(const std::string& fixed, std::size_t shown, std::size_t withRuns) {
  if (shown == withRuns) return fixed;
  return fixed + "; " + std::to_string(shown) + " of " + std::to_string(withRuns) +
         " settings shown, spread evenly (the grid or sweep shows all)";
}

}  // namespace

void WriteExperimentPlots(const std::string& dir, const TExperiment& experiment,
                          const std::vector<TRunResult>& runs,
                          const std::vector<std::int32_t>& targets,
                          const std::vector<std::string>& formats) {
  TRunsInMemory source(runs);
  WriteExperimentPlots(dir, experiment, source, targets, formats);
}

namespace {

// The charts speak of generations; an experiment that counts evaluations
// has them in every title, axis and legend entry instead.
QChart* InCostsOf(const TExperiment& experiment, QChart* chart) {
  if (!experiment.InEvaluations()) return chart;
  const auto evaluations = [](QString text) {
    return text.replace(QStringLiteral("generation"), QStringLiteral("evaluation"));
  };
  chart->setTitle(evaluations(chart->title()));
  for (QAbstractAxis* axis : chart->axes()) axis->setTitleText(evaluations(axis->titleText()));
  for (QAbstractSeries* series : chart->series()) series->setName(evaluations(series->name()));
  return chart;
}

}  // namespace

void WriteExperimentPlots(const std::string& dir, const TExperiment& experiment, TRunSource& runs,
                          const std::vector<std::int32_t>& targets,
                          const std::vector<std::string>& formats) {
  std::size_t withRuns = 0;
  const std::vector<std::size_t> shown = ShownSettings(experiment, kMaxCurves, &withRuns);
  const std::string fixed = ShownNote(FixedParameters(experiment), shown.size(), withRuns);
  const std::int32_t budget = experiment.Budget();
  const std::size_t per = experiment.SettingsPerProblem();
  Save(InCostsOf(experiment,
                 ConvergenceChart(ConvergenceCurves(experiment, runs, shown), fixed, budget, per)),
       dir, "convergence", formats);
  Save(InCostsOf(experiment,
                 FixedBudgetChart(FixedBudgetCurves(experiment, runs, shown), fixed, budget, per)),
       dir, "fixed-budget", formats);
  const std::vector<std::int32_t> ladder =
      targets.empty() ? DefaultTargets(experiment, runs) : targets;
  const std::vector<std::int32_t> pooled = EcdfTargets(experiment, runs, ladder);
  const std::vector<std::int32_t> hundred{DoneThreshold};
  for (const auto& [chartTargets, name] :
       {std::pair{pooled, "ecdf"}, std::pair{hundred, "ecdf-100"}}) {
    Save(
        InCostsOf(experiment, EcdfChart(RuntimeDistributions(experiment, runs, chartTargets, shown),
                                        fixed, chartTargets, budget, per)),
        dir, name, formats);
  }
  if (experiment.ProblemCount() >= 2) {
    // One curve a search setting, over every problem's own targets.
    std::vector<std::size_t> searches;
    for (std::size_t j = 0; j < std::min(per, kMaxCurves); ++j) {
      searches.push_back(per <= kMaxCurves ? j : j * (per - 1) / (kMaxCurves - 1));
    }
    QChart* chart = EcdfChart(AggregatedDistributions(experiment, runs, ladder, searches), fixed,
                              pooled, budget, per);
    chart->setTitle(
        QStringLiteral("Runtime distribution over all %1 problems: the mean over the problems "
                       "of the share of<br>(run, target) pairs reached by generation g, each "
                       "problem with its targets from %2 up to its median first total<br>%3; "
                       "dashed: the budget of %4 generations (auc.csv: the area under each "
                       "curve)")
            .arg(experiment.ProblemCount())
            .arg(DoneThreshold)
            .arg(Q(FixedParameters(experiment)))
            .arg(budget));
    Save(InCostsOf(experiment, chart), dir, "ecdf-all", formats);
  }
  if (const auto diagram = RankDiagram(experiment, runs)) {
    TRankDiagramView view(*diagram);
    SaveWidget(view, dir, "cd", formats);
  }
  if (const auto sweep = Sweep(experiment, runs)) {
    const TSweepCharts charts = SweepCharts(*sweep);
    InCostsOf(experiment, charts.Generations);
    QWidget panels;
    auto* layout = new QVBoxLayout(&panels);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QChart* chart : {charts.Generations, charts.Finished}) {
      auto* view = new QChartView(chart);
      view->setRenderHint(QPainter::Antialiasing);
      layout->addWidget(view, chart == charts.Generations ? 2 : 1);
    }
    panels.resize(960, 820);
    AlignPlotAreas(panels, {charts.Generations, charts.Finished});
    SaveWidget(panels, dir, "sweep", formats);
  }
  if (const auto grid = Grid(experiment, runs)) {
    TGridView view(*grid);
    SaveWidget(view, dir, "grid", formats);
  }
}

}  // namespace rechtecke
