/*
 * Exports a finished experiment folder in the IOHprofiler layout and, on request, as a zip with
 * the same data files. The target is checked before anything is written. Runs are then streamed
 * from TFolderRunReader one setting at a time into a staging folder beside the target, and Replace
 * renames that folder into place at the very end. A failure while the files are being written
 * therefore leaves an earlier export folder as it was, and the staging folder is removed when its
 * object goes out of scope.
 */
#include "experiment/export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "experiment/experiment.h"
#include "experiment/folder_reader.h"
#include "experiment/iohprofiler.h"
#include "folder_policy.h"
#include "toolkit/files/atomic_file.h"
#include "toolkit/files/plain_file.h"
#include "toolkit/files/zip.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace fs = std::filesystem;

namespace {

// Whether a name in an export folder (relative, with '/') is one an export
// writes: the marker, IOHprofiler_*.json at the top, data_* folders and the
// IOHprofiler_*.dat files in them.
bool ExportName(const std::string& name) {
  // Only the name is judged here; CheckExportFolder tests whether the entry is a folder or a file.
  // Inside a data_ folder a second slash is refused: data_a/IOHprofiler_b.dat passes,
  // data_a/c/IOHprofiler_b.dat does not.
  const auto slash = name.find('/');
  if (slash == std::string::npos) {
    return name == kExportMarker || name.starts_with("data_") ||
           (name.starts_with("IOHprofiler_") && name.ends_with(".json"));
  }
  const std::string file = name.substr(slash + 1);
  return name.starts_with("data_") && file.find('/') == std::string::npos &&
         file.starts_with("IOHprofiler_") && file.ends_with(".dat");
}

// `out` may take an export: missing, an empty folder, or an earlier export:
// one with the marker that holds nothing an export does not write. Returns
// whether it exists.
bool CheckExportFolder(const fs::path& out) {
  std::error_code error;
  const fs::file_status status = fs::status(out, error);
  // Tested before the error code, because a missing path may set that as well and is a valid
  // target.
  if (status.type() == fs::file_type::not_found) return false;
  if (error) throw TExperimentRefused("cannot read '" + out.string() + "': " + error.message());
  if (status.type() != fs::file_type::directory) {
    throw TExperimentRefused("'" + out.string() + "' exists and is not a folder");
  }
  // Without the marker the first entry found is enough to refuse the folder. An empty folder
  // passes either way, since the loop has nothing to look at.
  const bool marked = ReadText((out / kExportMarker).string()).has_value();
  for (auto entry = fs::recursive_directory_iterator(out, error);
       entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    const std::string name = fs::relative(entry->path(), out).generic_string();
    // Links are ruled out first because is_directory and is_regular_file follow them. A data_ name
    // at the top must be a folder; everything else, also inside a data_ folder, must be a regular
    // file, so deeper folders are refused.
    const bool plain = entry->is_symlink() ? false
                       : name.find('/') == std::string::npos && name.starts_with("data_")
                           ? entry->is_directory()
                           : entry->is_regular_file();
    if (!marked || !plain || !ExportName(name)) {
      throw TExperimentRefused("'" + out.string() + "' holds '" + name +
                               "', which no export of this tool wrote; choose an empty or new "
                               "folder");
    }
  }
  // An error ends the iteration early, so it has to be checked before the entries seen can stand
  // for the whole folder.
  if (error) throw TExperimentRefused("cannot read '" + out.string() + "': " + error.message());
  return true;
}

// A new folder beside `out` to write into; removed again unless kept.
class TStagingFolder {
 public:
  explicit TStagingFolder(const fs::path& out) {
    // The staging folder shares the parent of `out`, so that Replace can move it by a rename
    // within one directory. A bare name has no parent path and is taken relative to the current
    // folder.
    const fs::path parent = out.has_parent_path() ? out.parent_path() : fs::path(".");
    for (int attempt = 0;; ++attempt) {
      std::string name = ".";
      name += out.filename().string();
      // For `out` = results/exp and process 4711 the first try is results/.exp.tmp-4711-0.
      name += ".tmp-" + std::to_string(getpid()) + '-' + std::to_string(attempt);
      path_ = parent / name;
      // mkdir fails on an existing name instead of reusing it, so the folder is new and this
      // object's own. Only EEXIST leads to another number, up to attempt 100; other errors are
      // reported at once.
      if (mkdir(path_.c_str(), 0777) == 0) return;
      if (errno != EEXIST || attempt == 100) {
        throw std::runtime_error("cannot write '" + out.string() +
                                 "': " + std::error_code(errno, std::generic_category()).message());
      }
    }
  }
  ~TStagingFolder() {
    std::error_code ignored;
    // The overload with an error code keeps remove_all from throwing a filesystem error out of the
    // destructor, which may run while another exception is on its way.
    if (!kept_) fs::remove_all(path_, ignored);
  }
  TStagingFolder(const TStagingFolder&) = delete;
  TStagingFolder& operator=(const TStagingFolder&) = delete;

