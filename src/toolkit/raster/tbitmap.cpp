#include "toolkit/raster/tbitmap.h"

#include <stdexcept>
#include <string>

#include "toolkit/raster/tcanvas.h"

TBitmap::TBitmap(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
  if (width < 0 || height < 0) {
    throw std::invalid_argument("TBitmap: width and height must not be negative, got " +
                                std::to_string(width) + " x " + std::to_string(height));
  }
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                 ToPixel(clBlack));
  canvas_ = std::make_unique<TCanvas>(*this);
}

TBitmap::~TBitmap() = default;
