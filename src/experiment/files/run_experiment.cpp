#include "experiment/run_experiment.h"

#include <sys/statvfs.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "experiment/folder_format.h"
#include "experiment/journal_reader.h"
#include "experiment/journal_writer.h"
#include "experiment/results.h"
#include "folder_policy.h"
#include "parallel.h"
#include "toolkit/files/atomic_file.h"
#include "toolkit/files/plain_file.h"

namespace rechtecke {

namespace fs = std::filesystem;

namespace {

// The line that says what was skipped.
std::string SkippedLine(const TJournalScan& scan) {
  // Say what was skipped; whether a run is made again depends on whether
  // another line kept it, which the count of runs to make shows.
  std::string kinds;
  const auto kind = [&kinds](std::int64_t n, const char* one, const char* many) {
    if (n == 0) return;
    kinds += (kinds.empty() ? "" : ", ") + std::to_string(n) + ' ' + (n == 1 ? one : many);
  };
  kind(scan.Damaged, "damaged or foreign", "damaged or foreign");
  kind(scan.Repeated, "repeated", "repeated");
  kind(scan.Headers, "header out of place", "headers out of place");
  return "journal.csv: " + std::to_string(scan.Skipped) +
         (scan.Skipped == 1 ? " line skipped (line " : " lines skipped (first: line ") +
         std::to_string(scan.FirstSkipped) + "): " + kinds;
}

}  // namespace

void CheckOutputSize(const TExperiment& experiment, const std::vector<std::int32_t>& targets,
                     const std::string& dir, std::uint64_t maxBytes) {
  const std::uint64_t bytes = EstimatedOutputBytes(experiment, targets);
  const auto gigabytes = [](std::uint64_t b) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(b) / 1e9);
    return std::string(text);
  };
  const std::string what = "the result files would take about " + gigabytes(bytes) + " (" +
                           std::to_string(experiment.SettingCount()) + " settings, " +
                           std::to_string(experiment.ShardRunCount()) + " runs)";
  if (bytes > maxBytes) {
    throw TExperimentRefused(what + ", more than --max-output-size " + std::to_string(maxBytes) +
                             " bytes allows; raise it, or make the experiment smaller (fewer "
                             "--targets, or shards)");
  }
  // The free space where the folder is, or would be made; a folder that
  // holds the experiment already has its files' room.
  std::error_code exists;
  if (std::filesystem::exists(std::filesystem::path(dir) / kExperimentFile, exists)) return;
  std::filesystem::path at = dir;
  std::error_code error;
  while (!at.empty() && !std::filesystem::exists(at, error)) at = at.parent_path();
  struct statvfs space {};
  if (statvfs(at.empty() ? "." : at.c_str(), &space) == 0) {
    const std::uint64_t free = std::uint64_t{space.f_bavail} * space.f_frsize;
    if (bytes > free) {
      throw TExperimentRefused(what + ", more than the " + gigabytes(free) + " free where '" + dir +
                               "' is; free some space or choose another folder");
    }
  }
}

namespace {

// The runs still to make, a bit a run of the shard, from the journal at
// `path`: the good lines of the journal are kept whatever else it holds;
// when it held anything else, it is written anew without it, and only the
// runs of the lines skipped are made again. `kept` counts the runs kept.
std::vector<bool> RunsToMake(const TExperiment& experiment, const std::string& path,
                             const std::string& digest, const TFolderLock& writer,
                             const TRunSettings& settings, std::int64_t& kept) {
  std::vector<bool> todo(static_cast<std::size_t>(experiment.ShardRunCount()), true);
  kept = 0;
  if (!Readable(path)) {
    writer.Check();
    RewriteJournal(path, digest, experiment);
    return todo;
  }
  TJournalRuns journal(path, digest, experiment);
  // Another experiment's journal is someone's only record of its runs:
  // refused like a foreign folder, and nothing of it discarded.
  if (journal.Scan().Foreign()) {
    throw TExperimentRefused("'" + path + "' is another experiment's journal (digest " +
                             *journal.Scan().ForeignHeader + "; this experiment's is " + digest +
                             "); put it back in its own folder, or choose another folder");
  }
  if (journal.Scan().Skipped > 0 && settings.Notice) settings.Notice(SkippedLine(journal.Scan()));
  writer.Check();
  if (!journal.Scan().Canonical) RewriteJournal(path, digest, experiment);
  kept = journal.Scan().Kept;
  for (std::size_t place = 0; place < todo.size(); ++place) {
    todo[place] = !journal.Has(experiment.ShardRun(static_cast<std::int64_t>(place)));
  }
  return todo;
}

// Makes the runs of `todo`, Jobs at a time, each appended to the journal as
// it ends, telling the progress now and then.
void MakeRuns(const TExperiment& experiment, const std::string& path, const std::string& digest,
              const std::vector<bool>& todo, std::int64_t kept, const TRunSettings& settings) {
  TJournalWriter journal(path, digest);
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t total = experiment.ShardRunCount();
  std::int64_t madeNow = 0;
  std::mutex mutex;
  const auto report = [&] {
    TProgress p;
    {
      const std::lock_guard lock(mutex);
      p.Done = kept + madeNow;
      p.Total = total;
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      p.SecondsLeft = SecondsLeft(madeNow, total - kept - madeNow, elapsed.count());
    }
    if (settings.Progress) settings.Progress(p);
  };
  report();
  RunInParallel(
      experiment, todo, settings.Jobs,
      [&](TRunResult&& result) {
        journal.Append(result);
        const std::lock_guard lock(mutex);
        ++madeNow;
      },
      report);
  report();
}

}  // namespace

void RunExperiment(const TExperiment& experiment, const std::string& dir,
                   const TRunSettings& settings) {
  if (settings.Jobs < 1) throw std::invalid_argument("RunExperiment: jobs must be at least 1");
  const std::string json = experiment.Json(settings.Version);
  CheckFolder(dir, json);
  CheckOutputSize(experiment, settings.Targets, dir, settings.MaxOutputBytes);
  fs::create_directories(dir);
  const TFolderLock writer(dir);
  CheckFolder(dir, json);  // again, now that no other writer can change it
  RemoveStaleTemporaries(dir, FolderFiles());
  if (!ReadText(InFolder(dir, kExperimentFile)))
    WritePlainFileAtomically(InFolder(dir, kExperimentFile), json);  // else it is this one
  const std::string digest = JournalDigest(json);
  const std::string journalPath = InFolder(dir, kJournalFile);
  std::int64_t kept = 0;
  MakeRuns(experiment, journalPath, digest,
           RunsToMake(experiment, journalPath, digest, writer, settings, kept), kept, settings);
  // The results come from the journal alone, read back in run order.
  TJournalRuns runs(journalPath, digest, experiment);
  if (runs.Scan().Kept != experiment.ShardRunCount()) {
    throw std::runtime_error("'" + journalPath + "' changed while the experiment ran");
  }
  writer.Check();
  WriteResultFiles(dir, experiment, runs, settings.Version, settings.Targets);
}

}  // namespace rechtecke
