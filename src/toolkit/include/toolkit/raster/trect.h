#pragma once

#include <algorithm>
#include <cstdint>

namespace rechtecke {

// A rectangle in pixels, half-open: it covers the columns Left .. Right - 1
// and the rows Top .. Bottom - 1.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;

  friend bool operator==(const TRect&, const TRect&) = default;
};

// Intersects a and b. Returns true, and writes the common rectangle into dst,
// exactly when they share at least one pixel: rectangles that only touch
// along an edge or at a corner, and empty ones, do not intersect. After a
// false result dst holds no defined value.
inline bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
  dst.Left = std::max(a.Left, b.Left);
  dst.Top = std::max(a.Top, b.Top);
  dst.Right = std::min(a.Right, b.Right);
  dst.Bottom = std::min(a.Bottom, b.Bottom);
  return dst.Left < dst.Right && dst.Top < dst.Bottom;
}

}  // namespace rechtecke
