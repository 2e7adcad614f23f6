#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/raster/tcolor.h"

namespace rechtecke {

class TCanvas;

// Which bitmap, and how often its pixels were open for writing: two equal
// stamps mean the same bitmap with the same pixels.
struct TBitmapStamp {
  std::uint64_t Id = 0;
  std::uint64_t Writes = 0;
  friend bool operator==(const TBitmapStamp&, const TBitmapStamp&) = default;
};

// An off-screen picture of fixed size with one persistent canvas: the same
// TCanvas, with the pen and brush last set on it, at every request.
// Every request for writable pixels counts as a change of the picture: its
// stamp tells a painter whether anyone touched the pixels since it looked.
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

  TPixel* Row(std::int32_t y) {
    ++writes_;
    return pixels_.data() + Index(0, y);
  }
  const TPixel* Row(std::int32_t y) const { return pixels_.data() + Index(0, y); }
  const TPixel* Bits() const { return pixels_.data(); }
  TPixel* Bits() {
    ++writes_;
    return pixels_.data();
  }
  TBitmapStamp Stamp() const { return {id_, writes_}; }

 private:
  std::size_t Index(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  std::uint64_t id_;  // unique among all bitmaps of the process
  std::uint64_t writes_ = 0;
  std::int32_t width_;
  std::int32_t height_;
  std::vector<TPixel> pixels_;
  std::unique_ptr<TCanvas> canvas_;
};

}  // namespace rechtecke
