#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/run.h"

// The journal of an experiment: one line per finished run, appended whole and
// handed to the system as soon as the run ends, in the order runs end:
//   run,generations,best_total,finished,microseconds,g:t;g:t;...
// A run killed half-way leaves at most one incomplete last line, which
// reading drops.

std::string JournalLine(const TRunResult& result);
std::optional<TRunResult> ParseJournalLine(std::string_view line);

struct TJournalContents {
  std::vector<TRunResult> Runs;     // in the order of the file
  std::uint64_t CompleteBytes = 0;  // the length of the lines that parsed
};

// Reads complete, well-formed lines up to the first that is not.
TJournalContents ParseJournal(const std::string& text);

// Appends lines to a journal; cuts the file to `keep` bytes first, dropping
// an incomplete tail. Throws std::runtime_error naming the path.
class TJournalWriter {
 public:
  TJournalWriter(const std::string& path, std::uint64_t keep);
  ~TJournalWriter();
  TJournalWriter(const TJournalWriter&) = delete;
  TJournalWriter& operator=(const TJournalWriter&) = delete;

  void Append(const TRunResult& result);

 private:
  std::string path_;
  int fd_ = -1;
};
