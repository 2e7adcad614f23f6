#pragma once

// How an experiment's folder is kept: which files are ours, how they are
// read (never taking an unreadable file for a missing one), one writer at a
// time, and whether a folder may take an experiment.

#include <optional>
#include <string>
#include <vector>

namespace rechtecke {

// The files this tool writes into an experiment's folder.
std::vector<std::string> FolderFiles();

// Whether a file is there to be read: false when it does not exist.
// Anything but a regular file (a FIFO would block the reader) is refused,
// and so is a file that exists but cannot be read, with the system's
// reason: it is never taken for missing. Throws TExperimentRefused.
bool Readable(const std::string& path);

// A file's text, or nothing when it does not exist (as Readable).
std::optional<std::string> ReadText(const std::string& path);

// One writer per folder: an exclusive flock(2) on DIR/.lock for as long as
// this object lives, with the holder's process id in the file.
class TFolderLock {
 public:
  explicit TFolderLock(const std::string& dir);
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

 private:
  int fd_ = -1;
};

// The folder is ours to write the experiment (of this experiment.json text)
// into: missing, or holding this very experiment (or nothing of an
// experiment). Throws TExperimentRefused.
void CheckFolder(const std::string& dir, const std::string& json);

}  // namespace rechtecke
