#pragma once

// Input helpers for the window tests: clicks on the parts of a scroll bar and
// keys, delivered through Qt's own event path.

#include <QStyleOptionSlider>
#include <QTest>

#include "toolkit/qt/tscrollbar.h"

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
