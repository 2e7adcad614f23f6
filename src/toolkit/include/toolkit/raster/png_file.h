#pragma once

#include <string>

namespace rechtecke {

class TBitmap;

// Writes bitmap as an 8-bit RGB PNG, by the rules of WriteFileAtomically:
// whole or not at all, never over anything but a regular file. Throws
// std::runtime_error with a message that names the path when it cannot.
void WritePng(const std::string& path, const TBitmap& bitmap);

}  // namespace rechtecke
