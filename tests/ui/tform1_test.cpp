// The main window on the offscreen platform: start view, scroll-bar rules,
// commands, and the search in idle time compared with rechtecke-trace.

#include "window/tform1.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "support/pixels.h"
#include "support/png_reader.h"
#include "toolkit/raster/png_file.h"
#include "toolkit/raster/tbitmap.h"
#include "ui_helpers.h"
#include "window/fonts.h"
#include "window/tapplicationevents.h"
#include "window/tbutton.h"
#include "window/timage.h"
#include "window/tlabel.h"
#include "window/tscrollbar.h"

using namespace rechtecke;

namespace {

QColor TextColor(const QWidget* w) {
  return w->palette().color(QPalette::WindowText);
}

// The trace tool's rows for one run: best totals, generation by generation.
QList<int> TraceTotals(const QStringList& args, const QString& png = {}) {
  QProcess trace;
  QStringList all = args;
  if (!png.isEmpty()) all << "--png" << png;
  trace.start(QStringLiteral(RECHTECKE_TRACE), all);
  if (!trace.waitForFinished(120000) || trace.exitCode() != 0) return {};
  QList<int> totals;
  const QList<QByteArray> lines = trace.readAllStandardOutput().split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (!lines[i].isEmpty()) totals << lines[i].split(',').at(3).toInt();
  }
  return totals;
}

bool SamePicture(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (std::int32_t y = 0; y < a.Height(); ++y) {
    for (std::int32_t x = 0; x < a.Width(); ++x) {
      if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
    }
  }
  return true;
}

// Black inside, a one-pixel frame of the given colour.
bool Blank(const TBitmap& b, TColor frame) {
  for (std::int32_t y = 0; y < b.Height(); ++y) {
    for (std::int32_t x = 0; x < b.Width(); ++x) {
      const bool edge = x == 0 || y == 0 || x == b.Width() - 1 || y == b.Height() - 1;
      if (ToColor(PixelAt(b, x, y)) != (edge ? frame : clBlack)) return false;
    }
  }
  return true;
}

}  // namespace

