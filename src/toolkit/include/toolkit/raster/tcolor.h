#pragma once

#include <cstdint>

namespace rechtecke {

// A colour as the program writes it: 0x00BBGGRR, red in the lowest byte.
// Mind the order: 0x0000FF (255) is red, 0xFF0000 is blue, the reverse of the
// 0xRRGGBB of the web and of Qt's QRgb. ToPixel turns it into a TPixel.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;

// One pixel of a TBitmap: 0xAARRGGBB with alpha 0xFF, the memory layout that
// image libraries call 32-bit RGB on a little-endian machine.
using TPixel = std::uint32_t;

constexpr TPixel ToPixel(TColor color) {
  const auto bgr = static_cast<std::uint32_t>(color);
  const std::uint32_t red = bgr & 0xFFu;
  const std::uint32_t green = (bgr >> 8) & 0xFFu;
  const std::uint32_t blue = (bgr >> 16) & 0xFFu;
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

}  // namespace rechtecke
