#pragma once

// Reading an experiment's journal: a scan that keeps the runs of good lines
// and counts the others, and the runs read back by run number.

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/journal_format.h"
#include "experiment/run.h"
#include "toolkit/files/plain_file.h"

namespace rechtecke {

// What reading a journal keeps and skips. A line is skipped when it is
// damaged (does not parse in the one form, or fails its checksum), foreign
// (another experiment's digest), inconsistent (a run outside the experiment
// or its shard, a best total other than its history's last, a generation
// count beyond the budget, finished with a total above DoneThreshold, or
// unfinished before the budget), a repeat of a run already kept, or cut off
// without its newline. The header is not counted as a line skipped.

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

}  // namespace rechtecke
