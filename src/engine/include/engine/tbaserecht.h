#pragma once

#include <cstdint>

#include "toolkit/raster/tcolor.h"
#include "toolkit/raster/trect.h"

namespace rechtecke {

// One axis-aligned rectangle in picture pixels: a square of a layout (or,
// for the tests' literal painter, the common rectangle of two squares). It
// only stores what it is given: no field is derived from another, nothing is
// checked or clamped. Left and Top are the first column and row covered,
// Right and Bottom one past the last. The centre is kept for squares only.
class TBaseRecht {
 public:
  std::int32_t Left() const { return FLeft; }
  std::int32_t Top() const { return FTop; }
  std::int32_t Right() const { return FRight; }
  std::int32_t Bottom() const { return FBottom; }
  std::int32_t CenterX() const { return FCenterX; }
  std::int32_t CenterY() const { return FCenterY; }
  TColor Color() const { return FColor; }

  void SetLeft(std::int32_t value) { FLeft = value; }
  void SetTop(std::int32_t value) { FTop = value; }
  void SetRight(std::int32_t value) { FRight = value; }
  void SetBottom(std::int32_t value) { FBottom = value; }
  void SetCenterX(std::int32_t value) { FCenterX = value; }
  void SetCenterY(std::int32_t value) { FCenterY = value; }
  void SetColor(TColor value) { FColor = value; }

  // The four edges as one rectangle.
  TRect Bounds() const { return TRect{FLeft, FTop, FRight, FBottom}; }

 private:
  // The record's fields in their order. Nothing reads the edges as one block
  // of memory: Bounds() copies them into a TRect.
  std::int32_t FLeft = 0;
  std::int32_t FTop = 0;
  std::int32_t FRight = 0;
  std::int32_t FBottom = 0;
  std::int32_t FCenterX = 0;
  std::int32_t FCenterY = 0;
  TColor FColor = 0;
};

}  // namespace rechtecke
