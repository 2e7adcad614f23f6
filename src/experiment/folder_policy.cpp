#include "folder_policy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "experiment/experiment.h"
#include "experiment/folder_format.h"
#include "toolkit/files/plain_file.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace fs = std::filesystem;

std::vector<std::string> FolderFiles() {
  std::vector<std::string> files(kResultFiles.begin(), kResultFiles.end());
  files.insert(files.end(), kProblemFiles.begin(), kProblemFiles.end());
  files.emplace_back(kJournalFile);
  files.emplace_back(kChecksumsFormat.Name);
  return files;
}

bool Readable(const std::string& path) {
  try {
    return TPlainFile::Open(path, O_RDONLY).has_value();
  } catch (const std::runtime_error& e) {
    throw TExperimentRefused(e.what());
  }
}

std::optional<std::string> ReadText(const std::string& path) {
  try {
    return ReadPlainFile(path, kMaxExperimentJson);
  } catch (const std::runtime_error& e) {
    throw TExperimentRefused(e.what());
  }
}

TFolderLock::TFolderLock(const std::string& dir) {
  const std::string path = InFolder(dir, kLockFile);
  // Never through a link: a link planted as .lock would have the pid written
  // into whatever it names, or create its target.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    const int error = errno;
    if (error == ELOOP) throw TExperimentRefused("'" + path + "' is a symbolic link; remove it");
    throw std::runtime_error("cannot write '" + path + "': " + std::strerror(error));
  }
  struct stat status {};
  if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 ||
      status.st_uid != geteuid()) {
    close(fd_);
    throw TExperimentRefused("'" + path +
                             "' is not a plain file of this user (a device, a second name of "
                             "another file, or someone else's); remove it");
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // The holder writes its pid right after it took the lock: wait a moment
    // for it rather than say "unknown".
    std::string holder;
    for (int attempt = 0; attempt < 50 && holder.empty(); ++attempt) {
      if (attempt > 0) usleep(2000);
      char pid[32] = {};
      const ssize_t n = pread(fd_, pid, sizeof pid - 1, 0);
      holder.assign(pid, n > 0 ? static_cast<std::size_t>(n) : 0);
      while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    }
    close(fd_);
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
TFolderLock::~TFolderLock() {
  close(fd_);
}

void CheckFolder(const std::string& dir, const std::string& json) {
  std::error_code error;
  if (fs::exists(dir, error) && !fs::is_directory(dir, error)) {
    throw TExperimentRefused("'" + dir + "' exists and is not a folder");
  }
  if (const auto existing = ReadText(InFolder(dir, kExperimentFile))) {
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
  } else if (fs::exists(fs::symlink_status(InFolder(dir, kJournalFile), error))) {
    throw TExperimentRefused("'" + dir + "' holds a journal but no experiment.json");
  } else if (fs::is_directory(dir, error)) {
    // No experiment here yet: the folder must be empty but for what a run
    // killed before its experiment.json leaves (the lock, temporaries).
    // Anything else is someone's, and nothing of it is touched.
    const std::vector<std::string> ours = FolderFiles();
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
      const std::string name = entry.path().filename().string();
      const bool leftover =
          name == kLockFile || std::any_of(ours.begin(), ours.end(), [&name](const std::string& f) {
            return name.starts_with(f + ".tmp-");
          });
      if (!leftover) {
        throw TExperimentRefused("'" + dir + "' holds '" + name +
                                 "' and no experiment of this tool; choose an empty or new folder");
      }
    }
    if (error) throw TExperimentRefused("cannot read '" + dir + "': " + error.message());
  }
}

}  // namespace rechtecke
