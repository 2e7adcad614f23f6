#include "experiment/merge.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "experiment/experiment_format.h"
#include "experiment/folder_format.h"
#include "experiment/journal_format.h"
#include "experiment/journal_reader.h"
#include "experiment/results.h"
#include "experiment/run_experiment.h"
#include "folder_policy.h"
#include "toolkit/files/atomic_file.h"
#include "toolkit/files/plain_file.h"
#include "toolkit/integers.h"

namespace rechtecke {

namespace fs = std::filesystem;

namespace {

// The first field in which two experiments differ, as a reader would name
// it: "different numbers: [20] in 'part0', [24] in 'part3'".
std::string Difference(const TExperiment& a, const std::string& aDir, const TExperiment& b,
                       const std::string& bDir) {
  const auto list = [](const std::vector<std::int32_t>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
      text += (i > 0 ? ", " : "") + std::to_string(values[i]);
    }
    return text + "]";
  };
  const auto optional = [](const std::optional<std::int32_t>& value) {
    return value ? std::to_string(*value) : std::string("none (the first of its list)");
  };
  const auto algorithms = [](const TExperiment& e) {
    std::string text;
    for (std::size_t i = 0; i < e.Algorithms.size(); ++i)
      text += (text.empty() ? "" : ",") + e.AlgorithmText(i);
    return text;
  };
  const auto compare = [](TCompare c) {
    return std::string(c == TCompare::kAll ? "all" : "reference");
  };
  const auto holm = [](THolm h) {
    return std::string(h == THolm::kExperiment ? "experiment" : "problem");
  };
  const std::pair<const char*, std::pair<std::string, std::string>> fields[] = {
      {experiment_json::kNumbers, {list(a.Numbers), list(b.Numbers)}},
      {experiment_json::kSize, {list(a.Sizes), list(b.Sizes)}},
      {experiment_json::kVariation, {list(a.Variations), list(b.Variations)}},
      {experiment_json::kMutate, {list(a.Mutates), list(b.Mutates)}},
      {experiment_json::kWidth, {std::to_string(a.Width), std::to_string(b.Width)}},
      {experiment_json::kHeight, {std::to_string(a.Height), std::to_string(b.Height)}},
      {experiment_json::kRepeat, {std::to_string(a.Repeat), std::to_string(b.Repeat)}},
      {experiment_json::kSeed, {std::to_string(a.Seed), std::to_string(b.Seed)}},
      {experiment_json::kAlgorithms, {algorithms(a), algorithms(b)}},
      {experiment_json::kMaxGenerations,
       {std::to_string(a.MaxGenerations), std::to_string(b.MaxGenerations)}},
      {experiment_json::kMaxEvaluations,
       {std::to_string(a.MaxEvaluations.value_or(0)),
        std::to_string(b.MaxEvaluations.value_or(0))}},
      {experiment_json::kTarget, {std::to_string(a.Target), std::to_string(b.Target)}},
      {"shard count", {std::to_string(a.Shard.Count), std::to_string(b.Shard.Count)}},
      {"reference variation", {optional(a.ReferenceVariation), optional(b.ReferenceVariation)}},
      {"reference mutate", {optional(a.ReferenceMutate), optional(b.ReferenceMutate)}},
      {"reference algorithm",
       {a.AlgorithmText(a.ReferenceAlgorithm.value_or(0)),
        b.AlgorithmText(b.ReferenceAlgorithm.value_or(0))}},
      {experiment_json::kCompare, {compare(a.Compare), compare(b.Compare)}},
      {experiment_json::kHolm, {holm(a.Holm), holm(b.Holm)}},
  };
  for (const auto& [field, values] : fields) {
    if (values.first != values.second) {
      return std::string("different ") + field + ": " + values.first + " in '" + aDir + "', " +
             values.second + " in '" + bDir + "'";
    }
  }
  return "a different experiment in '" + bDir + "' than in '" + aDir + "'";
}

// A file of journal lines in run order, with no name: it is gone when
// closed, or when the merge is killed.
class TScratch {
 public:
  explicit TScratch(const std::string& folder) {
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      // A file system without unnamed files: a temporary of the journal's
      // by the folder's rule (NAME.tmp-PID-N), which a later run removes
      // should this one die before the unlink.
      static int made = 0;
      const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        do {
          const std::string name = std::string(kJournalFile) + ".tmp-" + std::to_string(getpid()) +
                                   "-" + std::to_string(made++);
          fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
          if (fd >= 0) unlinkat(dir, name.c_str(), 0);
        } while (fd < 0 && errno == EEXIST);
        close(dir);
      }
    }
    if (fd < 0) {
      throw std::runtime_error("cannot make a temporary file in '" + folder +
                               "': " + std::strerror(errno));
    }
    file_ = fdopen(fd, "w+");
    if (file_ == nullptr) {
      close(fd);
      throw std::runtime_error("cannot make a temporary file in '" + folder +
                               "': " + std::strerror(errno));
    }
  }
  TScratch(TScratch&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  TScratch& operator=(TScratch&& other) noexcept {
    if (this != &other) {
      if (file_ != nullptr) std::fclose(file_);
      file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  ~TScratch() {
    if (file_ != nullptr) std::fclose(file_);
  }
  std::FILE* File() const { return file_; }

 private:
  std::FILE* file_ = nullptr;
};

// The lines of scratch files, merged by run number into `out`.
bool MergeLines(std::vector<TScratch>& inputs, std::FILE* out, const std::string& folder) {
  struct TInput {
    std::FILE* File;
    std::string Line;
    std::int64_t Run = 0;
  };
  const auto next = [&folder](TInput& input) {
    input.Line.clear();
    for (int c = std::getc(input.File); c != EOF; c = std::getc(input.File)) {
      input.Line.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    if (std::ferror(input.File) != 0) {
      throw std::runtime_error("cannot read a temporary file in '" + folder + "'");
    }
    if (input.Line.empty()) return false;
    const std::optional<std::int64_t> run =
        ParseInteger<std::int64_t>(std::string_view(input.Line).substr(0, input.Line.find(',')));
    if (!run) throw std::logic_error("a temporary journal line without its run");
    input.Run = *run;
    return true;
  };
  std::vector<TInput> open;
  for (TScratch& scratch : inputs) {
    if (std::fflush(scratch.File()) != 0 || std::fseek(scratch.File(), 0, SEEK_SET) != 0) {
      throw std::runtime_error("cannot write a temporary file in '" + folder +
                               "': " + std::strerror(errno));
    }
    open.push_back({scratch.File(), {}, 0});
  }
  const auto later = [&open](std::size_t a, std::size_t b) { return open[a].Run > open[b].Run; };
  std::vector<std::size_t> heap;
  for (std::size_t i = 0; i < open.size(); ++i) {
    if (next(open[i])) heap.push_back(i);
  }
  std::make_heap(heap.begin(), heap.end(), later);
  bool written = true;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    TInput& input = open[heap.back()];
    written =
        written && std::fwrite(input.Line.data(), 1, input.Line.size(), out) == input.Line.size();
    if (next(input)) {
      std::push_heap(heap.begin(), heap.end(), later);
    } else {
      heap.pop_back();
    }
  }
  return written;
}

// How many files a merge reads at once: enough below the limit of open
// files that the journals, the scratch files of every level and the
// results fit.
std::size_t FanIn() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 64;
  return std::clamp<std::size_t>((static_cast<std::size_t>(limit.rlim_cur) - 24) / 8, 2, 64);
}

// The shards' folders, by shard index, and the whole experiment they make.
using TShardFolders = std::map<std::uint32_t, std::string>;

// One shard's experiment.json, read and checked against the program's
// version; its text goes to `json`.
TExperiment ReadShard(const std::string& dir, const std::string& version, std::string& json) {
  const auto text = ReadText(InFolder(dir, kExperimentFile));
  if (!text) throw TExperimentRefused("'" + dir + "' holds no experiment.json");
  json = *text;
  std::string theirs;
  try {
    TExperiment shard = ParseExperimentJson(json, &theirs);
    RequireVersion(theirs, version);
    return shard;
  } catch (const std::invalid_argument& e) {
    throw TExperimentRefused("'" + dir + "/experiment.json': " + e.what());
  }
}

// A shard's journal holds exactly the shard's runs, and is its own.
void RequireComplete(const std::string& dir, const TExperiment& shard, const std::string& json) {
  const std::string label =
      std::to_string(shard.Shard.Index) + "/" + std::to_string(shard.Shard.Count);
  std::int64_t own = 0;
  if (Readable(InFolder(dir, kJournalFile))) {
    const TJournalRuns journal(InFolder(dir, kJournalFile), JournalDigest(json), shard);
    if (const auto& header = journal.Scan().ForeignHeader) {
      throw TExperimentRefused("'" + dir + "/journal.csv' is from another experiment (digest " +
                               *header + ", its experiment.json gives " + JournalDigest(json) +
                               ")");
    }
    own = journal.Scan().Kept;
  }
  const std::int64_t expected = shard.ShardRunCount();
  if (own != expected) {
    throw TExperimentRefused("shard " + label + " in '" + dir + "' is incomplete: " +
                             std::to_string(own) + " of " + std::to_string(expected) + " runs");
  }
}

// Every shard folder of one experiment, each shard once and complete, and
// none missing. The shards are read one at a time: one journal open, one
// shard's runs counted, however many shards there are. Returns the whole
// experiment, its shard still that of the shards' count.
TExperiment CheckShards(const std::vector<std::string>& shardDirs, const std::string& version,
                        TShardFolders& folders) {
  if (shardDirs.empty()) throw TExperimentRefused("no shard folders given");
  std::optional<TExperiment> whole;
  std::string wholeJson;
  for (const std::string& dir : shardDirs) {
    std::string json;
    const TExperiment shard = ReadShard(dir, version, json);
    if (!whole) {
      whole = shard;
      wholeJson = JsonWithoutShard(json);
    } else if (JsonWithoutShard(json) != wholeJson || shard.Shard.Count != whole->Shard.Count) {
      throw TExperimentRefused(Difference(*whole, shardDirs.front(), shard, dir));
    }
    if (const auto [at, fresh] = folders.try_emplace(shard.Shard.Index, dir); !fresh) {
      throw TExperimentRefused("shard " + std::to_string(shard.Shard.Index) + "/" +
                               std::to_string(shard.Shard.Count) + " given twice: '" + at->second +
                               "' and '" + dir + "'");
    }
    RequireComplete(dir, shard, json);
  }
  for (std::uint32_t i = 0; i < whole->Shard.Count; ++i) {
    if (!folders.contains(i)) {
      throw TExperimentRefused("shard " + std::to_string(i) + "/" +
                               std::to_string(whole->Shard.Count) + " is missing");
    }
  }
  return *whole;
}

// The journal lines of the shards first..last of `whole` (cut into `count`
// shards), in run order, to `file`; false when a write failed.
bool WriteShardGroup(const TExperiment& whole, std::uint32_t count,
                     TShardFolders::const_iterator first, TShardFolders::const_iterator last,
                     const std::string& digest, std::FILE* file) {
  std::vector<TExperiment> parts;
  std::vector<std::unique_ptr<TJournalRuns>> journals;
  std::int64_t positions = 0;
  for (auto at = first; at != last; ++at) {
    TExperiment part = whole;
    part.Shard = TShard{at->first, count};
    if (part.ShardRunCount() == 0) continue;  // an empty shard need not keep a journal
    positions = std::max(positions, part.ShardRunCount());
    journals.push_back(
        std::make_unique<TJournalRuns>(InFolder(at->second, kJournalFile), digest, part));
    parts.push_back(part);
  }
  bool written = true;
  for (std::int64_t position = 0; position < positions; ++position) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (position >= parts[i].ShardRunCount()) continue;
      const std::string line = JournalLine(journals[i]->Read(parts[i].ShardRun(position)), digest);
      written = written && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
  }
  return written;
}

