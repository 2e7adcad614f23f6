#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rechtecke {

// Writes a zip archive of stored (uncompressed) entries as they are added,
// through `write`, which gets the archive's bytes in order. Every entry
// carries the same fixed time (1980-01-01 00:00), so the same entries give
// the same bytes. Names are relative paths with '/'; their folders need no
// entries of their own. An archive past what a zip without its 64-bit
// extension holds (65,535 entries, 4 GiB) is refused with
// std::length_error before the entry that would pass it is written.
class TZipWriter {
 public:
  explicit TZipWriter(std::function<void(std::string_view)> write) : write_(std::move(write)) {}

  void Add(const std::string& name, std::string_view content);
  // The central directory: the archive is complete after it.
  void Finish();

 private:
  struct TEntry {
    std::string Name;
    std::uint32_t Crc = 0;
    std::uint32_t Size = 0;
    std::uint32_t Offset = 0;
  };
  static void PutShared(std::string& out, const TEntry& entry);
  void Put(std::string_view bytes);

  std::function<void(std::string_view)> write_;
  std::vector<TEntry> entries_;
  std::uint64_t written_ = 0;
};

}  // namespace rechtecke
