#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/raster/tbitmap.h"
#include "toolkit/raster/tcolor.h"

namespace rechtecke {

// The pixel at (x, y) of a bitmap, as the tests read it.
inline TPixel PixelAt(const TBitmap& bitmap, std::int32_t x, std::int32_t y) {
  return bitmap.Bits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.Width()) +
                       static_cast<std::size_t>(x)];
}

// A pixel as the program's colour 0x00BBGGRR: ToPixel turned back.
constexpr TColor ToColor(TPixel pixel) {
  const std::uint32_t red = (pixel >> 16) & 0xFFu;
  const std::uint32_t green = (pixel >> 8) & 0xFFu;
  const std::uint32_t blue = pixel & 0xFFu;
  return static_cast<TColor>(red | (green << 8) | (blue << 16));
}

}  // namespace rechtecke
