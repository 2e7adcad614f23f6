#pragma once

#include <memory>
#include <string>

namespace rechtecke {

class TBitmap;

// Reads an 8-bit RGB or RGBA PNG into a new bitmap: what the tests compare
// with the pictures the programs write. Throws std::runtime_error naming the
// path when it cannot.
std::unique_ptr<TBitmap> ReadPng(const std::string& path);

}  // namespace rechtecke
