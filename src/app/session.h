#pragma once

// How the window program meets its desktop session: a display it cannot
// reach, a display connection that breaks, and the signals a session sends
// at logout.

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace rechtecke {

// Qt ends the program with a fatal message, and text about reinstalling,
// when it cannot open its platform or loses the display. From this call on
// such an end prints one line of the program's own, naming `tried` (the
// display or socket), and exits with 1. Until DisplayOpened(), Qt's other
// messages are held back, so that a failed start prints that line alone.
void CatchDisplayFailures(const QString& tried);
// The application opened its display: the messages held back go out now,
// later ones directly; a lost display still ends with the program's line.
void DisplayOpened();

// What a start is going to try, for the lines above: the platform chosen by
// -platform or QT_QPA_PLATFORM, the X display of -display or DISPLAY, and
// WAYLAND_DISPLAY.
QString DisplayToTry(const QString& platformOption, const QString& displayOption);

// SIGTERM and SIGHUP (logout, a closed terminal) reach the event loop through
// a pipe, and call `close` there: the window closes as its close button
// closes it. The signal handler itself only writes one byte.
class TTerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TTerminationSignals(QObject* parent = nullptr);
  ~TTerminationSignals() override;

 signals:
  void Received(int signal);

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace rechtecke
