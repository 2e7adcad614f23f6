/*
 * Reads a file to its end through a raw descriptor and throws an error naming the path when it
 * cannot open or read it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "toolkit/text.h"

namespace rechtecke {

std::string ReadWholeFile(const std::string& path) {
  const auto fail = [&path](int error) {
    throw std::runtime_error("cannot read '" + path + "': " + std::strerror(error));
  };
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(errno);
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, since close may change errno; closed before fail, which throws.
      const int error = errno;
      close(fd);
      fail(error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace rechtecke
