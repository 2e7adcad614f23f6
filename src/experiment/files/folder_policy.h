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

// Whether a file of the folder is there to be read: false when it does not
// exist. Anything but a plain file of the user (plain_file.h: a link, a FIFO
// that would block the reader, a hard link, someone else's) is refused, and
// so is a file that exists but cannot be read, with the system's reason: it
// is never taken for missing. Throws TExperimentRefused.
bool Readable(const std::string& path);

// The text of experiment.json (or another file as small), or nothing when
// it does not exist (as Readable); one longer than kMaxExperimentJson is
// refused without being read whole.
std::optional<std::string> ReadText(const std::string& path);

// One writer per folder: an exclusive flock(2) on DIR/.lock for as long as
// this object lives, with the holder's process id in the file.
class TFolderLock {
 public:
  explicit TFolderLock(const std::string& dir);
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  // The lock is only as good as its name: a .lock removed (or replaced)
  // while held lets a second writer in. Throws std::runtime_error when
  // DIR/.lock is no longer the file this object locked; called before every
  // rewrite of a file and before the results.
  void Check() const;

 private:
  int fd_ = -1;
  std::string path_;
};

// Whether DIR/NAME is what a killed run of this tool leaves behind: a plain
// file of the user (plain_file.h) named .lock holding nothing or a process
// id, or NAME.tmp-PID-N for one of the folder's files.
bool Leftover(const std::string& dir, const std::string& name);

// The folder is ours to write the experiment (of this experiment.json text)
// into: missing, or holding this very experiment (or nothing of an
// experiment). Throws TExperimentRefused.
void CheckFolder(const std::string& dir, const std::string& json);

}  // namespace rechtecke
