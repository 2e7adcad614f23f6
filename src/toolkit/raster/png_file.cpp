#include "toolkit/raster/png_file.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "toolkit/files/atomic_file.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {

namespace {

// Encodes into an open file; false on any libpng error.
bool Encode(std::FILE* file, const TBitmap& bitmap) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(bitmap.Width()) * 3);
  // libpng reports errors by longjmp; nothing with a destructor lives between
  // here and the calls below except `row`, which is declared before setjmp.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()),
               static_cast<png_uint_32>(bitmap.Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const TPixel* pixels = bitmap.Row(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
      const TPixel p = pixels[x];
      const auto at = static_cast<std::size_t>(x) * 3;
      row[at] = static_cast<png_byte>((p >> 16) & 0xFFu);
      row[at + 1] = static_cast<png_byte>((p >> 8) & 0xFFu);
      row[at + 2] = static_cast<png_byte>(p & 0xFFu);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WritePng(const std::string& path, const TBitmap& bitmap) {
  WriteFileAtomically(path, [&bitmap](std::FILE* file) { return Encode(file, bitmap); });
}

}  // namespace rechtecke
