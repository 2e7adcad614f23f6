#include "toolkit/files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rechtecke {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw std::runtime_error("cannot write '" + path + "': " + why);
}

std::string Folder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links to the file that is to be replaced; the result may
// not exist yet (a new file, or a dangling link).
std::string ResolveLinks(const std::string& path) {
  constexpr int kMaxLinks = 40;
  std::string current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0) Fail(path, std::strerror(errno));
    target.resize(static_cast<std::size_t>(length));
    current = (target.front() == '/') ? target : Folder(current) + "/" + target;
  }
  Fail(path, std::strerror(ELOOP));
}

// The target's present state, or nothing when it does not exist. Refuses
// anything but a regular file.
std::optional<struct stat> ExistingTarget(const std::string& path, const std::string& resolved) {
  struct stat info {};
  if (stat(resolved.c_str(), &info) != 0) {
    if (errno != ENOENT) Fail(path, std::strerror(errno));
    struct stat folder {};
    if (stat(Folder(resolved).c_str(), &folder) != 0) Fail(path, std::strerror(errno));
    if (!S_ISDIR(folder.st_mode)) Fail(path, std::strerror(ENOTDIR));
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) Fail(path, "it is a directory");
  if (!S_ISREG(info.st_mode)) Fail(path, "it exists and is not a regular file");
  return info;
}

// A new, exclusive temporary file beside target, created with 0666 so that the
// umask gives it the usual mode.
int CreateTemporary(const std::string& path, const std::string& target, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) Fail(path, std::strerror(errno));
  }
  Fail(path, "no free temporary name");
}

}  // namespace

void CheckWriteTarget(const std::string& path) {
  if (path.empty()) Fail(path, "empty file name");
  const std::string target = ResolveLinks(path);
  ExistingTarget(path, target);
  // A trial temporary file tells whether the folder takes new files.
  std::string temp;
  close(CreateTemporary(path, target, temp));
  unlink(temp.c_str());
}

namespace {

// A temporary file beside its target, open for writing, not yet renamed.
struct TPrepared {
  std::string path, target, temp;
  std::FILE* file = nullptr;
};

TPrepared Open(const std::string& path) {
  if (path.empty()) Fail(path, "empty file name");
  TPrepared prepared{path, ResolveLinks(path), {}, nullptr};
  const std::optional<struct stat> existing = ExistingTarget(path, prepared.target);

  const int fd = CreateTemporary(path, prepared.target, prepared.temp);
  const std::string& temp = prepared.temp;
  if (existing) {
    // Same owner where we may set it (as root); the mode after, since a
    // change of owner can clear set-id bits.
    if (fchown(fd, existing->st_uid, existing->st_gid) != 0) { /* not ours to set */
    }
    if (fchmod(fd, existing->st_mode & 07777) != 0) {
      const int error = errno;
      close(fd);
      unlink(temp.c_str());
      Fail(path, std::strerror(error));
    }
  }
  prepared.file = fdopen(fd, "wb");
  if (prepared.file == nullptr) {
    const int error = errno;
    close(fd);
    unlink(temp.c_str());
    Fail(path, std::strerror(error));
  }
  return prepared;
}

// Closes and removes temporaries that will not be renamed.
void Discard(std::vector<TPrepared>& prepared) {
  for (TPrepared& p : prepared) {
    if (p.file != nullptr) std::fclose(p.file);
    p.file = nullptr;
    unlink(p.temp.c_str());
  }
}

// Puts a written temporary on disk and closes it; `writeError` is errno as
// the writer left it.
void Finish(TPrepared& prepared, int writeError) {
  std::FILE* file = std::exchange(prepared.file, nullptr);
  errno = 0;
  const bool written = std::ferror(file) == 0;
  const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed) {
    const int error = flushError != 0 ? flushError : writeError;
    Fail(prepared.path, error != 0 ? std::strerror(error) : "write error");
  }
}

// Renames the temporary file over its target and syncs the folder, since
// the rename itself survives a power cut only then.
void Commit(const TPrepared& prepared) {
  if (std::rename(prepared.temp.c_str(), prepared.target.c_str()) != 0) {
    const int error = errno;
    unlink(prepared.temp.c_str());
    Fail(prepared.path, std::strerror(error));
  }
  const int dir = open(Folder(prepared.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

}  // namespace

void WriteFilesAtomically(const std::vector<std::string>& paths,
                          const std::function<bool(const std::vector<std::FILE*>&)>& write) {
  std::vector<TPrepared> prepared;
  prepared.reserve(paths.size());
  try {
    for (const std::string& path : paths) prepared.push_back(Open(path));
    std::vector<std::FILE*> files;
    files.reserve(prepared.size());
    for (const TPrepared& p : prepared) files.push_back(p.file);
    errno = 0;
    const bool written = write(files);
    const int writeError = errno;
    for (TPrepared& p : prepared) Finish(p, writeError);
    // A writer that failed without a stream's error (its own input, say).
    if (!written && !prepared.empty()) {
      Fail(prepared.front().path, writeError != 0 ? std::strerror(writeError) : "write error");
    }
  } catch (...) {  // a writer that throws leaves no temporary file behind
    Discard(prepared);
    throw;
  }
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    try {
      Commit(prepared[i]);
    } catch (...) {
      for (std::size_t k = i + 1; k < prepared.size(); ++k) unlink(prepared[k].temp.c_str());
      throw;
    }
  }
}

void WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  WriteFilesAtomically(
      {path}, [&write](const std::vector<std::FILE*>& files) { return write(files.front()); });
}

void WriteFilesAtomically(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (const auto& file : files) paths.push_back(file.first);
  WriteFilesAtomically(paths, [&files](const std::vector<std::FILE*>& streams) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string& content = files[i].second;
      if (std::fwrite(content.data(), 1, content.size(), streams[i]) != content.size()) {
        return false;
      }
    }
    return true;
  });
}

void RemoveStaleTemporaries(const std::string& folder, const std::vector<std::string>& names) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    for (const std::string& target : names) {
      const std::string prefix = target + ".tmp-";
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      // NAME.tmp-PID-N, with PID and N decimal.
      const std::string rest = name.substr(prefix.size());
      const auto dash = rest.find('-');
      const auto digits = [](const std::string& t) {
        return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
      };
      if (dash != std::string::npos && digits(rest.substr(0, dash)) &&
          digits(rest.substr(dash + 1))) {
        unlink((folder + "/" + name).c_str());
      }
    }
  }
  closedir(dir);
}

void WriteFileAtomically(const std::string& path, std::string_view content) {
  WriteFileAtomically(path, [content](std::FILE* file) {
    return std::fwrite(content.data(), 1, content.size(), file) == content.size();
  });
}

}  // namespace rechtecke
