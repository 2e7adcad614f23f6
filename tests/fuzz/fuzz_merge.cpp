// The shard-folder check of merge: a folder whose experiment.json and
// journal are the input (split at the first NUL byte) is merged or refused
// with a one-line error, never crashes, and a merge it accepts holds every
// run of the experiment once.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common.h"
#include "experiment/folder_reader.h"
#include "experiment/merge.h"
#include "experiment/run_experiment.h"

using namespace rechtecke;

namespace {

void Write(const std::string& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = [] {
    std::string dir = std::filesystem::temp_directory_path() /
                      ("rechtecke-fuzz-merge-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir + "/shard");
    return dir;
  }();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string json(input.substr(0, split));
  // Experiments too large to merge in a fuzzing step are the runner's limits,
  // not the check's: leave them out.
  // The folder's own version, so that the check goes past it.
  std::string version = "1.2.0";
  try {
    if (ParseExperimentJson(json, &version).RunCount() > 10000) return 0;
  } catch (const std::invalid_argument&) {
  }
  Write(root + "/shard/experiment.json", json);
  Write(root + "/shard/journal.csv",
        split == std::string_view::npos ? "" : input.substr(split + 1));
  std::filesystem::remove_all(root + "/out");
  try {
    const TExperiment whole = MergeShards(root + "/out", {root + "/shard"}, version);
    const TFolderContents merged = ReadExperimentFolder(root + "/out");
    Require(static_cast<std::int64_t>(merged.Runs.size()) == whole.RunCount());
  } catch (const TExperimentRefused&) {
  } catch (const std::runtime_error&) {
  }
  return 0;
}
