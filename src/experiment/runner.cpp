/*
 * Carries out an experiment in a folder so that it can be stopped and resumed, and merges the
 * folders of shards. RunExperiment checks and locks the folder, takes the finished runs from the
 * journal, makes the others on several threads and appends each to the journal as it comes in.
 * MergeShards builds one journal from those of the shards. Both then compute the result files from
 * the journal on disk. ParseExperimentJson reads back the experiment.json by which a folder is
 * recognized.
 */
#include "experiment/runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <memory>
#include <sstream>
#include <thread>

#include "experiment/journal.h"
#include "experiment/results.h"
#include "experiment/run.h"
#include "toolkit/files/atomic_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kJson = "/experiment.json";
constexpr const char* kJournal = "/journal.csv";
// The files this tool writes into an experiment's folder.
std::vector<std::string> FolderFiles() {
  // Both entry points pass this list to RemoveStaleTemporaries, so a new kind of result file
  // belongs here too.
  return {"runs.csv",    "summary.csv", "comparison.csv", "targets.csv",
          "history.csv", "experiment.json", "journal.csv"};
}

// Whether a file is there to be read: false when it does not exist.
// Anything but a regular file (a FIFO would block the reader) is refused,
// and so is a file that exists but cannot be read, with the system's
// reason: it is never taken for missing.
bool Readable(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) {
    // fs::status follows links and so reports a dangling one as not found, while symlink_status
    // looks at the link itself. Without this check such a link would pass for a missing file.
    if (fs::is_symlink(fs::symlink_status(path, error))) {
      throw TExperimentRefused("'" + path + "' is a link to nothing");
    }
    // A library may report a plain missing file as an error too, so that one code is let through
    // and others are refused.
    if (error && error != std::errc::no_such_file_or_directory) {
      throw TExperimentRefused("cannot read '" + path + "': " + error.message());
    }
    return false;
  }
  if (error) throw TExperimentRefused("cannot read '" + path + "': " + error.message());
  if (status.type() != fs::file_type::regular) {
    throw TExperimentRefused("'" + path + "' is not a regular file");
  }
  // Opening the file is the test for read permission, which its status does not tell.
  if (std::ifstream(path, std::ios::binary).fail()) {
    throw TExperimentRefused("cannot read '" + path + "': " + std::strerror(errno));
  }
  return true;
}