  const fs::path& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  fs::path path_;
  bool kept_ = false;
};

// Puts the staged export in the place of `out`. An earlier export there is
// moved aside first and removed once the new one is in place.
void Replace(const fs::path& out, TStagingFolder& staged, bool exists) {
  const auto fail = [&out](const std::error_code& e) {
    throw std::runtime_error("cannot write '" + out.string() + "': " + e.message());
  };
  std::error_code error;
  std::optional<fs::path> old;
  // An empty folder need not be moved aside, because a rename may replace an empty directory. One
  // with content would make the rename below fail.
  if (exists && !fs::is_empty(out, error)) {
    old = staged.Path().string() + ".old";
    fs::rename(out, *old, error);
    if (error) fail(error);
  }
  fs::rename(staged.Path(), out, error);
  if (error) {
    if (old) fs::rename(*old, out, error);
    fail(error);
  }
  // From here on the staged folder is the export itself, so the destructor has nothing left to
  // clean up.
  staged.Keep();
  if (old) fs::remove_all(*old, error);
}

}  // namespace

void ExportIohProfiler(const std::string& folder, const std::string& outText, bool zip,
                       const std::string& version) {
  TFolderRunReader reader(folder);
  const TExperiment& experiment = reader.Experiment();
  // A shard holds only some of the runs, while the loop below expects each run number from 1 on.
  if (experiment.Shard.Count != 1) {
    throw TExperimentRefused("'" + folder + "' is shard " + std::to_string(experiment.Shard.Index) +
                             '/' + std::to_string(experiment.Shard.Count) +
                             " of an experiment and holds only part of its runs; merge the "
                             "shards first (rechtecke-experiment merge --out DIR SHARD_DIR...) "
                             "and export the merged folder");
  }
  // --out may name a folder through a link: the export replaces the folder,
  // never the link.
  fs::path out = outText;
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(out, error))) {
    out = fs::canonical(out, error);
    if (error) throw TExperimentRefused("cannot read '" + outText + "': " + error.message());
  }
  const bool exists = CheckExportFolder(out);
  const std::string zipPath = out.string() + ".zip";
  if (zip) {
    // An existing zip is replaced only beside an earlier export.
    if (!exists && fs::exists(fs::symlink_status(zipPath, error))) {
      throw TExperimentRefused("'" + zipPath +
                               "' exists and belongs to no export of this tool; choose another "
                               "--out");
    }
    CheckWriteTarget(zipPath);
  }

  // Created only after the checks above, so a refused target leaves nothing behind. Every throw
  // from here on removes the folder through the destructor.
  TStagingFolder staged(out);
  // Writes each file to the staging folder and, if there is an archive, adds the same text under
  // the same path, so both come from one pass over the reader. The reader cannot be rewound, so
  // this may be called only once.
  const auto writeAll = [&](TZipWriter* archive) {
    std::vector<TRunResult> runs;
    runs.reserve(static_cast<std::size_t>(experiment.Repeat));
    for (std::size_t s = 0; s < experiment.SettingCount(); ++s) {
      runs.clear();
      for (std::int32_t r = 0; r < experiment.Repeat; ++r) {
        // Runs are numbered from 1, setting after setting: with 10 repeats, s = 2 and r = 3 give
        // run 24. The cast comes first so that the product is computed in 64 bits.
        const std::int64_t expected = static_cast<std::int64_t>(s) * experiment.Repeat + r + 1;
        std::optional<TRunResult> run = reader.Next();
        // Catches both the end of the runs and a gap, since the reader accepts run numbers that
        // skip ahead.
        if (!run || run->Run != expected) {
          throw TFolderUnreadable("'" + folder + "' is not a finished experiment: run " +
                                  std::to_string(expected) +
                                  " is missing; run the experiment's command again to finish it");
        }
        runs.push_back(std::move(*run));
      }
      for (const TExportFile& file :
           IohProfilerFiles(experiment, experiment.SettingAt(s), runs, version)) {
        const fs::path path = staged.Path() / file.Path;
        fs::create_directories(path.parent_path());
        WritePlainFileAtomically(path.string(), file.Text);
        if (archive != nullptr) archive->Add(file.Path, file.Text);
      }
    }
  };
  if (zip) {
    WriteFileAtomically(zipPath, [&](std::FILE* file) {
      TZipWriter archive(
          [file](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), file); });
      writeAll(&archive);
      archive.Finish();
      // The writer's callback ignores what fwrite returns, so the stream's error flag is what
      // reports a failed write. It is read after Finish, which may still write.
      return std::ferror(file) == 0;
    });
  } else {
    writeAll(nullptr);
  }
  // The marker is written after the data files and before the rename. The next export into this
  // folder looks for it, and refuses a folder with content that lacks it.
  WritePlainFileAtomically((staged.Path() / kExportMarker).string(),
                           "rechtecke-experiment export of '" + folder + "'\n");
  Replace(out, staged, exists);
}

}  // namespace rechtecke
