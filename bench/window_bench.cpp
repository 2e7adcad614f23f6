// The search in the window at N = 100, S = 100 on the real event loop: how
// long one generation step (an idle call) takes, and how long the window
// spends between two steps handling what came in (repaints of the picture and
// the labels), and how many generations a second that makes. With --history
// the history window is open beside it; with --start-values the search runs
// at the window's start values (searches that end are started again until
// STEPS generations are made). Run it with QT_QPA_PLATFORM=offscreen or on a
// display. It also counts what the picture control repaints, which on X11 is
// what the window sends to the X server for it: paint events and pixels a
// second.
//   rechtecke-window-bench [STEPS] [--history] [--start-values]

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "history/history_window.h"
#include "window/fonts.h"
#include "window/tapplicationevents.h"
#include "window/tbutton.h"
#include "window/tform1.h"
#include "window/timage.h"
#include "window/tscrollbar.h"

using namespace rechtecke;

namespace {

using Clock = std::chrono::steady_clock;

void Print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("%-34s mean %7.3f ms   median %7.3f ms   p99 %7.3f ms   max %7.3f ms\n", what,
              sum / static_cast<double>(ms.size()), ms[ms.size() / 2], ms[ms.size() * 99 / 100],
              ms.back());
}

// Counts the paint events of one widget and the pixels they cover.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
  long Events = 0;
  long long Pixels = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++Events;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
        Pixels += static_cast<long long>(r.width()) * r.height();
      }
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  RegisterTahoma();
  long steps = 1000;
  bool withHistory = false;
  bool startValues = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--history") == 0) {
      withHistory = true;
    } else if (std::strcmp(argv[i], "--start-values") == 0) {
      startValues = true;
    } else {
      steps = std::strtol(argv[i], nullptr, 10);
    }
  }
  if (steps < 10) {
    std::fprintf(stderr, "rechtecke-window-bench: STEPS must be at least 10\n");
    return 2;
  }

  TForm1 form;
  form.show();
  std::unique_ptr<THistoryWindow> history;
  if (withHistory) {
    history = std::make_unique<THistoryWindow>(form.Search(), *form.ImagePaint);
    history->show();
  }
  if (!startValues) {
    QTest::keyClick(form.ScrollBar_Numbers, Qt::Key_End);
    QTest::keyClick(form.ScrollBar_Size, Qt::Key_End);
  }

  auto* pictureRepaints = new PaintCounter(form.ImagePaint);
  std::vector<double> stepMs, betweenMs;
  Clock::time_point lastEnd{};
  auto original = form.ApplicationEvents1->OnIdle;
  form.ApplicationEvents1->OnIdle = [&](QObject* sender, bool& done) {
    const Clock::time_point start = Clock::now();
    if (lastEnd != Clock::time_point{}) {
      betweenMs.push_back(std::chrono::duration<double, std::milli>(start - lastEnd).count());
    }
    original(sender, done);
    if (done) {  // a search ended: the next one, to keep measuring
      form.Button_createRecht->click();
      done = false;
    }
    lastEnd = Clock::now();
    stepMs.push_back(std::chrono::duration<double, std::milli>(lastEnd - start).count());
    if (static_cast<long>(stepMs.size()) >= steps) QApplication::quit();
  };
  const Clock::time_point begin = Clock::now();
  form.Button_createRecht->click();
  QApplication::exec();
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();

  std::printf("window, %s, %ld generations on the %s platform, history window %s\n",
              startValues ? "start values" : "N 100, S 100", steps,
              qPrintable(QGuiApplication::platformName()), withHistory ? "open" : "closed");
  std::printf("%-34s %.0f\n", "generations per second", static_cast<double>(steps) / seconds);
  std::printf("%-34s %.0f events, %.0f pixels (%.1f MB of 32-bit pixels)\n",
              "picture repaints per second", static_cast<double>(pictureRepaints->Events) / seconds,
              static_cast<double>(pictureRepaints->Pixels) / seconds,
              static_cast<double>(pictureRepaints->Pixels) * 4 / seconds / 1e6);
  Print("generation step (idle call)", stepMs);
  Print("between two steps (events, paint)", betweenMs);
  return 0;
}
