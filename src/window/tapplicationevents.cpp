/*
 * Drives OnIdle from a zero-interval timer: the timer stops once OnIdle reports done, and a filter
 * on the application's events starts it again.
 */
#include "window/tapplicationevents.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace rechtecke {

TApplicationEvents::TApplicationEvents(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
  idle_.start(0, this);
}

TApplicationEvents::~TApplicationEvents() {
  // The application object may already be gone by now.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void TApplicationEvents::timerEvent(QTimerEvent* event) {
  if (event->timerId() != idle_.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  // Starting from true, a missing OnIdle also puts the timer to sleep.
  bool done = true;
  if (OnIdle) OnIdle(QCoreApplication::instance(), done);
  if (done) idle_.stop();
}

bool TApplicationEvents::eventFilter(QObject* watched, QEvent* event) {
  // Any event for anyone else wakes the idle processing once more.
  if (!idle_.isActive() && watched != this) idle_.start(0, this);
  // The filter just watches; the event goes on to its receiver.
  return QObject::eventFilter(watched, event);
}

}  // namespace rechtecke
