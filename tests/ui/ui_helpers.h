#pragma once

// Input helpers for the window tests: clicks on the parts of a scroll bar and
// keys, delivered through Qt's own event path.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "window/tscrollbar.h"

using namespace rechtecke;

inline QRect SubControl(TScrollBar* bar, QStyle::SubControl which) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.upsideDown = bar->invertedAppearance();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, which, bar);
}

inline void Click(TScrollBar* bar, QStyle::SubControl which) {
  QTest::mouseClick(bar, Qt::LeftButton, {}, SubControl(bar, which).center());
}

inline void Key(QWidget* w, Qt::Key key, int times = 1) {
  for (int i = 0; i < times; ++i) QTest::keyClick(w, key);
}

// Presses the thumb, moves the mouse to x and releases it there.
inline void Drag(TScrollBar* bar, int x) {
  const QPoint grip = SubControl(bar, QStyle::SC_ScrollBarSlider).center();
  QTest::mousePress(bar, Qt::LeftButton, {}, grip);
  QMouseEvent move(QEvent::MouseMove, QPointF(x, grip.y()), bar->mapToGlobal(QPointF(x, grip.y())),
                   Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(bar, &move);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, grip.y()));
}

// Opens the bar's own context menu at x (a real QContextMenuEvent, as a right
// click sends) and picks its item-th entry ("Scroll here", "Left edge",
// "Right edge", "Page left", "Page right", "Scroll left", "Scroll right"), or
// closes it with Escape for an item past the end.
inline void ContextMenuPick(TScrollBar* bar, int x, int item) {
  auto* picker = new QTimer(bar);
  picker->setInterval(5);
  QObject::connect(picker, &QTimer::timeout, bar, [picker, item] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    picker->stop();
    picker->deleteLater();
    QList<QAction*> entries;
    for (QAction* a : menu->actions()) {
      if (!a->isSeparator()) entries << a;
    }
    if (item < entries.size()) {
      menu->setActiveAction(entries[item]);
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      QTest::keyClick(menu, Qt::Key_Escape);
    }
  });
  picker->start();
  const QPoint at(x, bar->height() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
  QApplication::sendEvent(bar, &event);
}

// Holds the left button at x for ms milliseconds, then lets go.
inline void Hold(TScrollBar* bar, int x, int ms) {
  const QPoint at(x, bar->height() / 2);
  QTest::mousePress(bar, Qt::LeftButton, {}, at);
  QTest::qWait(ms);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
}

// Thumb, Position and Qt's value agree: the thumb stands at Position, or at
// its last place for the positions it cannot reach.
inline bool ThumbAgrees(const TScrollBar* bar) {
  const int place = std::min<int>(bar->Position(), bar->maximum());
  return bar->value() == place && bar->sliderPosition() == place;
}
