/*
 * Computes two reflected CRC-32 checksums a byte at a time; both public functions run the same
 * loop and differ only in the 256-entry table, built at compile time.
 */
#include "toolkit/crc.h"

#include <array>

namespace rechtecke {

namespace {

// The table of a reflected CRC-32 with the given (reversed) polynomial.
constexpr std::array<std::uint32_t, 256> CrcTable(std::uint32_t polynomial) {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? polynomial ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

std::uint32_t Crc(const std::array<std::uint32_t, 256>& table, std::string_view bytes,
                  std::uint32_t crc) {
  // Undoes the inversion of an earlier result, so a caller can pass that result in and go on with
  // the next bytes; a start of 0 becomes all ones.
  crc = ~crc;
  for (const char c : bytes) {
    crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
  }
  return ~crc;
}

constexpr std::array<std::uint32_t, 256> kCastagnoli = CrcTable(0x82F63B78u);
constexpr std::array<std::uint32_t, 256> kIsoHdlc = CrcTable(0xEDB88320u);

}  // namespace

std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc) {
  return Crc(kCastagnoli, bytes, crc);
}

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
  return Crc(kIsoHdlc, bytes, crc);
}

}  // namespace rechtecke
