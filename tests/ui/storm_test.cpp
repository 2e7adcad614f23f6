// An input storm on the window (offscreen platform): thousands of seeded
// random clicks, drags, keys, context-menu entries and buttons held in the
// trough, on both buttons and all four scroll bars, with the search running
// in idle time between them. After every action the texts must agree with
// the state: the total a plain decimal number, the status "Optimierung läuft
// ..." in red exactly while the total is above 100, every bar's thumb where
// its position says and its value label the position, every layout the same
// size; and a new search has the N and S that the bars show.

#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <random>

#include "ui_helpers.h"
#include "window/fonts.h"
#include "window/tbutton.h"
#include "window/tform1.h"
#include "window/tlabel.h"

using namespace rechtecke;

class StormTest : public QObject {
  Q_OBJECT

 private slots:
  void storm() {
    RegisterTahoma();
    const unsigned seed = 20261215;
    const int actions = 2500;
    qInfo("storm: seed %u, %d actions", seed, actions);
    std::mt19937 gen(seed);
    const auto pick = [&](int n) { return std::uniform_int_distribution<>(0, n - 1)(gen); };

    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    TScrollBar* const bars[] = {f.ScrollBar_Numbers, f.ScrollBar_Size, f.ScrollBar_Variantion,
                                f.ScrollBar_Mutate};
    TLabel* const values[] = {f.Label_Numbers, f.Label_Size, f.Label_Variation, f.Label_Mutate};
    const Qt::Key keys[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,   Qt::Key_Down,
                            Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    const QStyle::SubControl parts[] = {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                                        QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage};
    const QRegularExpression decimal(QStringLiteral("^(0|[1-9][0-9]*)$"));
    int creates = 0, deletes = 0, midRun = 0, menus = 0, holds = 0;

    for (int i = 0; i < actions; ++i) {
      const bool running = f.Label_area->text().toInt() > 100;
      const int r = pick(100);
      TScrollBar* bar = bars[pick(4)];
      if (r < 8) {
        QTest::mouseClick(f.Button_createRecht, Qt::LeftButton);
        ++creates;
        midRun += running ? 1 : 0;
        const std::int32_t n = f.ScrollBar_Numbers->Position();
        const std::int32_t s = f.ScrollBar_Size->Position();
        for (const TRechtList& layout : f.Search().Population().Layouts) {
          QCOMPARE(layout.Count(), n);
          for (std::int32_t k = 0; k < layout.Count(); ++k) {
            QCOMPARE(layout[k].Right() - layout[k].Left(), 2 * s);
          }
        }
      } else if (r < 13) {
        QTest::mouseClick(f.Button_delete, Qt::LeftButton);
        ++deletes;
        midRun += running ? 1 : 0;
      } else if (r < 44) {
        Click(bar, parts[pick(4)]);
      } else if (r < 50) {
        ContextMenuPick(bar, pick(bar->width()), pick(8));
        ++menus;
      } else if (r < 52) {
        Hold(bar, pick(bar->width()), 550 + pick(300));
        ++holds;
      } else if (r < 60) {
        Drag(bar, pick(bar->width() + 80) - 40);
      } else {
        Key(bar, keys[pick(8)]);
      }
      QTest::qWait(pick(4));

      const QString total = f.Label_area->text();
      QVERIFY2(decimal.match(total).hasMatch(), qPrintable("total '" + total + "'"));
      const bool searching = total.toInt() > 100;
      const QString status = f.Label_Ready->text();
      const QColor colour = f.Label_Ready->palette().color(QPalette::WindowText);
      if (searching) {
        QCOMPARE(status, QStringLiteral("Optimierung läuft ..."));
        QCOMPARE(colour, QColor(Qt::red));
      } else {
        QCOMPARE(status, QStringLiteral("Programm bereit"));
        QCOMPARE(colour, QColor(Qt::white));
      }
      for (int b = 0; b < 4; ++b) {
        QVERIFY(bars[b]->Position() >= bars[b]->Min() && bars[b]->Position() <= bars[b]->Max());
        QVERIFY(ThumbAgrees(bars[b]));
        QCOMPARE(values[b]->text(), QString::number(bars[b]->Position()));
      }
      const auto& layouts = f.Search().Population().Layouts;
      for (const TRechtList& layout : layouts) QCOMPARE(layout.Count(), layouts[0].Count());
    }
    qInfo("storm: %d creates, %d deletes, %d of them during a search; %d menu picks, %d holds",
          creates, deletes, midRun, menus, holds);
    QVERIFY(midRun > 0);
    f.close();
  }
};

QTEST_MAIN(StormTest)
#include "storm_test.moc"
