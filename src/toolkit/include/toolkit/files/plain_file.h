#pragma once

// The files of a folder that a tool keeps as its own (an experiment's
// folder, the plots it draws there). Such a file is named DIR/NAME: the
// folder DIR may be reached through a symbolic link, as a command line names
// it, but NAME never is. Every one is opened relative to the folder's
// descriptor (openat) with O_NOFOLLOW, and taken only when it is a plain
// file: a regular file with one name (no second name of a file elsewhere),
// owned by the user who runs the tool. Anything else (a link, a FIFO, a
// device, a folder, a hard link, someone else's file) is refused before a
// byte is read or written, with one line that names it; nothing is
// followed, nothing blocks.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace rechtecke {

// A file that is not a plain file of the user: the message names it and
// says what it is.
struct TNotPlainFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An open plain file.
class TPlainFile {
 public:
  // DIR/NAME opened with `flags` (O_RDONLY, or O_WRONLY | O_APPEND), or
  // nothing when it does not exist. Throws TNotPlainFile for anything but a
  // plain file, std::runtime_error "cannot read 'PATH': REASON" (or write)
  // when it cannot be opened.
  static std::optional<TPlainFile> Open(const std::string& path, int flags);

  TPlainFile(TPlainFile&& other) noexcept;
  TPlainFile& operator=(TPlainFile&& other) noexcept;
  TPlainFile(const TPlainFile&) = delete;
  TPlainFile& operator=(const TPlainFile&) = delete;
  ~TPlainFile();

  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  // The whole file; one longer than `limit` bytes is refused without being
  // read whole (std::runtime_error naming it and the limit).
  std::string ReadAll(std::size_t limit);

 private:
  TPlainFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

// A stream buffer that reads an open file from where it stands, for the
// readers that take a std::istream. A read error throws std::runtime_error
// "cannot read 'PATH': REASON" out of the stream (which rethrows it when its
// exceptions() include badbit, and sets badbit otherwise).
class TFileReadBuffer final : public std::streambuf {
 public:
  // The buffer is not cleared: a reader opens many small files, and
  // clearing 64 KiB for each cost more than reading them.
  explicit TFileReadBuffer(const TPlainFile& file)
      : fd_(file.Fd()),
        path_(file.Path()),
        // make_unique would clear it; make_unique_for_overwrite is not in
        // every standard library we build with.
        buffer_(new char[kSize]) {}  // NOLINT(modernize-make-unique)

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::string path_;
  static constexpr std::size_t kSize = std::size_t{1} << 16;
  std::unique_ptr<char[]> buffer_;
};

// The text of DIR/NAME, or nothing when it does not exist (as
// TPlainFile::Open and ReadAll).
std::optional<std::string> ReadPlainFile(const std::string& path, std::size_t limit);

// As WriteFilesAtomically (atomic_file.h), for files DIR/NAME of a folder of
// the tool's own: a target that exists must be a plain file (it is
// replaced, never written through); the temporaries are made with O_EXCL and
// O_NOFOLLOW in the folder and renamed there (renameat). The new file keeps
// the old one's permission bits, with read and write for its owner, so that
// a file the user made unreadable is readable again once written anew.
void WritePlainFilesAtomically(const std::vector<std::string>& paths,
                               const std::function<bool(const std::vector<std::FILE*>&)>& write);
void WritePlainFileAtomically(const std::string& path,
                              const std::function<bool(std::FILE*)>& write);
void WritePlainFileAtomically(const std::string& path, std::string_view content);

}  // namespace rechtecke
