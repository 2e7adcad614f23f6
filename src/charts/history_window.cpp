#include "charts/history_window.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "charts/chart_files.h"
#include "main/tform1.h"
#include "toolkit/qt/timage.h"
#include "toolkit/raster/png_file.h"
#include "toolkit/raster/tbitmap.h"

namespace {

constexpr int kRedrawMs = 50;               // twenty redraws a second at most
constexpr std::size_t kDrawnPoints = 1024;  // more than the chart has pixels across

// A log axis cannot show 0; a total of 0 is drawn at 1.
double Drawn(std::int32_t total) {
  return std::max(1.0, static_cast<double>(total));
}

// The least of 1, 2, 5, 10, 20, 50, ... that is at least value.
double NiceCeiling(double value) {
  double step = 1;
  for (;;) {
    for (const double f : {1.0, 2.0, 5.0}) {
      if (f * step >= value) return f * step;
    }
    step *= 10;
  }
}

}  // namespace

THistoryWindow::THistoryWindow(TForm1& form, QWidget* parent) : QWidget(parent), form_(form) {
  setWindowTitle(QStringLiteral("Verlauf"));
  resize(640, 480);
  // The program ends with its main window, whether this one is open or not.
  setAttribute(Qt::WA_QuitOnClose, false);

  curve_ = new QLineSeries;
  curve_->setName(QStringLiteral("beste Überlagerungsfläche"));
  threshold_ = new QLineSeries;
  threshold_->setName(QStringLiteral("Ziel: %1").arg(DoneThreshold));
  threshold_->setPen(QPen(Qt::red, 1, Qt::DashLine));
  chart_ = new QChart;
  chart_->addSeries(curve_);
  chart_->addSeries(threshold_);
  chart_->setTitle(QStringLiteral("Beste Überlagerungsfläche je Generation"));
  // A drop shadow is a blur of the whole chart at every redraw.
  chart_->setDropShadowEnabled(false);
  x_ = new QValueAxis;
  x_->setTitleText(QStringLiteral("Generation"));
  x_->setLabelFormat(QStringLiteral("%d"));
  y_ = new QLogValueAxis;
  y_->setTitleText(QStringLiteral("min. Überlagerungsfläche (Pixel², log.)"));
  y_->setLabelFormat(QStringLiteral("%g"));
  y_->setBase(10);
  chart_->addAxis(x_, Qt::AlignBottom);
  chart_->addAxis(y_, Qt::AlignLeft);
  for (QLineSeries* s : {curve_, threshold_}) {
    s->attachAxis(x_);
    s->attachAxis(y_);
  }
  view_ = new QChartView(chart_, this);

  line_ = new QLabel(this);
  // Its text changes with every redraw; its width must not re-lay out the
  // window each time.
  line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line_->setMinimumWidth(360);
  savePicture_ = new QPushButton(QStringLiteral("Bild speichern …"), this);
  saveChart_ = new QPushButton(QStringLiteral("Diagramm speichern …"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(line_, 1);
  buttons->addWidget(savePicture_);
  buttons->addWidget(saveChart_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);

  connect(savePicture_, &QPushButton::clicked, this, [this] {
    AskAndSave(QStringLiteral("Bild speichern"), QStringLiteral("PNG-Bild (*.png)"), false);
  });
  connect(saveChart_, &QPushButton::clicked, this, [this] {
    AskAndSave(QStringLiteral("Diagramm speichern"),
               QStringLiteral("SVG-Grafik (*.svg);;PNG-Bild (*.png)"), true);
  });

  timer_.setInterval(kRedrawMs);
  connect(&timer_, &QTimer::timeout, this, &THistoryWindow::Tick);
  clock_.start();
  form_.Search().SetObserver(this);
  Redraw();
}

THistoryWindow::~THistoryWindow() {
  form_.Search().SetObserver(nullptr);
}

void THistoryWindow::SearchStarted() {
  history_.Clear();
  generation_ = 0;
  started_ = clock_.elapsed();
  lastGenerationAt_ = started_;
}

void THistoryWindow::GenerationDone(const TGenerationRecord& record) {
  history_.Add(++generation_, record.BestTotal);
  lastGenerationAt_ = clock_.elapsed();
  if (!timer_.isActive()) timer_.start();
}

void THistoryWindow::Tick() {
  if (history_.Version() == drawnVersion_) timer_.stop();  // nothing new: sleep
  Redraw();
}

void THistoryWindow::Redraw() {
  drawnVersion_ = history_.Version();
  const std::vector<THistory::TPoint> sample = history_.Sample(kDrawnPoints);
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(sample.size()));
  double highest = 1000;
  for (const THistory::TPoint& p : sample) {
    points.append(QPointF(p.Generation, Drawn(p.BestTotal)));
    highest = std::max(highest, Drawn(p.BestTotal));
  }
  curve_->replace(points);
  const std::int32_t last = sample.empty() ? 0 : sample.back().Generation;
  // The axes change in steps (1, 2, 5 times a power of ten), not with every
  // redraw: a new range lays the chart out anew.
  const double right = NiceCeiling(std::max(10, last));
  const double top = std::pow(10.0, std::ceil(std::log10(highest)));
  if (x_->max() != right || y_->max() != top) {
    x_->setRange(1, right);
    y_->setRange(1, top);
    threshold_->replace({QPointF(1, DoneThreshold), QPointF(right, DoneThreshold)});
  }

  // Generations per second of the search, from its start to its latest
  // generation.
  const qint64 ms = std::max<qint64>(1, lastGenerationAt_ - started_);
  const double rate = static_cast<double>(last) * 1000.0 / static_cast<double>(ms);
  line_->setText(sample.empty() ? QStringLiteral("Noch keine Suche")
                                : QStringLiteral("Generation %1   min. Überlagerungsfläche %2   "
                                                 "%3 Generationen/s")
                                      .arg(last)
                                      .arg(sample.back().BestTotal)
                                      .arg(std::lround(rate)));
}

void THistoryWindow::SavePicture(const QString& path) const {
  const TBitmap* picture = form_.ImagePaint->Picture();
  // Before the first search the control shows nothing but the black window.
  const TBitmap blank(form_.ImagePaint->width(), form_.ImagePaint->height());
  WritePng(path.toStdString(), picture != nullptr ? *picture : blank);
}

void THistoryWindow::SaveChart(const QString& path) {
  SaveWidgetPicture(*view_, path);
}

void THistoryWindow::AskAndSave(const QString& title, const QString& filter, bool chart) {
  QString selected;
  QString path = QFileDialog::getSaveFileName(this, title, QString(), filter, &selected);
  if (path.isEmpty()) return;
  if (!path.contains(QLatin1Char('.'))) {
    path +=
        selected.contains(QLatin1String("*.svg")) ? QStringLiteral(".svg") : QStringLiteral(".png");
  }
  try {
    chart ? SaveChart(path) : SavePicture(path);
  } catch (const std::exception& e) {
    QMessageBox::warning(this, title, QString::fromStdString(e.what()));
  }
}
