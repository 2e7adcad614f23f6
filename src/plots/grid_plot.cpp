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

void SaveGrid(const TGrid& grid, const std::string& dir, const std::vector<std::string>& formats) {
  TGridView view(grid);
  SaveWidget(view, dir, "grid", formats);
}

}  // namespace rechtecke
