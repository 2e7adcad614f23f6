#pragma once

// Writing an experiment's journal: a run's line appended as the run ends,
// and the whole journal written anew in its one form.

#include <cstdint>
#include <optional>
#include <string>

#include "experiment/experiment.h"
#include "experiment/journal_format.h"
#include "experiment/run.h"
#include "toolkit/files/plain_file.h"

namespace rechtecke {

// Writes the journal at path anew (atomically) with its header and the lines
// a scan keeps, each in its one form: the file it was, or none.
void RewriteJournal(const std::string& path, const std::string& digest,
                    const TExperiment& experiment);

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
