#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/journal_reader.h"
#include "experiment/run.h"

namespace rechtecke {

// ScanJournal over a text, keeping the runs in the order of the text.
struct TJournalContents : TJournalScan {
  std::vector<TRunResult> Runs;
};
TJournalContents ParseJournal(std::string_view text, const std::string& digest,
                              const TExperiment& experiment);

// The whole text of a journal holding these runs.
std::string JournalText(const std::string& digest, const std::vector<TRunResult>& runs);

}  // namespace rechtecke
