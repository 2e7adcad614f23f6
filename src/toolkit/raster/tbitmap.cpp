/*
 * Sets up a bitmap with a number of its own, black pixels and a canvas bound to it.
 */
#include "toolkit/raster/tbitmap.h"

#include <atomic>
#include <stdexcept>
#include <string>

#include "toolkit/raster/tcanvas.h"

namespace rechtecke {

namespace {

std::uint64_t NewBitmapId() {
  static std::atomic<std::uint64_t> last{0};
  // Numbers start at 1; the atomic add keeps them distinct across threads, and no other data
  // depends on its order.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

TBitmap::TBitmap(std::int32_t width, std::int32_t height)
    : id_(NewBitmapId()), width_(width), height_(height) {
  // Comes before the casts to size_t, which would turn a negative into a huge size; zero passes
  // and gives no pixels.
  if (width < 0 || height < 0) {
    throw std::invalid_argument("TBitmap: width and height must not be negative, got " +
                                std::to_string(width) + " x " + std::to_string(height));
  }
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                 ToPixel(clBlack));
  canvas_ = std::make_unique<TCanvas>(*this);
}

TBitmap::~TBitmap() = default;

}  // namespace rechtecke
