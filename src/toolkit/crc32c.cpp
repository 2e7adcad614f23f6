/*
 * Computes CRC-32C a byte at a time through a lookup table that the first call builds and later
 * calls share.
 */
#include "toolkit/crc32c.h"

#include <array>

namespace rechtecke {

namespace {

std::array<std::uint32_t, 256> Crc32cTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0x82F63B78u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

}  // namespace

std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc) {
  // A local static is initialised once even when several threads make the first call together.
  static const std::array<std::uint32_t, 256> table = Crc32cTable();
  crc = ~crc;
  for (const char c : bytes) {
    crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
  }
  return ~crc;
}

}  // namespace rechtecke
