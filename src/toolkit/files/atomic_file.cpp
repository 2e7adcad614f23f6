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
#include <tuple>
#include <utility>
#include <vector>

#include "toolkit/files/plain_file.h"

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
// Both names are relative to `dir`: the folder's descriptor for a plain
// file, the working directory (with whole paths) otherwise.
struct TPrepared {
  std::string path, target, temp;
  int dir = AT_FDCWD;
  std::FILE* file = nullptr;
};

void CloseFolder(TPrepared& p) {
  if (p.dir != AT_FDCWD) close(p.dir);
  p.dir = AT_FDCWD;
}

// What keeps an existing file from being a plain file of this user, or
// nothing.
std::optional<std::string> NotPlain(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  if (info.st_nlink != 1) return "it has a second name (a hard link)";
  if (info.st_uid != geteuid()) return "it belongs to another user";
  return std::nullopt;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw TNotPlainFile("'" + path + "' is not a plain file of this user: " + why +
                      "; remove it or choose another folder");
}

// DIR/NAME as its folder's descriptor and NAME.
std::pair<int, std::string> InFolder(const std::string& path, const char* verb) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    throw std::runtime_error(std::string("cannot ") + verb + " '" + path + "': not a file name");
  }
  const int dir = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    throw std::runtime_error(std::string("cannot ") + verb + " '" + path +
                             "': " + std::strerror(errno));
  }
  return {dir, name};
}

TPrepared Open(const std::string& path, bool plain) {
  if (path.empty()) Fail(path, "empty file name");
  TPrepared prepared{path, {}, {}, AT_FDCWD, nullptr};
  std::optional<struct stat> existing;
  if (plain) {
    std::tie(prepared.dir, prepared.target) = InFolder(path, "write");
    struct stat info {};
    if (fstatat(prepared.dir, prepared.target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      if (const std::optional<std::string> why = NotPlain(info)) {
        CloseFolder(prepared);
        Refuse(path, *why);
      }
      // Readable and writable by its owner again, whatever the old mode.
      info.st_mode |= S_IRUSR | S_IWUSR;
      existing = info;
    } else if (errno != ENOENT) {
      const int error = errno;
      CloseFolder(prepared);
      Fail(path, std::strerror(error));
    }
  } else {
    prepared.target = ResolveLinks(path);
    existing = ExistingTarget(path, prepared.target);
  }

  static std::atomic<unsigned> counter{0};
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    prepared.temp =
        prepared.target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    fd = openat(prepared.dir, prepared.temp.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      const int error = errno;
      CloseFolder(prepared);
      Fail(path, std::strerror(error));
    }
  }
  if (fd < 0) {
    CloseFolder(prepared);
    Fail(path, "no free temporary name");
  }
  const auto failAfterOpen = [&](int error) {
    close(fd);
    unlinkat(prepared.dir, prepared.temp.c_str(), 0);
    CloseFolder(prepared);
    Fail(path, std::strerror(error));
  };
  if (existing) {
    // Same owner where we may set it (as root); the mode after, since a
    // change of owner can clear set-id bits.
    if (fchown(fd, existing->st_uid, existing->st_gid) != 0) { /* not ours to set */
    }
    if (fchmod(fd, existing->st_mode & 07777) != 0) failAfterOpen(errno);
  }
  prepared.file = fdopen(fd, "wb");
  if (prepared.file == nullptr) failAfterOpen(errno);
  return prepared;
}

