/*
 * Converts between journal text and runs in memory, with ScanJournal, JournalHeader and
 * JournalLine handling the format.
 */
#include "support/journal_text.h"

#include <sstream>

namespace rechtecke {

TJournalContents ParseJournal(std::string_view text, const std::string& digest,
                              const TExperiment& experiment) {
  std::istringstream in{std::string(text)};
  TJournalContents contents;
  // ScanJournal finishes first; assigning through the base then sets only the scan's fields and
  // keeps the runs already appended.
  static_cast<TJournalScan&>(contents) = ScanJournal(
      in, digest, experiment,
      [&contents](TRunResult&& run, std::uint64_t) { contents.Runs.push_back(std::move(run)); });
  return contents;
}

std::string JournalText(const std::string& digest, const std::vector<TRunResult>& runs) {
  std::string text = JournalHeader(digest);
  for (const TRunResult& r : runs) text += JournalLine(r, digest);
  return text;
}

}  // namespace rechtecke
