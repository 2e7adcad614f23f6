/*
 * Decides whether a folder may take an experiment, and keeps a second writer out of it.
 * CheckFolder compares the experiment.json found there with the new one, or, where there is none,
 * accepts just what Leftover recognises. TFolderLock holds an flock on the lock file from
 * construction to destruction, and Check tells whether the name still leads to the locked file.
 * Files are read through the plain-file helpers, whose errors become TExperimentRefused, except in
 * Leftover, which answers false.
 */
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
#include "toolkit/files/atomic_file.h"
#include "toolkit/files/plain_file.h"
#include "toolkit/quoting.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace fs = std::filesystem;

// Leftover and CheckFolder use these names to recognise temporaries; the lock file is tested by
// its own name.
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

// The order is open, inspect, lock, write. Nothing in the file is changed before the lock is held,
// and each failure closes the descriptor itself, since the destructor does not run when a
// constructor throws.
TFolderLock::TFolderLock(const std::string& dir) {
  const std::string path = InFolder(dir, kLockFile);
  // Never through a link: a link planted as .lock would have the pid written
  // into whatever it names, or create its target.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    // Saved at once, as building the message may change errno.
    const int error = errno;
    // ELOOP is what O_NOFOLLOW yields when the last part of the path is a symbolic link.
    if (error == ELOOP) {
      throw TExperimentRefused("'" + path +
                               "' is a symbolic link, which this tool never makes; remove the "
                               "link");
    }
    throw std::runtime_error("cannot write '" + path + "': " + std::strerror(error));
  }
  struct stat status {};
  // Looks at the opened descriptor rather than the path, so the answer holds for the very file
  // that is locked and written below.
  if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 ||
      status.st_uid != geteuid()) {
    close(fd_);
    throw TExperimentRefused("'" + path +
                             "' is not a plain file of this user (a device, a second name of "
                             "another file, or someone else's); if no rechtecke-experiment "
                             "uses the folder (fuser '" +
                             path + "' names none), its owner may remove it");
  }
  // LOCK_NB makes a held lock fail at once instead of waiting for the other run to end.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // The holder writes its pid right after it took the lock: wait a moment
    // for it rather than say "unknown".
    std::string holder;
    // At most 50 reads with 2 ms between them, so about a tenth of a second before the pid is
    // reported as unknown.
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
  path_ = path;
  const std::string pid = std::to_string(getpid()) + '\n';
  // Emptied first, because a shorter pid would leave the tail of an older one: 812 written over
  // 40213 would leave a stray 3 on a second line.
  if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
    const int error = errno;
    close(fd_);
    throw std::runtime_error("cannot write '" + path + "': " + std::strerror(error));
  }
}
TFolderLock::~TFolderLock() {
  // Closing the descriptor gives up the flock. The file stays behind with its pid, which Leftover
  // accepts later.
  close(fd_);
}

void TFolderLock::Check() const {
  struct stat held {
  }, named{};
  // Device and inode together identify a file. lstat does not follow links, so a link put in the
  // file's place counts as a replacement too.
  if (fstat(fd_, &held) != 0 || lstat(path_.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
      held.st_ino != named.st_ino) {
    throw std::runtime_error("'" + path_ +
                             "' was removed or replaced while this run held it, so another "
                             "process may write the folder too; nothing more is written (see who "
                             "does with fuser on the new '.lock', or the pid in it)");
  }
}

bool Leftover(const std::string& dir, const std::string& name) {
  const bool temporary = TemporaryOf(name, FolderFiles());
  if (!temporary && name != kLockFile) return false;
  try {
    std::optional<TPlainFile> file = TPlainFile::Open(InFolder(dir, name.c_str()), O_RDONLY);
    if (!file) return false;
    // The name is enough for a temporary once it opens as a plain file, as a write cut short may
    // leave any content.
    if (temporary) return true;
    std::string pid = file->ReadAll(32);
    if (pid.ends_with('\n')) pid.pop_back();
    // An empty file passes as well: a run can be killed between creating .lock and writing its
    // pid.
    return pid.find_first_not_of("0123456789") == std::string::npos;
  } catch (const std::runtime_error&) {
    return false;  // someone else's, a link, or more than a process id
  }
}

// There are three cases: an experiment.json must match byte for byte, a journal without one is
// refused, and otherwise the folder may hold nothing but leftovers. A folder that does not exist
// passes.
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
        // The existing experiment is written out again under this version's name. If that gives
        // exactly the new text, the version is the sole difference.
        if (theirs != ours && made.Json(ours) == json) {
          throw TExperimentRefused("'" + dir + "' was made by rechtecke-experiment " +
                                   Shown(theirs) + "; this is " + ours +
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
    // The test looks at the name itself, so even a dangling link counts as a journal.
    throw TExperimentRefused("'" + dir + "' holds a journal but no experiment.json");
  } else if (fs::is_directory(dir, error)) {
    // No experiment here yet: the folder must be empty but for what a run
    // killed before its experiment.json leaves (the lock, temporaries).
    // Anything else is someone's, and nothing of it is touched.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
      const std::string name = entry.path().filename().string();
      if (!Leftover(dir, name)) {
        // A name of ours that is not what this tool leaves: say what it is.
        const std::string what = entry.is_symlink() ? " (a symbolic link)"
                                 : name == kLockFile || TemporaryOf(name, FolderFiles())
                                     ? " (not a file this tool left: someone else's, or "
                                       "other content)"
                                     : "";
        throw TExperimentRefused("'" + dir + "' holds '" + name + "'" + what +
                                 " and no experiment of this tool; choose an empty or new folder");
      }
    }
    // If the folder could not be opened the loop had no entries, so without this test an
    // unreadable folder would pass for an empty one.
    if (error) throw TExperimentRefused("cannot read '" + dir + "': " + error.message());
  }
}

}  // namespace rechtecke
