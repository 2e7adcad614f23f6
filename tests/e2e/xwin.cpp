// xwin: what the end-to-end scripts ask of a window that xdotool cannot do.
//   xwin close WINDOW          ask the window to close, as a title bar's close
//                              button does (WM_DELETE_WINDOW)
//   xwin ping WINDOW TIMEOUT   send _NET_WM_PING and print how many
//                              milliseconds the program took to answer; exit 1
//                              when it did not answer within TIMEOUT ms

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: xwin close WINDOW | xwin ping WINDOW TIMEOUT_MS\n");
  return 2;
}

bool ParseNumber(const char* text, unsigned long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoul(text, &end, 0);
  return errno == 0 && end != text && *end == '\0';
}

void SendProtocol(Display* display, Window window, Atom protocol, Time time) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(protocol);
  event.xclient.data.l[1] = static_cast<long>(time);
  event.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  unsigned long window = 0;
  if (!ParseNumber(argv[2], window)) return Usage();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "xwin: cannot open display\n");
    return 1;
  }

  if (command == "close" && argc == 3) {
    SendProtocol(display, window, XInternAtom(display, "WM_DELETE_WINDOW", False), CurrentTime);
    XCloseDisplay(display);
    return 0;
  }

  unsigned long timeoutMs = 0;
  if (command != "ping" || argc != 4 || !ParseNumber(argv[3], timeoutMs)) return Usage();
  // The answer comes back to the root window, sent to those that listen
  // there for structure or substructure events.
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  const long stamp = 4242;
  const auto start = std::chrono::steady_clock::now();
  SendProtocol(display, window, ping, static_cast<Time>(stamp));
  const auto elapsed = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  };
  while (elapsed() < static_cast<long>(timeoutMs)) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == ping &&
          event.xclient.data.l[1] == stamp) {
        std::printf("%ld\n", static_cast<long>(elapsed()));
        XCloseDisplay(display);
        return 0;
      }
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 10);
  }
  std::fprintf(stderr, "xwin: no answer to ping within %lu ms\n", timeoutMs);
  XCloseDisplay(display);
  return 1;
}
