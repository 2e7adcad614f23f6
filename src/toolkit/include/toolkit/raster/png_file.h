#pragma once

#include <memory>
#include <string>

namespace rechtecke {

class TBitmap;

// Writes bitmap as an 8-bit RGB PNG, by the rules of WriteFileAtomically:
// whole or not at all, never over anything but a regular file. Throws
// std::runtime_error with a message that names the path when it cannot.
void WritePng(const std::string& path, const TBitmap& bitmap);

// Reads an 8-bit RGB or RGBA PNG into a new bitmap. Throws std::runtime_error
// naming the path when it cannot.
std::unique_ptr<TBitmap> ReadPng(const std::string& path);

}  // namespace rechtecke
