#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

// The journal of an experiment checks itself. Its first line names the
// experiment by a digest of its experiment.json (all but the shard); every
// other line is one finished run, appended whole as the run ends:
//   rechtecke-experiment journal DIGEST
//   run,generations,best_total,finished,microseconds,g:t;g:t;...,CRC
// CRC is the CRC-32C of the digest and the line before ",CRC", as eight
// lower-case hex digits, so that a damaged line, and a line of another
// experiment's journal, fail it. Numbers have one form only: plain decimal,
// no sign, no leading zero.

// CRC-32C (Castagnoli) of bytes, continuing from crc.
std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc = 0);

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
struct TJournalContents {
  std::vector<TRunResult> Runs;    // the lines kept, in the order of the file
  std::int64_t Skipped = 0;        // lines skipped
  std::int64_t FirstSkipped = 0;   // the first of them, counted from 1
  bool Canonical = false;          // exactly header and kept lines: nothing to rewrite
};
TJournalContents ParseJournal(std::string_view text, const std::string& digest,
                              const TExperiment& experiment);

// The whole text of a journal holding these runs.
std::string JournalText(const std::string& digest, const std::vector<TRunResult>& runs);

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
  int fd_ = -1;
  std::int64_t lastSync_ = 0;  // steady-clock milliseconds
};
