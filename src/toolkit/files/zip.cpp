/*
 * Writes a zip archive front to back through write_, without compression and without seeking back.
 * Add puts out a local header, the name and the content at once and remembers the entry; Finish
 * then builds the central directory from the remembered entries and ends the archive, so it comes
 * after the last Add. Output goes through Put because written_, the count of bytes so far,
 * supplies the offsets that the directory records.
 */
#include "toolkit/files/zip.h"

#include <limits>
#include <stdexcept>

#include "toolkit/crc.h"

namespace rechtecke {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50u;
constexpr std::uint32_t kCentralHeader = 0x02014b50u;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50u;
constexpr std::uint16_t kVersionNeeded = 10;                    // 1.0: stored entries
constexpr std::uint16_t kVersionMadeBy = (3u << 8) | 20u;       // Unix, 2.0
constexpr std::uint16_t kDosDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint32_t kUnixFileMode = 0100644u;
constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint16_t>::max();

// Little-endian fields, as zip stores them.
void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFFu);
  out += static_cast<char>((value >> 8) & 0xFFu);
}
void Put32(std::string& out, std::uint32_t value) {
  // Low half first: 0x04034b50 comes out as the bytes 50 4b 03 04.
  Put16(out, value & 0xFFFFu);
  Put16(out, value >> 16);
}

}  // namespace

// The fields that the local header and the central directory's entry share,
// from the version needed to the extra field's length.
void TZipWriter::PutShared(std::string& out, const TEntry& e) {
  Put16(out, kVersionNeeded);
  Put16(out, 0);  // flags
  Put16(out, 0);  // stored
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, e.Crc);
  Put32(out, e.Size);  // compressed
  Put32(out, e.Size);
  Put16(out, static_cast<std::uint32_t>(e.Name.size()));
  Put16(out, 0);  // no extra field
}

void TZipWriter::Put(std::string_view bytes) {
  write_(bytes);
  written_ += bytes.size();
}

void TZipWriter::Add(const std::string& name, std::string_view content) {
  if (name.empty() || name.size() > std::numeric_limits<std::uint16_t>::max()) {
    throw std::invalid_argument("a zip entry needs a name of 1 to 65535 bytes");
  }
  // A local header is 30 bytes before its name: 4 of signature and 26 from PutShared. The limits
  // are tested before anything is written, so a refused entry leaves the archive as it was.
  const std::uint64_t end = written_ + 30 + name.size() + content.size();
  if (entries_.size() == kMaxEntries || content.size() > kMaxOffset || end > kMaxOffset) {
    throw std::length_error("the zip would pass 65,535 files or 4 GiB, which a zip holds");
  }
  TEntry entry{.Name = name,
               .Crc = Crc32(content),
               .Size = static_cast<std::uint32_t>(content.size()),
               .Offset = static_cast<std::uint32_t>(written_)};
  std::string header;
  Put32(header, kLocalHeader);
  PutShared(header, entry);
  header += name;
  Put(header);
  Put(content);
  entries_.push_back(std::move(entry));
}

void TZipWriter::Finish() {
  // The directory begins where the last entry's content ended; the end record stores this offset.
  const std::uint64_t start = written_;
  std::string directory;
  for (const TEntry& e : entries_) {
    Put32(directory, kCentralHeader);
    Put16(directory, kVersionMadeBy);
    PutShared(directory, e);
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    // The mode sits in the upper 16 bits, where readers look for it when the high byte of
    // kVersionMadeBy says Unix.
    Put32(directory, kUnixFileMode << 16);
    Put32(directory, e.Offset);
    directory += e.Name;
  }
  const auto size = static_cast<std::uint32_t>(directory.size());
  // The end record takes 22 bytes: a 4-byte signature, five 2-byte fields and two 4-byte ones.
  if (start + size + 22 > kMaxOffset) {
    throw std::length_error("the zip would pass 4 GiB, which a zip holds");
  }
  Put32(directory, kEndOfDirectory);
  Put16(directory, 0);  // this disk
  Put16(directory, 0);  // the directory's disk
  Put16(directory, static_cast<std::uint32_t>(entries_.size()));
  Put16(directory, static_cast<std::uint32_t>(entries_.size()));
  Put32(directory, size);
  Put32(directory, static_cast<std::uint32_t>(start));
  Put16(directory, 0);  // comment
  Put(directory);
}

}  // namespace rechtecke
