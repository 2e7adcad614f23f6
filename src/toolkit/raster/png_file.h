#pragma once

#include <memory>
#include <string>

class TBitmap;

// Writes bitmap as an 8-bit RGB PNG. The file appears whole or not at all:
// the picture goes into a temporary file beside the target, which is renamed
// over the target only once it is complete. Throws std::runtime_error with a
// message that names the path when the file cannot be written.
void WritePng(const std::string& path, const TBitmap& bitmap);

// Reads an 8-bit RGB or RGBA PNG into a new bitmap. Throws std::runtime_error
// naming the path when it cannot.
std::unique_ptr<TBitmap> ReadPng(const std::string& path);
