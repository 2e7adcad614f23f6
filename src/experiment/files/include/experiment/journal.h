#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"
#include "toolkit/crc.h"
#include "toolkit/files/plain_file.h"

namespace rechtecke {

// The journal of an experiment checks itself. Its first line names the
// experiment by a digest of its experiment.json (all but the shard); every
// other line is one finished run, appended whole as the run ends:
//   rechtecke-experiment journal DIGEST
//   run,generations,best_total,finished,microseconds,g:t;g:t;...,CRC
// CRC is the CRC-32C of the digest and the line before ",CRC", as eight
// lower-case hex digits, so that a damaged line, and a line of another
// experiment's journal, fail it. Numbers have one form only: plain decimal,
// no sign, no leading zero.

// The digest of an experiment's experiment.json text.
std::string JournalDigest(const std::string& experimentJson);
std::string JournalHeader(const std::string& digest);
std::string JournalLine(const TRunResult& result, const std::string& digest);
// A line (without its newline, a trailing CR allowed) in its one form and
// with its checksum right, or nothing.
std::optional<TRunResult> ParseJournalLine(std::string_view line, const std::string& digest);

// What reading a journal keeps and skips. A line is skipped when it is
// damaged (does not parse in the one form, or fails its checksum), foreign
// (another experiment's digest), inconsistent (a run outside the experiment
// or its shard, a best total other than its history's last, a generation
// count beyond the budget, finished with a total above DoneThreshold, or
// unfinished before the budget), a repeat of a run already kept, or cut off
// without its newline. The header is not counted as a line skipped.
// The longest line a journal holds: far above a real run's (a history of
// some 10,000 improvements); a longer line is damaged and is never held whole.
inline constexpr std::size_t kMaxJournalLine = std::size_t{256} * 1024;

struct TJournalScan {
  std::int64_t Kept = 0;
  std::int64_t Skipped = 0;       // lines skipped
  std::int64_t FirstSkipped = 0;  // the first of them, counted from 1
  // Why: a line that is damaged, too long or another experiment's; a run
  // already read from an earlier line; a header out of its place.
  std::int64_t Damaged = 0, Repeated = 0, Headers = 0;
  // The digest of another experiment's header on the first line.
  std::optional<std::string> ForeignHeader;
  // Another experiment's journal: its header names another experiment and
  // no line is this one's. It is someone's record of their runs, never to
  // be written anew.
  bool Foreign() const { return ForeignHeader && Kept == 0; }
  bool Canonical = false;  // exactly header and kept lines: nothing to rewrite
};
// Reads a journal line by line, handing every run kept to `keep` with the
// offset of its line. Memory does not grow with the journal: one line and a
// bit per run of the shard.
TJournalScan ScanJournal(std::istream& in, const std::string& digest, const TExperiment& experiment,
                         const std::function<void(TRunResult&&, std::uint64_t)>& keep);

// Writes the journal at path anew (atomically) with its header and the lines
// a scan keeps, each in its one form: the file it was, or none.
void RewriteJournal(const std::string& path, const std::string& digest,
                    const TExperiment& experiment);

// The runs of a journal, read back by run number. One scan marks which runs
// it keeps (a bit a run) and notes where the lines stand that come after a
// line of a later run ("late" lines, which a resume or an older journal
// leaves), and where every 256th of the others starts. The others are in
// run order, so reading in run order walks the file once from the nearest
// such mark; a late line is read from its place. Memory is a bit a run and
// 16 bytes a late line: a journal written by this tool, in run order, has
// none.
class TJournalRuns final : public TRunSource {
 public:
  TJournalRuns(const std::string& path, std::string digest, const TExperiment& experiment);
  ~TJournalRuns() override;
  TJournalRuns(const TJournalRuns&) = delete;
  TJournalRuns& operator=(const TJournalRuns&) = delete;

  const TJournalScan& Scan() const { return scan_; }
  bool Has(std::int64_t run) const;
  // A run that Has; throws std::runtime_error when its line no longer reads.
  TRunResult Read(std::int64_t run);
  void Visit(std::int64_t first, std::int64_t last,
             const std::function<void(const TRunResult&)>& visit) override;
  // How many kept lines stand after a line of a later run.
  std::size_t LateLines() const { return late_.size(); }

 private:
  struct TMark {
    std::int64_t Position;  // in the shard
    std::uint64_t Offset;   // of its line in the file
  };
  // The bytes of the file from `at` on up to its next '\n' (without it),
  // as long as that line may be; nothing at the end of the file or past a
  // line too long.
  std::optional<std::string_view> LineAt(std::uint64_t at);
  // Where the line after the one at `at` starts.
  std::uint64_t SkipLine(std::uint64_t at);

  std::string path_;
  std::string digest_;
  TExperiment experiment_;
  TJournalScan scan_;
  std::optional<TPlainFile> file_;
  int fd_ = -1;
  std::vector<bool> kept_;            // by shard position
  std::vector<TMark> late_;           // by position
  std::vector<TMark> marks_;          // every 256th line in run order, by position
  std::int64_t cursorPosition_ = -1;  // the last line in run order read
  std::uint64_t cursor_ = 0;          // where the line after it starts
  std::string buffer_;                // the file from bufferStart_ on
  std::uint64_t bufferStart_ = 0;
};

// Appends run lines to a journal that holds its header, each with one
// write(2) to a file opened with O_APPEND, and hands them to the disk
// (fdatasync) at most once a second and when it is done, so that a power cut
// loses at most the last second of runs. Throws std::runtime_error naming
// the path.
class TJournalWriter {
 public:
  TJournalWriter(const std::string& path, std::string digest);
  ~TJournalWriter();
  TJournalWriter(const TJournalWriter&) = delete;
  TJournalWriter& operator=(const TJournalWriter&) = delete;

  void Append(const TRunResult& result);

 private:
  std::string path_;
  std::string digest_;
  std::optional<TPlainFile> file_;
  int fd_ = -1;
  std::int64_t lastSync_ = 0;  // steady-clock milliseconds
};

}  // namespace rechtecke
