#include "experiment/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace {

// Reads one integer ending at `stop` from text, advancing it.
template <typename Int>
bool Take(std::string_view& text, char stop, Int& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || ptr == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
  if (stop == '\0') return text.empty();
  if (text.empty() || text.front() != stop) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::string JournalLine(const TRunResult& r) {
  std::string line = std::to_string(r.Run) + ',' + std::to_string(r.Generations) + ',' +
                     std::to_string(r.BestTotal) + ',' + (r.Finished ? "1" : "0") + ',' +
                     std::to_string(r.Microseconds) + ',';
  for (std::size_t i = 0; i < r.History.size(); ++i) {
    if (i > 0) line += ';';
    line += std::to_string(r.History[i].Generation) + ':' + std::to_string(r.History[i].BestTotal);
  }
  return line + '\n';
}

std::optional<TRunResult> ParseJournalLine(std::string_view line) {
  TRunResult r;
  int finished = 0;
  if (!Take(line, ',', r.Run) || !Take(line, ',', r.Generations) || !Take(line, ',', r.BestTotal) ||
      !Take(line, ',', finished) || !Take(line, ',', r.Microseconds)) {
    return std::nullopt;
  }
  if (r.Run < 1 || r.Generations < 1 || finished < 0 || finished > 1) return std::nullopt;
  r.Finished = finished == 1;
  while (!line.empty()) {
    THistoryPoint point;
    if (!Take(line, ':', point.Generation)) return std::nullopt;
    const auto end = line.find(';');
    std::string_view number = line.substr(0, end);
    if (!Take(number, '\0', point.BestTotal)) return std::nullopt;
    line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    r.History.push_back(point);
  }
  if (r.History.empty() || r.History.back().Generation != r.Generations) return std::nullopt;
  return r;
}

TJournalContents ParseJournal(const std::string& text) {
  TJournalContents contents;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) break;  // an incomplete last line
    auto run = ParseJournalLine(std::string_view(text).substr(begin, end - begin));
    if (!run) break;
    contents.Runs.push_back(std::move(*run));
    begin = end + 1;
    contents.CompleteBytes = begin;
  }
  return contents;
}

TJournalWriter::TJournalWriter(const std::string& path, std::uint64_t keep) : path_(path) {
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(keep)) != 0 || lseek(fd_, 0, SEEK_END) < 0) {
    const int error = errno;
    if (fd_ >= 0) close(fd_);
    throw std::runtime_error("cannot write '" + path + "': " + std::strerror(error));
  }
}

TJournalWriter::~TJournalWriter() {
  if (fd_ >= 0) close(fd_);
}

void TJournalWriter::Append(const TRunResult& result) {
  const std::string line = JournalLine(result);
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd_, line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot write '" + path_ + "': " + std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
}
