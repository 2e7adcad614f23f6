/*
 * Gathers rows in memory to write them out in large pieces, prints one-line errors, and turns
 * interrupts into a flag to poll. Write decides when Flush runs; the destructor does not flush, so
 * the last rows need an explicit Flush, also before DieBy.
 */
#include "toolkit/output.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "toolkit/quoting.h"

namespace rechtecke {

namespace {

volatile std::sig_atomic_t pendingInterrupt = 0;

extern "C" void OnInterrupt(int signal) {
  pendingInterrupt = signal;
}

}  // namespace

void SayError(std::string_view program, std::string_view message) {
  std::string line(program);
  line += ": ";
  line += Escaped(message);
  line += '\n';
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to say it
    done += static_cast<std::size_t>(n);
  }
}

TOutput::TOutput(int fd) : fd_(fd), lastFlush_(std::chrono::steady_clock::now()) {
  buffer_.reserve(kCapacity);
}

TOutput::~TOutput() = default;

void TOutput::Write(std::string_view text) {
  buffer_.append(text);
  // The age is checked only here, with no timer: a row added 30 ms after the last flush waits for
  // the next call.
  if (buffer_.size() >= kCapacity || std::chrono::steady_clock::now() - lastFlush_ >= kLatency) {
    Flush();
  }
}

void TOutput::Flush() {
  lastFlush_ = std::chrono::steady_clock::now();
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Reached only where SIGPIPE is ignored or blocked; by default the signal ends the process
      // inside write.
      if (errno == EPIPE) DieBy(SIGPIPE);  // the reader went away
      const int error = errno;
      buffer_.clear();
      throw TOutputError(std::string("cannot write to standard output: ") + std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int PendingInterrupt() {
  return pendingInterrupt;
}

void DieBy(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  // Reached when a blocked signal lets raise return: SIGINT (2) then gives exit status 130.
  std::_Exit(128 + signal);
}

}  // namespace rechtecke
