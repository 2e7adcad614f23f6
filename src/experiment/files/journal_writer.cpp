/*
 * Puts runs into a journal in two ways: RewriteJournal replaces the whole file with a fresh header
 * and the runs a scan keeps, while TJournalWriter adds one line per result to the end of an
 * existing file. The writer puts down no header itself, so the journal must be there before it is
 * constructed, and a rewrite makes one even where none was.
 */
#include "experiment/journal_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <istream>
#include <stdexcept>

#include "experiment/journal_reader.h"
#include "toolkit/files/atomic_file.h"
#include "toolkit/files/plain_file.h"

namespace rechtecke {

void RewriteJournal(const std::string& path, const std::string& digest,
                    const TExperiment& experiment) {
  WritePlainFileAtomically(path, [&](std::FILE* out) {
    const std::string header = JournalHeader(digest);
    bool written = std::fwrite(header.data(), 1, header.size(), out) == header.size();
    // Only a journal that does not exist is no journal: any other failure
    // to open it refuses, and the journal stays as it was.
    const std::optional<TPlainFile> file = TPlainFile::Open(path, O_RDONLY);
    if (!file) return written;  // no journal yet: the header alone
    TFileReadBuffer buffer(*file);
    std::istream in(&buffer);
    in.exceptions(std::ios::badbit);  // a read error names the file
    // Runs arrive in file order, not run order, and are formatted anew, so damaged and repeated
    // lines drop out. After one short write `written` stays false and nothing more is written,
    // though the scan goes on.
    ScanJournal(in, digest, experiment, [&](TRunResult&& run, std::uint64_t) {
      const std::string line = JournalLine(run, digest);
      written = written && std::fwrite(line.data(), 1, line.size(), out) == line.size();
    });
    return written;
  });
}

TJournalWriter::TJournalWriter(const std::string& path, std::string digest)
    : path_(path), digest_(std::move(digest)) {
  // There is no O_CREAT, so a missing journal is an error here.
  std::optional<TPlainFile> file = TPlainFile::Open(path, O_WRONLY | O_APPEND);
  if (!file) throw std::runtime_error("cannot write '" + path + "': " + std::strerror(ENOENT));
  file_ = std::move(*file);
  fd_ = file_->Fd();
}

TJournalWriter::~TJournalWriter() {
  fdatasync(fd_);
}

void TJournalWriter::Append(const TRunResult& result) {
  const std::string line = JournalLine(result, digest_);
  // A line the reader would skip as damaged is never written.
  if (line.size() > kMaxJournalLine) {
    throw std::runtime_error("run " + std::to_string(result.Run) + "'s history (" +
                             std::to_string(result.History.size()) +
                             " improvements) is too long for a journal line");
  }
  // write may take only part of the line, so the loop goes on from the first byte not yet written.
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd_, line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot write '" + path_ + "': " + std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  // Syncs are at least 1000 ms apart: after one at 5000, an append at 5400 only writes, and one at
  // 6000 syncs both. The destructor syncs what is left.
  if (now - lastSync_ >= 1000) {
    lastSync_ = now;
    if (fdatasync(fd_) != 0) {
      throw std::runtime_error("cannot write '" + path_ + "': " + std::strerror(errno));
    }
  }
}

}  // namespace rechtecke
