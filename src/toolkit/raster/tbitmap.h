#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/raster/tcolor.h"

class TCanvas;

// An off-screen picture of fixed size with one persistent canvas: the same
// TCanvas, with the pen and brush last set on it, at every request.
class TBitmap {
 public:
  // A new bitmap of width x height pixels, all black.
  TBitmap(std::int32_t width, std::int32_t height);
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  TCanvas& Canvas() { return *canvas_; }

  TPixel Pixel(std::int32_t x, std::int32_t y) const { return pixels_[Index(x, y)]; }
  TPixel* Row(std::int32_t y) { return pixels_.data() + Index(0, y); }
  const TPixel* Row(std::int32_t y) const { return pixels_.data() + Index(0, y); }
  const TPixel* Bits() const { return pixels_.data(); }
  TPixel* Bits() { return pixels_.data(); }

 private:
  std::size_t Index(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  std::int32_t width_;
  std::int32_t height_;
  std::vector<TPixel> pixels_;
  std::unique_ptr<TCanvas> canvas_;
};
