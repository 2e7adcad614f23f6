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
#include <set>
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
  return {"runs.csv",    "summary.csv", "comparison.csv", "targets.csv",
          "history.csv", "experiment.json", "journal.csv"};
}

// A file's text, or nothing when it does not exist. Anything but a regular
// file (a FIFO would block the reader) is refused, and so is a file that
// exists but cannot be read, with the system's reason: it is never taken
// for missing.
std::optional<std::string> ReadText(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) {
    if (fs::is_symlink(fs::symlink_status(path, error))) {
      throw TExperimentRefused("'" + path + "' is a link to nothing");
    }
    if (error && error != std::errc::no_such_file_or_directory) {
      throw TExperimentRefused("cannot read '" + path + "': " + error.message());
    }
    return std::nullopt;
  }
  if (error) throw TExperimentRefused("cannot read '" + path + "': " + error.message());
  if (status.type() != fs::file_type::regular) {
    throw TExperimentRefused("'" + path + "' is not a regular file");
  }
  std::ifstream in(path, std::ios::binary);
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
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw std::runtime_error("cannot write '" + path + "': " + std::strerror(errno));
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      char pid[32] = {};
      const ssize_t n = pread(fd_, pid, sizeof pid - 1, 0);
      close(fd_);
      std::string holder(pid, n > 0 ? static_cast<std::size_t>(n) : 0);
      while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
      throw TExperimentRefused("'" + dir + "' is in use by another rechtecke-experiment (pid " +
                               (holder.empty() ? std::string("unknown") : holder) + ")");
    }
    const std::string pid = std::to_string(getpid()) + '\n';
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
      const int error = errno;
      close(fd_);
      throw std::runtime_error("cannot write '" + path + "': " + std::strerror(error));
    }
  }
  ~TFolderLock() { close(fd_); }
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
  if (const auto existing = ReadText(dir + kJson)) {
    if (*existing != json) {
      // The same arguments from another version: say that the version is
      // the reason.
      std::string theirs, ours;
      try {
        const TExperiment made = ParseExperimentJson(*existing, &theirs);
        static_cast<void>(ParseExperimentJson(json, &ours));
        if (theirs != ours && made.Json(ours) == json) {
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

// What a folder's journal holds for this experiment's shard (its lines are
// unique by run), and whether there is a journal at all.
struct TKept {
  TJournalContents Journal;
  bool Exists = false;
};
TKept KeptRuns(const TExperiment& experiment, const std::string& json, const std::string& dir) {
  TKept kept;
  if (const auto text = ReadText(dir + kJournal)) {
    kept.Exists = true;
    kept.Journal = ParseJournal(*text, JournalDigest(json), experiment);
  }
  return kept;
}

std::map<std::int64_t, TRunResult> ByRun(std::vector<TRunResult>&& runs) {
  std::map<std::int64_t, TRunResult> byRun;
  for (TRunResult& run : runs) byRun.try_emplace(run.Run, std::move(run));
  return byRun;
}

std::vector<TRunResult> InRunOrder(std::map<std::int64_t, TRunResult>&& runs) {
  std::vector<TRunResult> ordered;
  ordered.reserve(runs.size());
  for (auto& [number, run] : runs) ordered.push_back(std::move(run));
  return ordered;
}

// Runs `pending` on `jobs` threads, handing each result to `done` under a lock.
void RunInParallel(const TExperiment& experiment, const std::vector<std::int64_t>& pending,
                   int jobs, const std::function<void(TRunResult&&)>& done,
                   const std::function<void()>& tick) {
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next{0};
  std::size_t finished = 0;
  std::exception_ptr failure;
  {
    std::vector<std::jthread> workers;
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(jobs), pending.size());
    for (std::size_t w = 0; w < count; ++w) {
      workers.emplace_back([&] {
        TRunner runner(experiment);
        for (std::size_t i = next++; i < pending.size(); i = next++) {
          try {
            TRunResult result = runner.Run(pending[i]);
            const std::lock_guard lock(mutex);
            done(std::move(result));
            ++finished;
          } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            next = pending.size();
            finished = pending.size();
          }
          changed.notify_all();
        }
      });
    }
    std::unique_lock lock(mutex);
    while (finished < pending.size()) {
      changed.wait_for(lock, std::chrono::milliseconds(250));
      lock.unlock();
      tick();
      lock.lock();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::vector<TRunResult> RunExperiment(const TExperiment& experiment, const std::string& dir,
                                      int jobs, const std::string& version,
                                      const std::function<void(const TProgress&)>& progress,
                                      const std::vector<std::int32_t>& targets) {
  const std::string json = experiment.Json(version);
  CheckFolder(dir, json);
  fs::create_directories(dir);
  const TFolderLock writer(dir);
  CheckFolder(dir, json);  // again, now that no other writer can change it
  RemoveStaleTemporaries(dir, FolderFiles());
  if (!ReadText(dir + kJson)) WriteFileAtomically(dir + kJson, json);  // else it is this one

  // The good lines of the journal are kept whatever else it holds; when it
  // held anything else, it is written anew without it, and only the runs of
  // the lines skipped are made again.
  TKept kept = KeptRuns(experiment, json, dir);
  const std::string digest = JournalDigest(json);
  if (!kept.Exists || !kept.Journal.Canonical) {
    WriteFileAtomically(dir + kJournal, JournalText(digest, kept.Journal.Runs));
  }
  std::map<std::int64_t, TRunResult> runs = ByRun(std::move(kept.Journal.Runs));
  if (kept.Journal.Skipped > 0) {
    std::cerr << "journal.csv: " << kept.Journal.Skipped
              << (kept.Journal.Skipped == 1 ? " damaged line skipped (line "
                                            : " damaged lines skipped (first: line ")
              << kept.Journal.FirstSkipped
              << (kept.Journal.Skipped == 1 ? "); its run is made again\n"
                                            : "); their runs are made again\n");
  }
  std::vector<std::int64_t> pending;
  for (const std::int64_t run : experiment.ShardRuns()) {
    if (!runs.contains(run)) pending.push_back(run);
  }

  TJournalWriter journal(dir + kJournal, digest);
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t total = static_cast<std::int64_t>(runs.size() + pending.size());
  std::int64_t madeNow = 0;
  std::int64_t done = static_cast<std::int64_t>(runs.size());
  std::mutex mutex;
  const auto report = [&] {
    TProgress p;
    {
      const std::lock_guard lock(mutex);
      p.Done = done;
      p.Total = total;
      if (madeNow > 0) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        p.SecondsLeft =
            elapsed.count() / static_cast<double>(madeNow) * static_cast<double>(total - done);
      }
    }
    progress(p);
  };
  report();
  RunInParallel(
      experiment, pending, jobs,
      [&](TRunResult&& result) {
        journal.Append(result);
        const std::lock_guard lock(mutex);
        runs.emplace(result.Run, std::move(result));
        ++madeNow;
        ++done;
      },
      report);
  report();
  std::vector<TRunResult> ordered = InRunOrder(std::move(runs));
  WriteResultFiles(dir, experiment, ordered, version, targets);
  return ordered;
}

TMerged MergeShards(const std::string& out, const std::vector<std::string>& shardDirs,
                    const std::vector<std::int32_t>& targets) {
  if (shardDirs.empty()) throw TExperimentRefused("no shard folders given");
  std::optional<TExperiment> whole;
  std::string wholeJson;
  std::string version;
  std::map<std::uint32_t, std::string> seen;
  std::map<std::int64_t, TRunResult> runs;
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
    std::map<std::int64_t, TRunResult> own = ByRun(std::move(KeptRuns(shard, *json, dir).Journal.Runs));
    const std::size_t expected = shard.ShardRuns().size();
    if (own.size() != expected) {
      throw TExperimentRefused("shard " + shardLabel + " in '" + dir +
                               "' is incomplete: " + std::to_string(own.size()) + " of " +
                               std::to_string(expected) + " runs");
    }
    runs.merge(own);
  }
  for (std::uint32_t i = 0; i < whole->Shard.Count; ++i) {
    if (!seen.contains(i)) {
      throw TExperimentRefused("shard " + std::to_string(i) + "/" +
                               std::to_string(whole->Shard.Count) + " is missing");
    }
  }
  whole->Shard = TShard{};
  const std::string json = whole->Json(version);
  CheckFolder(out, json);
  fs::create_directories(out);
  const TFolderLock writer(out);
  CheckFolder(out, json);
  RemoveStaleTemporaries(out, FolderFiles());
  TMerged merged{*whole, InRunOrder(std::move(runs))};
  // The merged folder is the whole experiment's: its experiment.json and a
  // journal of every run, so that the experiment's own command on it resumes
  // with nothing left to make.
  WriteFileAtomically(out + kJson, json);
  WriteFileAtomically(out + kJournal, JournalText(JournalDigest(json), merged.Runs));
  WriteResultFiles(out, merged.Experiment, merged.Runs, version, targets);
  return merged;
}

TExperiment ParseExperimentJson(const std::string& json, std::string* version) {
  TExperiment e;
  const auto value = [&json](const std::string& key) {
    const std::string marker = "  \"" + key + "\": ";
    const auto at = json.find(marker);
    if (at == std::string::npos) throw std::invalid_argument("no \"" + key + "\"");
    const auto begin = at + marker.size();
    auto end = json.find('\n', begin);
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
    std::stringstream items(text.substr(1, text.size() - 2));
    for (std::string item; std::getline(items, item, ',');) {
      values.push_back(static_cast<std::int32_t>(std::stol(item)));
    }
    return values;
  };
  std::string v = value("version");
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
