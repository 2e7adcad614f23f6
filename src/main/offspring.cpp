/*
 * Overwrites every layout except the best with a varied copy of it, square by square: each centre
 * is drawn anew or shifted, then clamped to the frame.
 */
#include "main/offspring.h"

#include "main/random.h"

namespace {

// With s 10 and extent 200 the result lies in 10 to 190; if extent is below 2 * s, the upper bound
// wins.
std::int32_t Clamp(std::int32_t value, std::int32_t s, std::int32_t extent) {
  if (value < s) value = s;
  if (value > extent - s) value = extent - s;
  return value;
}

}  // namespace

void Reproduce(std::vector<TRechtList>& layouts, std::int32_t best, const TOffspringParams& p,
               TRandom& random) {
  const TRechtList& parent = layouts[static_cast<std::size_t>(best)];
  const std::int32_t n = parent.Count();
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    // The parent is read by reference for all children, so changing it here would alter the later
    // ones.
    if (static_cast<std::int32_t>(i) == best) continue;
    TRechtList& child = layouts[i];
    for (std::int32_t k = 0; k < n; ++k) {
      std::int32_t x = parent[k].CenterX();
      std::int32_t y = parent[k].CenterY();
      if (random.Random(100) < p.M) {
        x = random.Random(p.W);
        y = random.Random(p.H);
      } else {
        x = x + random.Random(2 * p.V + 1) - p.V;
        y = y + random.Random(2 * p.V + 1) - p.V;
      }
      PlaceSquare(child[k], Clamp(x, p.S, p.W), Clamp(y, p.S, p.H), p.S);
    }
  }
}