// A file's text, or nothing when it does not exist (as Readable).
std::optional<std::string> ReadText(const std::string& path) {
  if (!Readable(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  // The file may have changed since Readable opened it, so this second opening is checked as well.
  if (!in) throw TExperimentRefused("cannot read '" + path + "': " + std::strerror(errno));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One writer per folder: an exclusive flock(2) on DIR/.lock for as long as
// this object lives, with the holder's process id in the file.
class TFolderLock {
 public:
  explicit TFolderLock(const std::string& dir) {
    const std::string path = dir + "/.lock";
    // Opened without O_TRUNC, since emptying the file before the lock is held would wipe out the
    // holder's process id. O_CLOEXEC keeps a program started from here from inheriting the
    // descriptor, and with it the lock.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw std::runtime_error("cannot write '" + path + "': " + std::strerror(errno));
    // LOCK_NB makes a taken lock fail at once instead of waiting for the holder to finish.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      char pid[32] = {};
      const ssize_t n = pread(fd_, pid, sizeof pid - 1, 0);
      close(fd_);
      // The holder may not have written its id yet, or the read may fail; both leave this empty
      // and are reported as unknown.
      std::string holder(pid, n > 0 ? static_cast<std::size_t>(n) : 0);
      while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
      throw TExperimentRefused("'" + dir + "' is in use by another rechtecke-experiment (pid " +
                               (holder.empty() ? std::string("unknown") : holder) + ")");
    }
    const std::string pid = std::to_string(getpid()) + '\n';
    // Emptied first because a shorter id would leave the tail of a longer one behind: 99 written
    // over 12345 would read as 99 followed by a line with 45.
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
      // Saved because close may change errno. The descriptor is closed by hand here, as no
      // destructor runs for an object whose constructor throws.
      const int error = errno;
      close(fd_);
      throw std::runtime_error("cannot write '" + path + "': " + std::strerror(error));
    }
  }
  // Closing the descriptor releases the lock, and the system does the same when the process dies.
  // The .lock file itself stays in the folder.
  ~TFolderLock() { close(fd_); }
  // A copy would close the same descriptor a second time.
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

 private:
  int fd_ = -1;
};

// The folder is ours to write the experiment into: missing, or holding this
// very experiment (or nothing of an experiment).
void CheckFolder(const std::string& dir, const std::string& json) {
  std::error_code error;
  if (fs::exists(dir, error) && !fs::is_directory(dir, error)) {
    throw TExperimentRefused("'" + dir + "' exists and is not a folder");
  }
  // An experiment.json with exactly the wanted text is accepted without a word; the rest of this
  // branch only chooses the message for the refusal.
  if (const auto existing = ReadText(dir + kJson)) {
    if (*existing != json) {
      // The same arguments from another version: say that the version is
      // the reason.
      std::string theirs, ours;
      try {
        const TExperiment made = ParseExperimentJson(*existing, &theirs);
        static_cast<void>(ParseExperimentJson(json, &ours));
        // Writing the folder's experiment with our version gives the wanted text, so the version
        // is all that differs.
        if (theirs != ours && made.Json(ours) == json) {
          // Leaves through the catch below only because that one takes std::invalid_argument; a
          // TExperimentRefused derived from it would be swallowed and the general message shown.
          throw TExperimentRefused("'" + dir + "' was made by rechtecke-experiment " + theirs +
                                   "; this is " + ours +
                                   "; results may differ: use a new folder or the same version");
        }
      } catch (const std::invalid_argument&) {
        // Not an experiment.json that this version reads: a different one.
      }
      throw TExperimentRefused("'" + dir +
                               "' holds a different experiment (its experiment.json differs); "
                               "choose another folder");
    }
  } else if (fs::exists(fs::symlink_status(dir + kJournal, error))) {
    throw TExperimentRefused("'" + dir + "' holds a journal but no experiment.json");
  }
}

void ReportSkipped(const TJournalScan& scan) {
  if (scan.Skipped == 0) return;
  std::cerr << "journal.csv: " << scan.Skipped
            << (scan.Skipped == 1 ? " damaged line skipped (line "
                                  : " damaged lines skipped (first: line ")
            << scan.FirstSkipped
            << (scan.Skipped == 1 ? "); its run is made again\n" : "); their runs are made again\n");
}

// Runs `pending` on `jobs` threads, handing each result to `done` under a lock.
void RunInParallel(const TExperiment& experiment, const std::vector<std::int64_t>& pending,
                   int jobs, const std::function<void(TRunResult&&)>& done,
                   const std::function<void()>& tick) {
  // Guards finished and failure, and is held while done is called, so that results are handed over
  // one at a time.
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next{0};
  std::size_t finished = 0;
  std::exception_ptr failure;
  {
    std::vector<std::jthread> workers;
    // With nothing pending no thread is started, and the waiting loop below ends before its first
    // tick.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(jobs), pending.size());
    for (std::size_t w = 0; w < count; ++w) {
      workers.emplace_back([&] {
        // Each thread needs a runner of its own, because a run changes the state of the runner's
        // search.
        TRunner runner(experiment);
        // The atomic counter gives each index to one worker only, and a worker that finishes early
        // simply takes the next.
        for (std::size_t i = next++; i < pending.size(); i = next++) {
          try {
            TRunResult result = runner.Run(pending[i]);
            const std::lock_guard lock(mutex);
            done(std::move(result));
            ++finished;
          } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            // Makes the other workers stop after their current run; the next line lets the calling
            // thread leave its loop.
            next = pending.size();
            finished = pending.size();
          }
          changed.notify_all();
        }
      });
    }
    std::unique_lock lock(mutex);
    while (finished < pending.size()) {
      // No condition is passed, as the loop tests it again after any wake-up. The time limit keeps
      // tick going while long runs deliver nothing.
      changed.wait_for(lock, std::chrono::milliseconds(250));
      // Released during tick so that a slow one does not keep the workers from handing in results.
      lock.unlock();
      tick();
      lock.lock();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

// Starts an experiment or resumes it: runs found in the journal are not made again. With every run
// already there, it still writes the result files anew.
void RunExperiment(const TExperiment& experiment, const std::string& dir, int jobs,
                   const std::string& version,
                   const std::function<void(const TProgress&)>& progress,
                   const std::vector<std::int32_t>& targets) {
  if (jobs < 1) throw std::invalid_argument("RunExperiment: jobs must be at least 1");
  const std::string json = experiment.Json(version);
  CheckFolder(dir, json);
  fs::create_directories(dir);
  // The lock file lies inside the folder, so the folder has to exist first. The lock is held until
  // the result files are written.
  const TFolderLock writer(dir);
  CheckFolder(dir, json);  // again, now that no other writer can change it
  RemoveStaleTemporaries(dir, FolderFiles());
  if (!ReadText(dir + kJson)) WriteFileAtomically(dir + kJson, json);  // else it is this one

  // The good lines of the journal are kept whatever else it holds; when it
  // held anything else, it is written anew without it, and only the runs of
  // the lines skipped are made again. Only the runs' places are held, never
  // their histories.
  const std::string digest = JournalDigest(json);
  const std::string journalPath = dir + kJournal;
  std::vector<std::int64_t> pending;
  std::int64_t kept = 0;
  if (Readable(journalPath)) {
    TJournalRuns journal(journalPath, digest, experiment);
    ReportSkipped(journal.Scan());
    if (!journal.Scan().Canonical) RewriteJournal(journalPath, digest, experiment);
    kept = journal.Scan().Kept;
    pending.reserve(static_cast<std::size_t>(experiment.ShardRunCount() - kept));
    // A shard owns every Count-th run from 1 + Index on. Shard 1 of 3 with 10 runs in all has the
    // runs 2, 5 and 8.
    for (std::int64_t run = 1 + experiment.Shard.Index; run <= experiment.RunCount();
         run += experiment.Shard.Count) {
      if (!journal.Has(run)) pending.push_back(run);
    }
  } else {
    // Without a journal one is started here, and all runs of the shard are still to be made.
    RewriteJournal(journalPath, digest, experiment);
    pending = experiment.ShardRuns();
  }

  {
    // Lives in a block of its own, so that the writer is gone before the journal is read back
    // below.
    TJournalWriter journal(journalPath, digest);
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t total = kept + static_cast<std::int64_t>(pending.size());
    std::int64_t madeNow = 0;
    // Needed besides the lock inside RunInParallel, which is not held during tick: report reads
    // madeNow on the calling thread while workers raise it.
    std::mutex mutex;
    const auto report = [&] {
      TProgress p;
      {
        const std::lock_guard lock(mutex);
        p.Done = kept + madeNow;
        p.Total = total;
        if (madeNow > 0) {
          const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
          // Only runs made now are used for the pace, since the kept ones took no time. With 20
          // kept of 50 and 10 made in 30 seconds, the 20 left at 3 seconds each give 60.
          p.SecondsLeft = elapsed.count() / static_cast<double>(madeNow) *
                          static_cast<double>(total - kept - madeNow);
        }
      }
      // Called after the lock is released, so that a slow display does not hold up the workers.
      progress(p);
    };
    report();
    RunInParallel(
        experiment, pending, jobs,
        [&](TRunResult&& result) {
          // Appended before it is counted, so the progress shown does not run ahead of the
          // journal. If this throws, RunInParallel stops and passes the failure on.
          journal.Append(result);
          const std::lock_guard lock(mutex);
          ++madeNow;
        },
        report);
    // The loop may end before a tick has seen the last run, so the final state is reported once
    // more.
    report();
  }
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<std::int64_t>().swap(pending);

  // The results come from the journal alone, read back in run order.
  TJournalRuns runs(journalPath, digest, experiment);
  // Every run of the shard should now be in the journal; a different number means that results
  // would be computed from an incomplete set.
  if (runs.Scan().Kept != experiment.ShardRunCount()) {
    throw std::runtime_error("'" + journalPath + "' changed while the experiment ran");
  }
  WriteResultFiles(dir, experiment, runs, version, targets);
}

// Checks all shards before anything is written to the output folder, then returns the whole
// experiment with the shard setting reset.
TExperiment MergeShards(const std::string& out, const std::vector<std::string>& shardDirs,
                        const std::vector<std::int32_t>& targets) {
  if (shardDirs.empty()) throw TExperimentRefused("no shard folders given");
  std::optional<TExperiment> whole;
  std::string wholeJson;
  // Set anew by each parse below; the value left by the last one goes into the merged
  // experiment.json.
  std::string version;
  std::map<std::uint32_t, std::string> seen;
  // Each shard's journal, by shard index; every run is read from its own.
  std::map<std::uint32_t, std::unique_ptr<TJournalRuns>> shards;
  for (const std::string& dir : shardDirs) {
    const auto json = ReadText(dir + kJson);
    if (!json) throw TExperimentRefused("'" + dir + "' holds no experiment.json");
    TExperiment shard;
    try {
      shard = ParseExperimentJson(*json, &version);
    } catch (const std::invalid_argument& e) {
      throw TExperimentRefused("'" + dir + "/experiment.json': " + e.what());
    }
    const std::string shardLabel =
        std::to_string(shard.Shard.Index) + "/" + std::to_string(shard.Shard.Count);
    if (!whole) {
      whole = shard;
      wholeJson = JsonWithoutShard(*json);
    } else if (JsonWithoutShard(*json) != wholeJson || shard.Shard.Count != whole->Shard.Count) {
      throw TExperimentRefused("'" + dir + "' holds a different experiment than '" +
                               shardDirs.front() + "'");
    }
    if (const auto [at, fresh] = seen.try_emplace(shard.Shard.Index, dir); !fresh) {
      throw TExperimentRefused("shard " + shardLabel + " given twice: '" + at->second + "' and '" +
                               dir + "'");
    }
    std::int64_t own = 0;
    // Without a journal the count stays 0, which is accepted only from a shard that has no runs.
    if (Readable(dir + kJournal)) {
      auto journal = std::make_unique<TJournalRuns>(dir + kJournal, JournalDigest(*json), shard);
      own = journal->Scan().Kept;
      // Kept open for the merge, so each journal is scanned once and its runs can be read by
      // number later.
      shards.emplace(shard.Shard.Index, std::move(journal));
    }
    const std::int64_t expected = shard.ShardRunCount();
    if (own != expected) {
      throw TExperimentRefused("shard " + shardLabel + " in '" + dir + "' is incomplete: " +
                               std::to_string(own) + " of " + std::to_string(expected) + " runs");
    }
  }
  // Duplicates were refused above, so this leaves exactly one folder for each index from 0 to
  // Count - 1.
  for (std::uint32_t i = 0; i < whole->Shard.Count; ++i) {
    if (!seen.contains(i)) {
      throw TExperimentRefused("shard " + std::to_string(i) + "/" +
                               std::to_string(whole->Shard.Count) + " is missing");
    }
  }
  const std::uint32_t count = whole->Shard.Count;
  whole->Shard = TShard{};
  const std::string json = whole->Json(version);
  CheckFolder(out, json);
  fs::create_directories(out);
  const TFolderLock writer(out);
  CheckFolder(out, json);
  RemoveStaleTemporaries(out, FolderFiles());
  // The merged folder is the whole experiment's: its experiment.json and a
  // journal of every run in run order, so that the experiment's own command
  // on it resumes with nothing left to make. The results are read from that
  // journal.
  const std::string digest = JournalDigest(json);
  // Goes before the journal because CheckFolder refuses a journal without an experiment.json; a
  // merge stopped between the two can thus be repeated.
  WriteFileAtomically(out + kJson, json);
  WriteFileAtomically(out + kJournal, [&](std::FILE* file) {
    const std::string header = JournalHeader(digest);
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    for (std::int64_t run = 1; written && run <= whole->RunCount(); ++run) {
      // Runs are numbered from 1 and dealt out in turn: of 3 shards, run 5 belongs to shard (5 -
      // 1) % 3 = 1. The entry exists, since a shard that owns runs passed the check for
      // completeness only with its journal.
      TJournalRuns& shard = *shards.at(static_cast<std::uint32_t>((run - 1) % count));
      const std::string line = JournalLine(shard.Read(run), digest);
      written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    return written;
  });
  shards.clear();
  TJournalRuns runs(out + kJournal, digest, *whole);
  WriteResultFiles(out, *whole, runs, version, targets);
  return *whole;
}

// Not a general JSON reader: it picks the values out by their line, writes the experiment again
// and demands the very same text. Throws std::invalid_argument for anything else. The version must
// not be null, and may already be set when a later check fails.
TExperiment ParseExperimentJson(const std::string& json, std::string* version) {
  TExperiment e;
  const auto value = [&json](const std::string& key) {
    // The indentation and the quotes are part of the search, so a key is not found inside a longer
    // one. The line for width 800 yields 800, without its comma.
    const std::string marker = "  \"" + key + "\": ";
    const auto at = json.find(marker);
    if (at == std::string::npos) throw std::invalid_argument("no \"" + key + "\"");
    const auto begin = at + marker.size();
    auto end = json.find('\n', begin);
    // If no line break follows, end is npos and the length is merely too large, which substr cuts
    // at the end of the text.
    std::string text = json.substr(begin, end - begin);
    if (!text.empty() && text.back() == ',') text.pop_back();
    return text;
  };
  const auto integer = [&](const std::string& key) { return std::stoll(value(key)); };
  const auto list = [&](const std::string& key) {
    std::string text = value(key);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
      throw std::invalid_argument("\"" + key + "\" is not a list");
    }
    std::vector<std::int32_t> values;
    // Splits at the commas. In [20, 24] the second item starts with a space, which stol skips; an
    // empty list gives no values.
    std::stringstream items(text.substr(1, text.size() - 2));
    for (std::string item; std::getline(items, item, ',');) {
      values.push_back(static_cast<std::int32_t>(std::stol(item)));
    }
    return values;
  };
  // Read outside the try below, so that a missing version keeps its own message.
  std::string v = value("version");
  // Room for the two quotes is needed, as they are cut off next and a shorter text would make the
  // length wrap around.
  if (v.size() < 2) throw std::invalid_argument("no version");
  *version = v.substr(1, v.size() - 2);
  try {
    e.Numbers = list("numbers");
    e.Sizes = list("size");
    e.Variations = list("variation");
    e.Mutates = list("mutate");
    e.Width = static_cast<std::int32_t>(integer("width"));
    e.Height = static_cast<std::int32_t>(integer("height"));
    e.Repeat = static_cast<std::int32_t>(integer("repeat"));
    // A number too large for its field is changed by the cast, as 4294967297 becomes 1 here. The
    // comparison of the texts at the end then refuses it.
    e.Seed = static_cast<std::uint32_t>(integer("seed"));
    e.MaxGenerations = static_cast<std::int32_t>(integer("max_generations"));
  } catch (const std::logic_error&) {
    throw std::invalid_argument("not an experiment of this program");
  }
  e.Shard = ShardOfJson(json);
  // Only the program's own canonical text is accepted.
  if (e.Json(*version) != json) throw std::invalid_argument("not an experiment of this program");
  return e;
}