// Closes and removes temporaries that will not be renamed.
void Discard(std::vector<TPrepared>& prepared) {
  for (TPrepared& p : prepared) {
    if (p.file != nullptr) std::fclose(p.file);
    p.file = nullptr;
    unlinkat(p.dir, p.temp.c_str(), 0);
    CloseFolder(p);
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
void Commit(TPrepared& prepared) {
  if (renameat(prepared.dir, prepared.temp.c_str(), prepared.dir, prepared.target.c_str()) != 0) {
    const int error = errno;
    unlinkat(prepared.dir, prepared.temp.c_str(), 0);
    CloseFolder(prepared);
    Fail(prepared.path, std::strerror(error));
  }
  const int dir = prepared.dir != AT_FDCWD
                      ? prepared.dir
                      : open(Folder(prepared.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) fsync(dir);
  if (dir >= 0 && dir != prepared.dir) close(dir);
  CloseFolder(prepared);
}

void WriteAll(const std::vector<std::string>& paths, bool plain,
              const std::function<bool(const std::vector<std::FILE*>&)>& write) {
  std::vector<TPrepared> prepared;
  prepared.reserve(paths.size());
  try {
    for (const std::string& path : paths) prepared.push_back(Open(path, plain));
    std::vector<std::FILE*> files;
    files.reserve(prepared.size());
    for (const TPrepared& p : prepared) files.push_back(p.file);
    errno = 0;
    const bool written = write(files);
    const int writeError = errno;
    // A file whose own writes failed is the one to name (a full disk fails
    // the others too, later, when their buffers are flushed).
    for (const TPrepared& p : prepared) {
      if (std::ferror(p.file) != 0) {
        Fail(p.path, writeError != 0 ? std::strerror(writeError) : "write error");
      }
    }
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
      for (std::size_t k = i + 1; k < prepared.size(); ++k) {
        unlinkat(prepared[k].dir, prepared[k].temp.c_str(), 0);
        CloseFolder(prepared[k]);
      }
      throw;
    }
  }
}

}  // namespace

void WriteFilesAtomically(const std::vector<std::string>& paths,
                          const std::function<bool(const std::vector<std::FILE*>&)>& write) {
  WriteAll(paths, false, write);
}

void WritePlainFilesAtomically(const std::vector<std::string>& paths,
                               const std::function<bool(const std::vector<std::FILE*>&)>& write) {
  WriteAll(paths, true, write);
}

void WritePlainFileAtomically(const std::string& path,
                              const std::function<bool(std::FILE*)>& write) {
  WritePlainFilesAtomically(
      {path}, [&write](const std::vector<std::FILE*>& files) { return write(files.front()); });
}

void WritePlainFileAtomically(const std::string& path, std::string_view content) {
  WritePlainFileAtomically(path, [content](std::FILE* file) {
    return std::fwrite(content.data(), 1, content.size(), file) == content.size();
  });
}

std::optional<TPlainFile> TPlainFile::Open(const std::string& path, int flags) {
  const char* verb = (flags & O_ACCMODE) == O_RDONLY ? "read" : "write";
  // A file in a folder that does not exist does not exist either.
  const auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && access(Folder(path).c_str(), F_OK) != 0 &&
      errno == ENOENT) {
    return std::nullopt;
  }
  const auto [dir, name] = InFolder(path, verb);
  // Non-blocking while it is not known to be a regular file: a FIFO would
  // block the open itself.
  const int fd = openat(dir, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  const int error = errno;
  close(dir);
  if (fd < 0) {
    if (error == ENOENT) return std::nullopt;
    if (error == ELOOP) Refuse(path, "it is a symbolic link");
    // A FIFO or socket without a reader, a device without its driver, a
    // folder opened for writing.
    if (error == ENXIO || error == ENODEV || error == EISDIR) {
      Refuse(path, "it is not a regular file");
    }
    throw std::runtime_error(std::string("cannot ") + verb + " '" + path +
                             "': " + std::strerror(error));
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int statError = errno;
    close(fd);
    throw std::runtime_error(std::string("cannot ") + verb + " '" + path +
                             "': " + std::strerror(statError));
  }
  if (const std::optional<std::string> why = NotPlain(info)) {
    close(fd);
    Refuse(path, *why);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return TPlainFile(fd, path);
}

TPlainFile::TPlainFile(TPlainFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

TPlainFile& TPlainFile::operator=(TPlainFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

TPlainFile::~TPlainFile() {
  if (fd_ >= 0) close(fd_);
}

std::string TPlainFile::ReadAll(std::size_t limit) {
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("cannot read '" + path_ + "': " + std::strerror(errno));
    if (n == 0) return text;
    if (text.size() + static_cast<std::size_t>(n) > limit) {
      throw std::runtime_error("'" + path_ + "' is longer than " + std::to_string(limit) +
                               " bytes, more than such a file ever holds");
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

TFileReadBuffer::int_type TFileReadBuffer::underflow() {
  for (;;) {
    const ssize_t n = read(fd_, buffer_.get(), kSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("cannot read '" + path_ + "': " + std::strerror(errno));
    if (n == 0) return traits_type::eof();
    setg(buffer_.get(), buffer_.get(), buffer_.get() + n);
    return traits_type::to_int_type(buffer_[0]);
  }
}

std::optional<std::string> ReadPlainFile(const std::string& path, std::size_t limit) {
  std::optional<TPlainFile> file = TPlainFile::Open(path, O_RDONLY);
  if (!file) return std::nullopt;
  return file->ReadAll(limit);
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

bool TemporaryOf(const std::string& name, const std::vector<std::string>& names) {
  const auto digits = [](std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
  };
  for (const std::string& target : names) {
    const std::string prefix = target + ".tmp-";
    if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
    // NAME.tmp-PID-N, with PID and N decimal.
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const auto dash = rest.find('-');
    if (dash != std::string_view::npos && digits(rest.substr(0, dash)) &&
        digits(rest.substr(dash + 1))) {
      return true;
    }
  }
  return false;
}

void RemoveStaleTemporaries(const std::string& folder, const std::vector<std::string>& names) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info {};
    // Only a plain file of this user's: what it left, never someone else's.
    if (TemporaryOf(name, names) &&
        fstatat(dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !NotPlain(info)) {
      unlinkat(dirfd(dir), name.c_str(), 0);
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
