/*
 * Paints the rank diagram by hand on a plain widget and writes it as the picture "cd" in each
 * requested format. SaveRankDiagram builds the view, whose constructor fixes the size from the
 * numbers of names and groups; paintEvent then works downwards from the axis: group bars first,
 * then the rows of names below the last bar. Positions in Order lead to settings, and these index
 * Names and MeanRanks. At least two names are needed, because the rank scale divides by their
 * number less one.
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

// The critical-difference diagram (Demšar 2006): an axis of mean ranks,
// best (1) on the left; each setting's rank marked and led out to its name,
// the better half to the left, the rest to the right; a thick bar joins
// settings that cannot be told apart; the critical difference's length is
// drawn above the axis.
class TRankDiagramView : public QWidget {
 public:
  explicit TRankDiagramView(const TRankDiagram& diagram) : diagram_(diagram) {
    // The names stand in two columns, so the odd one counts as a row of its own: 5 names need 3
    // rows.
    const auto half = static_cast<int>((diagram.Names.size() + 1) / 2);
    // Follows the vertical steps of paintEvent, 8 pixels a group and 24 a row of names, so change
    // both together or the lowest names are cut off. With 5 names and 2 groups: 110 + 30 + 16 + 72
    // + 20 = 248 pixels.
    resize(960, kAxis + 30 + 8 * static_cast<int>(diagram.Groups.size()) + 24 * half + 20);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    QFont font = painter.font();
    // Set in pixels, not points, because the rows and text boxes below are fixed in pixels.
    font.setPixelSize(14);
    painter.setFont(font);
    const std::size_t k = diagram_.Names.size();
    const int left = 220, right = width() - 220;
    // Maps rank 1 to the left end and rank k to the right end. At a width of 960 with k = 5, rank
    // 2 lies at 220 + 520 * 1 / 4 = 350.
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
    // The bar was cut at rank k, so a difference longer than the axis still ends on it.
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(x(1), kAxis - 40), QPointF(cdEnd, kAxis - 40));
    painter.drawLine(QPointF(x(1), kAxis - 45), QPointF(x(1), kAxis - 35));
    painter.drawLine(QPointF(cdEnd, kAxis - 45), QPointF(cdEnd, kAxis - 35));
    painter.drawText(QRectF(cdEnd + 6, kAxis - 50, 60, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("CD"));
    // The groups below the axis.
    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::FlatCap));
    int y = kAxis + 12;
    // a and b are positions in Order, not settings. The 4 extra pixels at each end carry the bar
    // past the marks it joins.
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
      // Both columns fill from the outside inwards, so the outermost ranks get the top row and the
      // leading lines don't cross. With k = 5, positions 0, 1, 2 take rows 0, 1, 2 on the left,
      // and positions 4, 3 take rows 0, 1 on the right.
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
  // Not a copy: the diagram must outlive the view.
  const TRankDiagram& diagram_;
};

}  // namespace

void SaveRankDiagram(const TRankDiagram& diagram, const std::string& dir,
                     const std::vector<std::string>& formats) {
  TRankDiagramView view(diagram);
  SaveWidget(view, dir, "cd", formats);
}

}  // namespace rechtecke