// The merged folder's journal: every run of the shards in run order. The
// shards' runs interleave (run r is in shard (r - 1) mod count), and the
// journal is written reading at most FanIn() files at once: the shards a
// group at a time into scratch files in run order, and whenever a level
// holds FanIn() of them, those merged into one of the next level. The last
// group, or the scratch files left, write the journal.
void WriteMergedJournal(const std::string& out, const TExperiment& whole, std::uint32_t count,
                        const TShardFolders& folders, const std::string& digest) {
  const std::size_t fanIn = FanIn();
  const auto scratchFailed = [&out] {
    return std::runtime_error("cannot write a temporary file in '" + out +
                              "': " + std::strerror(errno));
  };
  std::vector<std::vector<TScratch>> levels;
  const auto keep = [&](TScratch file) {
    for (std::size_t level = 0;; ++level) {
      if (levels.size() <= level) levels.emplace_back();
      levels[level].push_back(std::move(file));
      if (levels[level].size() < fanIn) return;
      TScratch merged(out);
      if (!MergeLines(levels[level], merged.File(), out)) throw scratchFailed();
      levels[level].clear();
      file = std::move(merged);
    }
  };
  WritePlainFileAtomically(InFolder(out, kJournalFile), [&](std::FILE* file) {
    const std::string header = JournalHeader(digest);
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    if (folders.size() <= fanIn) {
      return written && WriteShardGroup(whole, count, folders.begin(), folders.end(), digest, file);
    }
    for (auto first = folders.begin(); first != folders.end();) {
      auto last = first;
      for (std::size_t n = 0; n < fanIn && last != folders.end(); ++n) ++last;
      TScratch scratch(out);
      if (!WriteShardGroup(whole, count, first, last, digest, scratch.File())) {
        throw scratchFailed();
      }
      keep(std::move(scratch));
      first = last;
    }
    std::vector<TScratch> left;
    for (auto& level : levels) {
      for (TScratch& scratch : level) left.push_back(std::move(scratch));
    }
    levels.clear();
    return written && MergeLines(left, file, out);
  });
}

}  // namespace

