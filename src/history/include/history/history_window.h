#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "engine/search.h"
#include "form/history.h"

class QChart;
class QChartView;
class QLineSeries;
class QLogValueAxis;
class QPushButton;
class QValueAxis;

namespace rechtecke {

class TImage;

// A one-line label that never cuts its text off: where its room is too
// narrow, it shows the text shortened with "…" and the whole as a tooltip.
class TElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TElidedLabel(QWidget* parent);
  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();
  QString full_;
};

// The window "Verlauf": the best total of a search (the main window's)
// generation by generation, on a log scale, with the threshold marked; a line
// with generation, best total and generations per second; and buttons that
// save the main window's picture and the chart.
//
// It follows the search as its observer, which only appends to a bounded
// history; the chart is redrawn from a timer, at most 20 times a
// second, and the timer stops as soon as no generation comes in, so a
// finished program sleeps.
class THistoryWindow : public QWidget, private TSearchObserver {
  Q_OBJECT

 public:
  // Follows `search` and saves what `picture` shows; both outlive it.
  THistoryWindow(TSearch& search, const TImage& picture, QWidget* parent = nullptr);
  ~THistoryWindow() override;

  const THistory& History() const { return history_; }
  bool Redrawing() const { return timer_.isActive(); }
  // Redraws now, as the timer would.
  void Redraw();

  // What the two buttons do once a file is chosen, by the file's extension
  // (the picture: PNG, JPEG, BMP; the chart: SVG, PNG, PDF); throw
  // std::runtime_error, also for another extension.
  void SavePicture(const QString& path) const;
  void SaveChart(const QString& path);
  // What the two buttons do: ask for a file in Qt's save dialog, then save.
  void AskToSavePicture();
  void AskToSaveChart();

  // The status line, and what it shows for a generation, a total and a rate.
  const TElidedLabel& StatusLine() const { return *line_; }
  void ShowLine(std::int32_t generation, std::int32_t total, long rate);

 private:
  void SearchStarted() override;
  void GenerationDone(const TGenerationRecord& record) override;
  void Tick();
  void AskAndSave(const QString& title, const QStringList& filters, bool chart);

  TSearch& search_;
  const TImage& picture_;
  THistory history_;
  std::int32_t generation_ = 0;  // of the current search
  std::uint64_t drawnVersion_ = 0;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 started_ = 0;           // ms on clock_ when the search began
  qint64 lastGenerationAt_ = 0;  // and when its latest generation ended

  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QLineSeries* curve_ = nullptr;
  QLineSeries* threshold_ = nullptr;
  QValueAxis* x_ = nullptr;
  QLogValueAxis* y_ = nullptr;
  TElidedLabel* line_ = nullptr;
  QPushButton* savePicture_ = nullptr;
  QPushButton* saveChart_ = nullptr;
};

}  // namespace rechtecke
