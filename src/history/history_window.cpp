#include "history/history_window.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "plots/chart_files.h"
#include "toolkit/raster/tbitmap.h"
#include "window/timage.h"

namespace rechtecke {

namespace {

constexpr int kRedrawMs = 50;               // twenty redraws a second at most
constexpr std::size_t kDrawnPoints = 1024;  // more than the chart has pixels across

// A log axis cannot show 0; a total of 0 is drawn at 1.
double Drawn(std::int32_t total) {
  return std::max(1.0, static_cast<double>(total));
}

}  // namespace

THistoryWindow::THistoryWindow(TSearch& search, const TImage& picture, QWidget* parent)
    : QWidget(parent), search_(search), picture_(picture) {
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

  // The line has a row of its own above the buttons. Its text changes with
  // every redraw; its width must not re-lay out the window each time, and
  // where the window is too narrow for it, it is shortened with "…" and
  // shown whole as a tooltip.
  line_ = new TElidedLabel(this);
  line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  savePicture_ = new QPushButton(QStringLiteral("Bild speichern …"), this);
  saveChart_ = new QPushButton(QStringLiteral("Diagramm speichern …"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(savePicture_);
  buttons->addWidget(saveChart_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addWidget(line_);
  layout->addLayout(buttons);

  connect(savePicture_, &QPushButton::clicked, this, &THistoryWindow::AskToSavePicture);
  connect(saveChart_, &QPushButton::clicked, this, &THistoryWindow::AskToSaveChart);

  timer_.setInterval(kRedrawMs);
  connect(&timer_, &QTimer::timeout, this, &THistoryWindow::Tick);
  clock_.start();
  search_.AddObserver(this);
  Redraw();
}

THistoryWindow::~THistoryWindow() {
  search_.RemoveObserver(this);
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
  const std::vector<THistoryPoint> sample = history_.Sample(kDrawnPoints);
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(sample.size()));
  double highest = 1000;
  for (const THistoryPoint& p : sample) {
    points.append(QPointF(p.Generation, Drawn(p.BestTotal)));
    highest = std::max(highest, Drawn(p.BestTotal));
  }
  curve_->replace(points);
  const std::int32_t last = sample.empty() ? 0 : sample.back().Generation;
  // The axes change in steps, not with every redraw: a new range lays the
  // chart out anew.
  const TCurveAxes axes = CurveAxes(last, highest);
  const double right = axes.XMax;
  const double top = axes.YMax;
  if (x_->max() != right || y_->max() != top) {
    x_->setRange(1, right);
    y_->setRange(1, top);
    threshold_->replace({QPointF(1, DoneThreshold), QPointF(right, DoneThreshold)});
  }

  // Generations per second of the search, from its start to its latest
  // generation.
  const qint64 ms = std::max<qint64>(1, lastGenerationAt_ - started_);
  const double rate = static_cast<double>(last) * 1000.0 / static_cast<double>(ms);
  if (sample.empty()) {
    line_->SetFullText(QStringLiteral("Noch keine Suche"));
  } else {
    ShowLine(last, sample.back().BestTotal, std::lround(rate));
  }
}

void THistoryWindow::ShowLine(std::int32_t generation, std::int32_t total, long rate) {
  line_->SetFullText(
      QStringLiteral("Generation %1   min. Überlagerungsfläche %2   %3 Generationen/s")
          .arg(generation)
          .arg(total)
          .arg(rate));
}

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {}

void TElidedLabel::SetFullText(const QString& text) {
  if (text == full_) return;
  full_ = text;
  Elide();
}

void TElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void TElidedLabel::Elide() {
  const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width());
  setText(shown);
  setToolTip(shown == full_ ? QString() : full_);
}

void THistoryWindow::SavePicture(const QString& path) const {
  const TBitmap* picture = picture_.Picture();
  // Before the first search the control shows nothing but the black window.
  const TBitmap blank(picture_.width(), picture_.height());
  SaveBitmap(picture != nullptr ? *picture : blank, path);
}

void THistoryWindow::SaveChart(const QString& path) {
  SaveWidgetPicture(*view_, path);
}

void THistoryWindow::AskToSavePicture() {
  AskAndSave(QStringLiteral("Bild speichern"), PictureFilters(), false);
}

void THistoryWindow::AskToSaveChart() {
  AskAndSave(QStringLiteral("Diagramm speichern"), ChartFilters(), true);
}

namespace {

// The extension a filter such as "JPEG-Bild (*.jpg *.jpeg)" adds: its first.
QString FirstExtension(const QString& filter) {
  const qsizetype star = filter.indexOf(QLatin1String("*."));
  if (star < 0) return {};
  const qsizetype end = filter.indexOf(QRegularExpression(QStringLiteral("[ )]")), star);
  return filter.mid(star + 2, end < 0 ? -1 : end - star - 2);
}

// Qt's save dialog, which adds the extension of the filter chosen at the
// moment of accepting to a name typed without one, before it asks whether
// to overwrite that file.
class TSaveDialog : public QFileDialog {
 public:
  TSaveDialog(QWidget* parent, const QString& title, const QStringList& filters)
      : QFileDialog(parent, title) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(filters);
  }

  void accept() override {
    setDefaultSuffix(FirstExtension(selectedNameFilter()));
    QFileDialog::accept();
  }
};

}  // namespace

void THistoryWindow::AskAndSave(const QString& title, const QStringList& filters, bool chart) {
  // Qt's own dialog everywhere, so that the extension is added before the
  // overwrite question on every desktop.
  TSaveDialog dialog(this, title, filters);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().constFirst();
  try {
    chart ? SaveChart(path) : SavePicture(path);
  } catch (const std::exception& e) {
    QMessageBox::warning(this, title, QString::fromStdString(e.what()));
  }
}

}  // namespace rechtecke
