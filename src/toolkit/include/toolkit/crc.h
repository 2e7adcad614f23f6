#pragma once

#include <cstdint>
#include <string_view>

namespace rechtecke {

// CRC-32C (Castagnoli) of bytes, continuing from crc: the checksum of the
// experiment's journal lines and result files.
std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc = 0);

// CRC-32 (ISO-HDLC, the one of zip and PNG) of bytes, continuing from crc.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace rechtecke
