/*
 * Joins the folders of an experiment's shards into one folder for the whole experiment. A first
 * pass reads each shard's experiment.json and journal and refuses the merge on a mismatch, a
 * duplicate, or a shard that is incomplete or absent; until it has ended, nothing is written. Then
 * the output folder is checked, created and locked, and a second pass copies the runs of the shard
 * journals into one journal. The result files are computed from that merged journal, so it has to
 * be in place first.
 */
#include "experiment/merge.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "experiment/folder_format.h"
#include "experiment/journal.h"
#include "experiment/results.h"
#include "experiment/run_experiment.h"
#include "folder_policy.h"
#include "toolkit/files/atomic_file.h"
#include "toolkit/files/plain_file.h"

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
  const auto compare = [](TCompare c) {
    return std::string(c == TCompare::kAll ? "all" : "reference");
  };
  // The values are compared as the texts that would be printed, and the order of this table
  // decides which field is named when several differ.
  const std::pair<const char*, std::pair<std::string, std::string>> fields[] = {
      {"numbers", {list(a.Numbers), list(b.Numbers)}},
      {"size", {list(a.Sizes), list(b.Sizes)}},
      {"variation", {list(a.Variations), list(b.Variations)}},
      {"mutate", {list(a.Mutates), list(b.Mutates)}},
      {"width", {std::to_string(a.Width), std::to_string(b.Width)}},
      {"height", {std::to_string(a.Height), std::to_string(b.Height)}},
      {"repeat", {std::to_string(a.Repeat), std::to_string(b.Repeat)}},
      {"seed", {std::to_string(a.Seed), std::to_string(b.Seed)}},
      {"max_generations", {std::to_string(a.MaxGenerations), std::to_string(b.MaxGenerations)}},
      {"shard count", {std::to_string(a.Shard.Count), std::to_string(b.Shard.Count)}},
      {"reference variation", {optional(a.ReferenceVariation), optional(b.ReferenceVariation)}},
      {"reference mutate", {optional(a.ReferenceMutate), optional(b.ReferenceMutate)}},
      {"compare", {compare(a.Compare), compare(b.Compare)}},
  };
  for (const auto& [field, values] : fields) {
    if (values.first != values.second) {
      return std::string("different ") + field + ": " + values.first + " in '" + aDir + "', " +
             values.second + " in '" + bDir + "'";
    }
  }
  // Reached when the caller found the experiments unequal although none of the fields in the table
  // differs.
  return "a different experiment in '" + bDir + "' than in '" + aDir + "'";
}

}  // namespace