TExperiment MergeShards(const std::string& out, const std::vector<std::string>& shardDirs,
                        const std::string& version, const std::vector<std::int32_t>& targets,
                        std::uint64_t maxOutputBytes) {
  TShardFolders folders;
  TExperiment whole = CheckShards(shardDirs, version, folders);
  const std::uint32_t count = whole.Shard.Count;
  whole.Shard = TShard{};
  const std::string json = whole.Json(version);
  CheckFolder(out, json);
  CheckOutputSize(whole, targets, out, maxOutputBytes);
  fs::create_directories(out);
  const TFolderLock writer(out);
  CheckFolder(out, json);
  RemoveStaleTemporaries(out, FolderFiles());
  // The merged folder is the whole experiment's: its experiment.json and a
  // journal of every run, shard after shard, so that the experiment's own
  // command on it resumes with nothing left to make. The results are read
  // from that journal in run order.
  const std::string digest = JournalDigest(json);
  WritePlainFileAtomically(InFolder(out, kExperimentFile), json);
  writer.Check();
  WriteMergedJournal(out, whole, count, folders, digest);
  TJournalRuns runs(InFolder(out, kJournalFile), digest, whole);
  writer.Check();
  WriteResultFiles(out, whole, runs, version, targets);
  return whole;
}

}  // namespace rechtecke
