#include "plot_parts.h"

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

QColor Colour(std::size_t i) {
  return kPalette[i % kColours];
}

// The pen of a setting's curve (the experiment's index of the setting, and
// how many settings a problem has): the colour of its search setting, the
// same on every problem, and a line style for each problem and for each
// round through the palette.
QPen CurvePen(std::size_t setting, std::size_t perProblem, qreal width) {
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

namespace {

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

}  // namespace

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

}  // namespace rechtecke
