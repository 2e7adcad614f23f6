/*
 * Fills the layouts with randomly placed squares and sets a square's edges from its centre;
 * seeding before CreatePopulation does nothing, as there are no layouts to loop over.
 */
#include "engine/population.h"

#include <cassert>

#include "engine/random.h"

namespace rechtecke {

void PlaceSquare(TBaseRecht& square, std::int32_t x, std::int32_t y, std::int32_t s) {
  square.SetCenterX(x);
  square.SetCenterY(y);
  square.SetLeft(square.CenterX() - s);
  square.SetTop(square.CenterY() - s);
  square.SetRight(square.CenterX() + s);
  square.SetBottom(square.CenterY() + s);
}

void TPopulation::CreatePopulation() {
  Layouts.assign(static_cast<std::size_t>(kPopulationSize), TRechtList{});
}

void TPopulation::ClearLayouts() {
  for (auto& layout : Layouts) layout.Clear();
}

// Appends to what a layout already holds, so ClearLayouts must run first for exactly n squares
// each.
void TPopulation::SeedLayouts(std::int32_t n, std::int32_t s, std::int32_t width,
                              std::int32_t height, TRandom& random) {
  assert(n <= 0 || (width - 2 * s >= 1 && height - 2 * s >= 1));
  for (auto& layout : Layouts) {
    for (std::int32_t k = 0; k < n; ++k) {
      TBaseRecht square;
      // With width 100 and s 10 the draw gives 0 to 79, so x is 10 to 89 and Right at most 99.
      const std::int32_t x = s + random.Random(width - 2 * s);
      const std::int32_t y = s + random.Random(height - 2 * s);
      PlaceSquare(square, x, y, s);
      layout.Add(square);
    }
  }
}

}  // namespace rechtecke
