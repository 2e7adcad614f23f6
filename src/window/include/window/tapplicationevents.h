#pragma once

#include <QBasicTimer>
#include <QObject>
#include <functional>

namespace rechtecke {

// The application's idle event on Qt's event loop. OnIdle runs whenever no
// event is waiting; it receives Done as true and decides:
//  - Done left false: OnIdle runs again as soon as every event that has come
//    in meanwhile (input, repaints, clicks, closing) has been handled;
//  - Done set true: nothing runs and the loop sleeps until the next event
//    arrives; once that and all others waiting are handled, OnIdle runs again.
// OnIdle always runs to its end before the next event is handled.
class TApplicationEvents : public QObject {
  Q_OBJECT

 public:
  explicit TApplicationEvents(QObject* parent);
  ~TApplicationEvents() override;

  std::function<void(QObject* sender, bool& done)> OnIdle;

  // Whether an idle call is pending: false while the program sleeps.
  bool Armed() const { return idle_.isActive(); }

 protected:
  void timerEvent(QTimerEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A zero-interval timer fires only after the events already waiting have
  // been dispatched: that is the idle pass of the loop.
  QBasicTimer idle_;
};

}  // namespace rechtecke
