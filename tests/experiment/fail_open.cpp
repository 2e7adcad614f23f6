// LD_PRELOAD shim: the Nth open of a file whose name ends in
// $RECHTECKE_FAIL_NAME fails with EIO ($RECHTECKE_FAIL_AT = N, from 1), as
// a dying disk fails it. Every other open goes through.

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::atomic<int> opened{0};

bool Fails(const char* path) {
  const char* name = std::getenv("RECHTECKE_FAIL_NAME");
  const char* at = std::getenv("RECHTECKE_FAIL_AT");
  if (name == nullptr || at == nullptr || path == nullptr) return false;
  if (!std::string_view(path).ends_with(name)) return false;
  return ++opened == std::atoi(at);
}

template <typename Function>
Function Next(const char* symbol) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

mode_t Mode(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// Fails the open of `path` when its turn has come, else calls the next
// definition of `symbol` with the arguments.
template <typename Result, typename Function, typename... Args>
Result Open(const char* symbol, const char* path, Result failed, Args... args) {
  if (Fails(path)) {
    errno = EIO;
    return failed;
  }
  return Next<Function>(symbol)(args...);
}

using TOpen = int (*)(const char*, int, ...);
using TOpenAt = int (*)(int, const char*, int, ...);
using TOpen2 = int (*)(const char*, int);
using TOpenAt2 = int (*)(int, const char*, int);
using TFopen = FILE* (*)(const char*, const char*);

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = Mode(flags, args);
  va_end(args);
  return Open<int, TOpen>("open", path, -1, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = Mode(flags, args);
  va_end(args);
  return Open<int, TOpen>("open64", path, -1, path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = Mode(flags, args);
  va_end(args);
  return Open<int, TOpenAt>("openat", path, -1, dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = Mode(flags, args);
  va_end(args);
  return Open<int, TOpenAt>("openat64", path, -1, dir, path, flags, mode);
}

// What _FORTIFY_SOURCE makes of an open without O_CREAT.
int __open_2(const char* path, int flags) {
  return Open<int, TOpen2>("__open_2", path, -1, path, flags);
}
int __openat_2(int dir, const char* path, int flags) {
  return Open<int, TOpenAt2>("__openat_2", path, -1, dir, path, flags);
}

FILE* fopen(const char* path, const char* mode) {
  return Open<FILE*, TFopen>("fopen", path, nullptr, path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  return Open<FILE*, TFopen>("fopen64", path, nullptr, path, mode);
}

}  // extern "C"
