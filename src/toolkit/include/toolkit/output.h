#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rechtecke {

// Standard output for results that leave as they are made: rows are
// buffered, and the buffer goes out when it is full or when the last write to
// the descriptor is 100 ms ago, so a reader sees rows promptly at one system
// call per many rows. A reader that goes away ends the process by SIGPIPE, as
// standard tools do; any other failed write throws TOutputError.
class TOutput {
 public:
  explicit TOutput(int fd = 1);
  ~TOutput();
  TOutput(const TOutput&) = delete;
  TOutput& operator=(const TOutput&) = delete;

  void Write(std::string_view text);
  void Flush();

 private:
  static constexpr std::size_t kCapacity = std::size_t{64} * 1024;
  static constexpr std::chrono::milliseconds kLatency{100};

  int fd_;
  std::string buffer_;
  std::chrono::steady_clock::time_point lastFlush_;
};

struct TOutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes "PROGRAM: MESSAGE" and a newline to standard error in one write,
// with the message Escaped (toolkit/quoting.h): whatever outside text it
// holds (a path, an argument, a line of a file), it stays one line and
// carries no control character to the terminal.
void SayError(std::string_view program, std::string_view message);

// Interrupts (SIGINT, SIGTERM, SIGHUP) only raise a flag, so that the work in
// progress can hand out what it has made and then end as the signal would.
void CatchInterrupts();
// The signal that arrived, or 0.
int PendingInterrupt();
// Ends the process by the signal, with its default action.
[[noreturn]] void DieBy(int signal);

}  // namespace rechtecke