TExperiment MergeShards(const std::string& out, const std::vector<std::string>& shardDirs,
                        const std::string& version, const std::vector<std::int32_t>& targets,
                        std::uint64_t maxOutputBytes) {
  if (shardDirs.empty()) throw TExperimentRefused("no shard folders given");
  // The first folder sets the standard the others are compared with. The list is not empty and
  // each pass of the loop sets this or throws, so it holds a value after the loop.
  std::optional<TExperiment> whole;
  std::string wholeJson;
  // Each shard's folder by shard index. The shards are read one at a time:
  // one journal open, one shard's runs placed, however many shards there are.
  std::map<std::uint32_t, std::string> seen;
  for (const std::string& dir : shardDirs) {
    const auto json = ReadText(InFolder(dir, kExperimentFile));
    if (!json) throw TExperimentRefused("'" + dir + "' holds no experiment.json");
    TExperiment shard;
    std::string theirs;
    try {
      shard = ParseExperimentJson(*json, &theirs);
      // Inside the try, so that a std::invalid_argument from here is also reported with the folder
      // it concerns.
      RequireVersion(theirs, version);
    } catch (const std::invalid_argument& e) {
      throw TExperimentRefused("'" + dir + "/experiment.json': " + e.what());
    }
    const std::string shardLabel =
        std::to_string(shard.Shard.Index) + "/" + std::to_string(shard.Shard.Count);
    if (!whole) {
      whole = shard;
      wholeJson = JsonWithoutShard(*json);
    } else if (JsonWithoutShard(*json) != wholeJson || shard.Shard.Count != whole->Shard.Count) {
      throw TExperimentRefused(Difference(*whole, shardDirs.front(), shard, dir));
    }
    // try_emplace leaves an existing entry alone, so on a duplicate at->second is still the folder
    // given earlier and the message can name both.
    if (const auto [at, fresh] = seen.try_emplace(shard.Shard.Index, dir); !fresh) {
      throw TExperimentRefused("shard " + shardLabel + " given twice: '" + at->second + "' and '" +
                               dir + "'");
    }
    std::int64_t own = 0;
    // A shard without a journal counts as having 0 runs. That passes the check below only when the
    // shard has no runs to make, as when there are more shards than runs.
    if (Readable(InFolder(dir, kJournalFile))) {
      const TJournalRuns journal(InFolder(dir, kJournalFile), JournalDigest(*json), shard);
      if (const auto& header = journal.Scan().ForeignHeader) {
        throw TExperimentRefused("'" + dir + "/journal.csv' is from another experiment (digest " +
                                 *header + ", its experiment.json gives " + JournalDigest(*json) +
                                 ")");
      }
      own = journal.Scan().Kept;
    }
    const std::int64_t expected = shard.ShardRunCount();
    if (own != expected) {
      throw TExperimentRefused("shard " + shardLabel + " in '" + dir + "' is incomplete: " +
                               std::to_string(own) + " of " + std::to_string(expected) + " runs");
    }
  }
  for (std::uint32_t i = 0; i < whole->Shard.Count; ++i) {
    if (!seen.contains(i)) {
      throw TExperimentRefused("shard " + std::to_string(i) + "/" +
                               std::to_string(whole->Shard.Count) + " is missing");
    }
  }
  // Taken before the shard is reset below, because the second pass needs it to rebuild each
  // shard's part.
  const std::uint32_t count = whole->Shard.Count;
  whole->Shard = TShard{};
  const std::string json = whole->Json(version);
  CheckFolder(out, json);
  // Comes before the folder is created, so that a refusal here leaves no new folder behind.
  CheckOutputSize(*whole, targets, out, maxOutputBytes);
  fs::create_directories(out);
  const TFolderLock writer(out);
  // Repeated under the lock, since another writer could have filled the folder between the first
  // check and the lock.
  CheckFolder(out, json);
  RemoveStaleTemporaries(out, FolderFiles());
  // The merged folder is the whole experiment's: its experiment.json and a
  // journal of every run, shard after shard, so that the experiment's own
  // command on it resumes with nothing left to make. The results are read
  // from that journal in run order.
  const std::string digest = JournalDigest(json);
  // Written before the journal, so that a merge stopped between the two leaves an experiment.json
  // alone and not a journal without one.
  WritePlainFileAtomically(InFolder(out, kExperimentFile), json);
  writer.Check();
  WritePlainFileAtomically(InFolder(out, kJournalFile), [&](std::FILE* file) {
    const std::string header = JournalHeader(digest);
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    // The map is ordered by shard index, so the runs come out in the same order however the
    // folders were listed.
    for (const auto& [index, dir] : seen) {
      TExperiment part = *whole;
      part.Shard = TShard{index, count};
      // Such a shard was accepted above even without a journal file, so there may be nothing to
      // open.
      if (part.ShardRunCount() == 0) continue;
      TJournalRuns shard(InFolder(dir, kJournalFile), digest, part);
      shard.Visit(1, part.RunCount(), [&](const TRunResult& run) {
        const std::string line = JournalLine(run, digest);
        // After a failed write the flag stays false and the remaining lines are not written,
        // though the visit itself goes on to its end.
        written = written && std::fwrite(line.data(), 1, line.size(), file) == line.size();
      });
    }
    return written;
  });
  TJournalRuns runs(InFolder(out, kJournalFile), digest, *whole);
  writer.Check();
  WriteResultFiles(out, *whole, runs, version, targets);
  return *whole;
}

}  // namespace rechtecke
