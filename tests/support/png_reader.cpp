/*
 * Decodes a PNG through libpng's simplified API, header first and pixels second, then repacks the
 * bytes as opaque 0xFFRRGGBB words.
 */
#include "support/png_reader.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "toolkit/raster/tbitmap.h"

namespace rechtecke {

std::unique_ptr<TBitmap> ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    throw std::runtime_error("cannot read '" + path + "': " + image.message);
  }
  // Chosen after the header is read and before PNG_IMAGE_SIZE, which depends on it; libpng
  // converts the file's pixels to four bytes each.
  image.format = PNG_FORMAT_BGRA;
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, as the index below assumes.
  if (png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    throw std::runtime_error("cannot read '" + path + "': " + image.message);
  }
  auto bitmap = std::make_unique<TBitmap>(static_cast<std::int32_t>(image.width),
                                          static_cast<std::int32_t>(image.height));
  for (std::int32_t y = 0; y < bitmap->Height(); ++y) {
    TPixel* row = bitmap->Row(y);
    for (std::int32_t x = 0; x < bitmap->Width(); ++x) {
      const std::size_t at =
          (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
      // Alpha is dropped: bytes 0x10, 0x20, 0x30, 0x80 become 0xFF302010.
      row[x] = 0xFF000000u | (std::uint32_t{buffer[at + 2]} << 16) |
               (std::uint32_t{buffer[at + 1]} << 8) | std::uint32_t{buffer[at]};
    }
  }
  return bitmap;
}

}  // namespace rechtecke
