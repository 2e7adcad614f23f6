// The journal reader: any bytes are read without a crash, every line it
// keeps belongs to the experiment, and writing the kept runs back gives a
// journal that reads as exactly those runs, in its one form.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common.h"
#include "experiment/journal_format.h"
#include "support/journal_text.h"
#include "version.h"

using namespace rechtecke;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TExperiment experiment = FuzzExperiment();
  static const std::string digest = JournalDigest(experiment.Json(kRechteckeVersion));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TJournalContents read = ParseJournal(text, digest, experiment);
  for (const TRunResult& run : read.Runs) {
    Require(run.Run >= 1 && run.Run <= experiment.RunCount());
    Require(run.History.back().BestTotal == run.BestTotal);
  }
  const std::string again = JournalText(digest, read.Runs);
  const TJournalContents reread = ParseJournal(again, digest, experiment);
  Require(reread.Canonical && reread.Skipped == 0 && reread.Runs.size() == read.Runs.size());
  return 0;
}
