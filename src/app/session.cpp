#include "session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QStringList>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/output.h"

namespace rechtecke {

namespace {

// What the handler needs; written before it is installed, then only read,
// except for the held-back messages, which the mutex guards.
struct TDisplayWatch {
  std::string Tried;
  bool Opened = false;
  QtMessageHandler Previous = nullptr;
  std::mutex Mutex;
  struct THeld {  // a message and its context, which cannot be copied whole
    QtMsgType Type;
    const char* File;
    int Line;
    const char* Function;
    const char* Category;
    QString Text;
  };
  std::vector<THeld> Held;
};

TDisplayWatch& Watch() {
  static TDisplayWatch watch;
  return watch;
}

[[noreturn]] void EndWith(bool opened) {
  // Two threads (the GUI thread and the Wayland event thread) may both find
  // the connection gone: the first one speaks and ends the program.
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) pause();
  }
  if (opened) {
    SayError("rechtecke", "lost the connection to " + Watch().Tried + "; the window is gone");
  } else {
    SayError("rechtecke", "cannot open a window on " + Watch().Tried +
                              "; start it in a desktop session, or use rechtecke-trace or "
                              "rechtecke-experiment for searches without a window");
  }
  std::fflush(stderr);
  _exit(1);
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  TDisplayWatch& watch = Watch();
  // The X11 platform reports a broken connection as a warning and exits
  // by itself; the others end through a fatal message.
  const bool broken = text.contains(QLatin1String("connection broke"));
  if (type == QtFatalMsg || broken) {
    EndWith(watch.Opened);
  }
  std::lock_guard lock(watch.Mutex);
  if (!watch.Opened) {
    watch.Held.push_back(
        {type, context.file, context.line, context.function, context.category, text});
    return;
  }
  if (watch.Previous != nullptr) watch.Previous(type, context, text);
}

int gSignalPipe[2] = {-1, -1};

void OnSignal(int signal) {
  const auto byte = static_cast<unsigned char>(signal);
  // Nothing but a write: the event loop does the rest.
  [[maybe_unused]] const ssize_t n = write(gSignalPipe[1], &byte, 1);
}

}  // namespace

void CatchDisplayFailures(const QString& tried) {
  TDisplayWatch& watch = Watch();
  watch.Tried = tried.toStdString();
  watch.Previous = qInstallMessageHandler(Handle);
}

void DisplayOpened() {
  TDisplayWatch& watch = Watch();
  std::vector<TDisplayWatch::THeld> held;
  {
    std::lock_guard lock(watch.Mutex);
    watch.Opened = true;
    held.swap(watch.Held);
  }
  for (const TDisplayWatch::THeld& h : held) {
    const QMessageLogContext context(h.File, h.Line, h.Function, h.Category);
    if (watch.Previous != nullptr) watch.Previous(h.Type, context, h.Text);
  }
}

QString DisplayToTry(const QString& platformOption, const QString& displayOption) {
  QStringList parts;
  const QString platform =
      !platformOption.isEmpty() ? platformOption : qEnvironmentVariable("QT_QPA_PLATFORM");
  if (!platform.isEmpty()) parts << QStringLiteral("the platform '%1'").arg(platform);
  if (!displayOption.isEmpty()) {
    parts << QStringLiteral("the X display '%1'").arg(displayOption);
  } else if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
    parts << QStringLiteral("the X display '%1' (DISPLAY)").arg(qEnvironmentVariable("DISPLAY"));
  }
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    parts << QStringLiteral("the Wayland socket '%1' (WAYLAND_DISPLAY)")
                 .arg(qEnvironmentVariable("WAYLAND_DISPLAY"));
  }
  if (parts.isEmpty()) return QStringLiteral("the default display");
  return parts.join(QStringLiteral(" with "));
}

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) {
    throw std::runtime_error("cannot make the pipe for termination signals");
  }
  notifier_ = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    unsigned char byte = 0;
    if (read(gSignalPipe[0], &byte, 1) == 1) emit Received(byte);
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

TTerminationSignals::~TTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  close(gSignalPipe[0]);
  close(gSignalPipe[1]);
  gSignalPipe[0] = gSignalPipe[1] = -1;
}

}  // namespace rechtecke