class TForm1Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(RegisterTahoma(), "fonts-wine is not installed"); }

  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() { form_.reset(); }

  void startView() {
    TForm1& f = *form_;
    QCOMPARE(f.windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(f.palette().color(QPalette::Window), QColor(Qt::black));
    struct Expect {
      QWidget* control;
      QRect geometry;
    };
    const Expect controls[] = {
        {f.ImagePaint, {32, 32, 409, 393}},
        {f.Button_createRecht, {464, 32, 137, 25}},
        {f.ScrollBar_Numbers, {464, 64, 137, 16}},
        {f.ScrollBar_Size, {464, 120, 137, 16}},
        {f.ScrollBar_Variantion, {464, 176, 137, 16}},
        {f.ScrollBar_Mutate, {464, 232, 137, 16}},
        {f.Button_delete, {464, 400, 137, 25}},
    };
    for (const Expect& e : controls) QCOMPARE(e.control->geometry(), e.geometry);

    struct Text {
      TLabel* label;
      QPoint at;
      QString text;
      QColor color;
      int width;  // as laid out, within 2 pixels (Wine's bold face runs a little wider); 0: not
                  // checked
    };
    const Text texts[] = {
        {f.Label1, {464, 88}, "generate per Click: ", Qt::white, 113},
        {f.Label_Numbers, {579, 88}, "20", Qt::white, 0},
        {f.Label5, {464, 140}, "Rechteckgröße:", Qt::white, 89},
        {f.Label_Size, {563, 140}, "30", Qt::white, 0},
        {f.Label4, {464, 196}, "Variationsweite:", Qt::white, 93},
        {f.Label_Variation, {563, 196}, "10", Qt::white, 0},
        {f.Label3, {464, 252}, "Mutationsrate:", Qt::white, 83},
        {f.Label_Mutate, {563, 252}, "1", Qt::white, 0},
        {f.Label2, {464, 296}, "min. Überlagerungsfläche:", Qt::white, 151},
        {f.Label_area, {467, 312}, "0", Qt::red, 0},
        {f.Label_Ready, {467, 352}, "Programm bereit", Qt::white, 109},
    };
    for (const Text& t : texts) {
      QCOMPARE(t.label->text(), t.text);
      QCOMPARE(t.label->pos(), t.at);
      QCOMPARE(TextColor(t.label), t.color);
      QCOMPARE(t.label->height(), 16);
      QCOMPARE(t.label->font().pixelSize(), 13);
      QCOMPARE(QFontInfo(t.label->font()).family(), QStringLiteral("Tahoma"));
      if (t.width != 0) {
        QVERIFY2(std::abs(t.label->width() - t.width) <= 2,
                 qPrintable(t.text + ": " + QString::number(t.label->width())));
      }
      QCOMPARE(t.label->font().bold(), t.label == f.Label_Ready);
    }
    QCOMPARE(f.Button_createRecht->text(), QStringLiteral("Rechtecke erstellen"));
    QCOMPARE(f.Button_delete->text(), QStringLiteral("Rechtecke löschen"));

    // Tab order: the buttons, then Numbers, Mutate, Variation, Size, and round.
    f.Button_createRecht->setFocus();
    const QWidget* order[] = {f.Button_delete,        f.ScrollBar_Numbers, f.ScrollBar_Mutate,
                              f.ScrollBar_Variantion, f.ScrollBar_Size,    f.Button_createRecht};
    for (const QWidget* next : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }

    // Behind the screen: ten empty layouts, a black back buffer, no picture.
    QCOMPARE(f.Search().Population().PopulationSize(), 10);
    for (const TRechtList& layout : f.Search().Population().Layouts) QCOMPARE(layout.Count(), 0);
    QVERIFY(f.ImagePaint->Picture() == nullptr);
    QVERIFY(Blank(*f.Search().BackBuffer(), clBlack));

    // No generation runs in idle time before a command, and resizing moves nothing.
    const std::uint32_t state = f.Search().Random().State();
    f.resize(900, 700);
    QTest::qWait(50);
    QCOMPARE(f.Search().Random().State(), state);
    QCOMPARE(f.ImagePaint->geometry(), QRect(32, 32, 409, 393));
    QVERIFY(!f.ApplicationEvents1->Armed());
  }

  void scrollBarRules() {
    TForm1& f = *form_;
    TScrollBar* numbers = f.ScrollBar_Numbers;
    QSignalSpy changes(numbers, &TScrollBar::Changed);

    // Arrow buttons at the top of the range: 98 -> 99 -> 100, then nothing.
    numbers->setFocus();
    Key(numbers, Qt::Key_End);
    Key(numbers, Qt::Key_Left, 2);
    QCOMPARE(numbers->Position(), 98);
    changes.clear();
    Click(numbers, QStyle::SC_ScrollBarAddLine);
    QCOMPARE(numbers->Position(), 99);
    QCOMPARE(f.Label_Numbers->text(), QStringLiteral("99"));
    Click(numbers, QStyle::SC_ScrollBarAddLine);
    QCOMPARE(numbers->Position(), 100);
    QCOMPARE(numbers->sliderPosition(), 98);  // the thumb stays at the right end
    Click(numbers, QStyle::SC_ScrollBarAddLine);
    QCOMPARE(numbers->Position(), 100);
    QCOMPARE(changes.count(), 2);

    // Dragging the thumb to the right end gives Max - 2.
    Key(numbers, Qt::Key_Home);
    QCOMPARE(numbers->Position(), 1);
    Drag(numbers, numbers->width() + 50);
    QCOMPARE(numbers->Position(), 98);
    QCOMPARE(f.Label_Numbers->text(), QStringLiteral("98"));

    // Trough clicks and page keys step 5; keys stop at the ends.
    Key(numbers, Qt::Key_Home);
    Click(numbers, QStyle::SC_ScrollBarAddPage);
    QCOMPARE(numbers->Position(), 6);
    Key(numbers, Qt::Key_PageDown);
    QCOMPARE(numbers->Position(), 11);
    Key(numbers, Qt::Key_PageUp, 3);
    QCOMPARE(numbers->Position(), 1);
    Key(numbers, Qt::Key_Right);
    QCOMPARE(numbers->Position(), 2);
    QCOMPARE(f.Label_Numbers->text(), QStringLiteral("2"));

    // Mutate's left arrow at 0 raises nothing.
    TScrollBar* mutate = f.ScrollBar_Mutate;
    QSignalSpy mutateChanges(mutate, &TScrollBar::Changed);
    Click(mutate, QStyle::SC_ScrollBarSubLine);
    QCOMPARE(mutate->Position(), 0);
    QCOMPARE(f.Label_Mutate->text(), QStringLiteral("0"));
    QCOMPARE(mutateChanges.count(), 1);
    Click(mutate, QStyle::SC_ScrollBarSubLine);
    QCOMPARE(mutateChanges.count(), 1);
    QCOMPARE(f.Label_Mutate->text(), QStringLiteral("0"));
    mutate->setFocus();
    Key(mutate, Qt::Key_End);
    QCOMPARE(f.Label_Mutate->text(), QStringLiteral("50"));
  }

  // Every other way Qt moves a bar ends in the same rules: the context menu's
  // entries, a button held in the trough, and setValue/setRange from the
  // program. After each, thumb, Position, value label and the next search's
  // N agree.
  void everyWayToMoveABarKeepsThumbPositionAndLabelTogether() {
    TForm1& f = *form_;
    TScrollBar* numbers = f.ScrollBar_Numbers;
    const auto agree = [&](int expected) {
      QCOMPARE(numbers->Position(), expected);
      QVERIFY(ThumbAgrees(numbers));
      QCOMPARE(f.Label_Numbers->text(), QString::number(expected));
    };
    const QRect trough = SubControl(numbers, QStyle::SC_ScrollBarGroove);

    // "Scroll here" at the trough's left end, then the other entries.
    ContextMenuPick(numbers, trough.left() + 1, 0);
    QVERIFY(numbers->Position() <= 2);
    agree(numbers->Position());
    Key(numbers, Qt::Key_Home);
    struct Entry {
      int item;
      int expected;
    };
    const Entry entries[] = {{2, 100}, {3, 95}, {6, 96}, {5, 95}, {1, 1}, {4, 6}, {7, 6}};
    for (const Entry& e : entries) {
      ContextMenuPick(numbers, trough.center().x(), e.item);
      agree(e.expected);
    }
    ContextMenuPick(numbers, trough.center().x(), 0);  // "Scroll here" mid-way
    const int middle = numbers->Position();
    QVERIFY(middle > 30 && middle < 70);
    agree(middle);

    // The next search has as many squares as the bar says.
    f.Button_createRecht->click();
    QCOMPARE(f.Search().Population().Layouts[0].Count(), middle);
    f.Button_deleteClick(nullptr);

    // Held in the trough: steps of exactly 5 until the thumb is under the
    // pointer, then no more.
    Key(numbers, Qt::Key_Home);
    QSignalSpy changes(numbers, &TScrollBar::Changed);
    const int x = trough.left() + trough.width() * 3 / 5;
    Hold(numbers, x, 1500);
    QVERIFY(changes.count() >= 3);
    QCOMPARE(numbers->Position(), 1 + 5 * static_cast<int>(changes.count()));
    const QRect thumb = SubControl(numbers, QStyle::SC_ScrollBarSlider);
    QVERIFY2(thumb.left() <= x && x <= thumb.right(), "the thumb stopped short of the pointer");
    agree(numbers->Position());

    // setValue and setRange from the program.
    numbers->setValue(77);
    agree(77);
    numbers->setRange(0, 5);
    QCOMPARE(numbers->maximum(), 98);
    agree(77);
    numbers->setSliderPosition(3);
    agree(77);
  }

  // Return and Enter press a focused button, as Space does; buttons and bars
  // wear the system's colours, not the window's black.
  void buttonsTakeReturnAndKeepTheSystemPalette() {
    TForm1& f = *form_;
    f.Button_createRecht->setFocus();
    Key(f.Button_createRecht, Qt::Key_Return);
    QVERIFY(f.Label_area->text().toInt() > 0);
    QTest::keyClick(f.Button_delete, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.Label_area->text(), QStringLiteral("0"));
    Key(f.Button_createRecht, Qt::Key_Space);
    QVERIFY(f.Label_area->text().toInt() > 0);
    f.Button_deleteClick(nullptr);

    for (QWidget* control : std::initializer_list<QWidget*>{
             f.Button_createRecht, f.Button_delete, f.ScrollBar_Numbers, f.ScrollBar_Mutate}) {
      const QPalette system = QApplication::palette(control);
      for (const auto role : {QPalette::Window, QPalette::Button, QPalette::ButtonText}) {
        QCOMPARE(control->palette().color(role), system.color(role));
      }
      QVERIFY(control->palette().color(QPalette::Window) != QColor(Qt::black));
    }
  }

  // The idle handler, called by hand: one generation per call while the total
  // reads more than 100, each showing the same total as the trace tool.
  void idleStepsFollowTheTrace() {
    TForm1& f = *form_;
    const QList<int> expected = TraceTotals({});
    QVERIFY(expected.size() > 1);
    f.Button_createRecht->click();
    QList<int> shown{f.Label_area->text().toInt()};
    QCOMPARE(f.Label_Ready->text(), QStringLiteral("Optimierung läuft ..."));
    QCOMPARE(TextColor(f.Label_Ready), QColor(Qt::red));
    for (;;) {
      bool done = false;
      f.ApplicationEvents1Idle(nullptr, done);
      if (done) break;
      shown << f.Label_area->text().toInt();
    }
    QCOMPARE(shown, expected);
    QCOMPARE(f.Label_Ready->text(), QStringLiteral("Programm bereit"));
    QCOMPARE(TextColor(f.Label_Ready), QColor(Qt::white));
    QVERIFY(f.Label_Ready->font().bold());
  }

  // The same through the real event loop, ending on the trace's picture.
  void searchRunsInIdleTimeToTheTracesPicture() {
    TForm1& f = *form_;
    const QString png = QDir::temp().filePath("rechtecke-ui-expected.png");
    const QList<int> expected = TraceTotals({"--numbers", "30", "--size", "25"}, png);
    QVERIFY(!expected.isEmpty());
    f.ScrollBar_Numbers->setFocus();
    Key(f.ScrollBar_Numbers, Qt::Key_PageDown, 2);
    Key(f.ScrollBar_Size, Qt::Key_PageUp);
    QCOMPARE(f.Label_Numbers->text(), QStringLiteral("30"));
    QCOMPARE(f.Label_Size->text(), QStringLiteral("25"));
    QTest::mouseClick(f.Button_createRecht, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.Label_Ready->text(), QStringLiteral("Programm bereit"), 60000);
    QCOMPARE(f.Label_area->text().toInt(), expected.last());
    const auto picture = ReadPng(png.toStdString());
    QFile::remove(png);
    QVERIFY(SamePicture(*f.ImagePaint->Picture(), *picture));
    QTRY_VERIFY(!f.ApplicationEvents1->Armed());  // asleep once finished
  }

  void oneSquareFinishesInTheCreateCommand() {
    TForm1& f = *form_;
    f.ScrollBar_Numbers->setFocus();
    Key(f.ScrollBar_Numbers, Qt::Key_Home);
    f.Button_createRecht->click();
    QCOMPARE(f.Label_area->text(), QStringLiteral("0"));
    QCOMPARE(f.Label_Ready->text(), QStringLiteral("Programm bereit"));
    QCOMPARE(TextColor(f.Label_Ready), QColor(Qt::white));
    const std::uint32_t state = f.Search().Random().State();
    QTest::qWait(50);
    QCOMPARE(f.Search().Random().State(), state);  // no breeding, no further step
  }

  // Largest squares never finish; the window answers and a delete stops it.
  void largestSquaresRunOnAndDeleteStopsThem() {
    TForm1& f = *form_;
    f.ScrollBar_Numbers->setFocus();
    Key(f.ScrollBar_Numbers, Qt::Key_End);
    f.ScrollBar_Size->setFocus();
    Key(f.ScrollBar_Size, Qt::Key_End);
    QTest::mouseClick(f.Button_createRecht, Qt::LeftButton);
    const std::uint32_t first = f.Search().Random().State();
    QTRY_VERIFY(f.Search().Random().State() != first);  // idle steps run
    QVERIFY(f.Label_area->text().toInt() > 100);

    // Input is handled between steps: a key on a scroll bar shows at once.
    f.ScrollBar_Mutate->setFocus();
    Key(f.ScrollBar_Mutate, Qt::Key_End);
    QCOMPARE(f.Label_Mutate->text(), QStringLiteral("50"));
    const std::uint32_t running = f.Search().Random().State();
    QTRY_VERIFY(f.Search().Random().State() != running);

    // A create during the run starts afresh; a delete stops it.
    QTest::mouseClick(f.Button_createRecht, Qt::LeftButton);
    QTest::qWait(30);
    QTest::mouseClick(f.Button_delete, Qt::LeftButton);
    QCOMPARE(f.Label_area->text(), QStringLiteral("0"));
    QCOMPARE(f.Label_Ready->text(), QStringLiteral("Programm bereit"));
    QCOMPARE(TextColor(f.Label_Ready), QColor(Qt::white));
    QVERIFY(Blank(*f.ImagePaint->Picture(), clGreen));
    const std::uint32_t stopped = f.Search().Random().State();
    QTest::qWait(100);
    QCOMPARE(f.Search().Random().State(), stopped);
    QVERIFY(!f.ApplicationEvents1->Armed());
    for (const TRechtList& layout : f.Search().Population().Layouts) QCOMPARE(layout.Count(), 0);
  }

  // A running search repaints the picture only in the steps that draw a new
  // layout, and only the part that changed; the best layout rarely changes
  // at N 100, S 100, so most steps repaint nothing.
  void pictureRepaintsOnlyWhenTheDrawnLayoutChanges() {
    TForm1& f = *form_;
    f.ScrollBar_Numbers->setFocus();
    Key(f.ScrollBar_Numbers, Qt::Key_End);
    f.ScrollBar_Size->setFocus();
    Key(f.ScrollBar_Size, Qt::Key_End);
    f.Button_createRecht->click();
    QApplication::processEvents();

    struct Recorder : TSearchObserver {
      void SearchStarted() override {}
      void GenerationDone(const TGenerationRecord& record) override { last = record; }
      TGenerationRecord last;
    } recorder;
    struct PaintCounter : QObject {
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
      }
      int paints = 0;
    } counter;
    f.Search().AddObserver(&recorder);
    f.ImagePaint->installEventFilter(&counter);

    constexpr int kSteps = 300;
    std::vector<TRect> previous;
    int newLayouts = 0;
    for (int step = 0; step < kSteps; ++step) {
      bool done = false;
      f.ApplicationEvents1Idle(nullptr, done);
      QApplication::processEvents();
      std::vector<TRect> drawn;
      for (const TBaseRecht& q : f.Search()
                                     .Population()
                                     .Layouts[static_cast<std::size_t>(recorder.last.BestIndex)]
                                     .Items()) {
        drawn.push_back(q.Bounds());
      }
      if (drawn != previous) ++newLayouts;
      previous = std::move(drawn);
    }
    f.ImagePaint->removeEventFilter(&counter);
    f.Search().RemoveObserver(&recorder);
    QVERIFY2(newLayouts < kSteps / 5, qPrintable(QString::number(newLayouts)));
    QVERIFY2(
        counter.paints <= newLayouts,
        qPrintable(
            QStringLiteral("%1 paints for %2 new layouts").arg(counter.paints).arg(newLayouts)));
    QVERIFY(counter.paints > 0);
  }

  void deleteRightAfterStartBlanksToBlack() {
    TForm1& f = *form_;
    QTest::mouseClick(f.Button_delete, Qt::LeftButton);
    QVERIFY(f.ImagePaint->Picture() != nullptr);
    QVERIFY(Blank(*f.ImagePaint->Picture(), clBlack));
    QCOMPARE(f.Label_area->text(), QStringLiteral("0"));
    QCOMPARE(f.Label_Ready->text(), QStringLiteral("Programm bereit"));
  }

 private:
  std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
