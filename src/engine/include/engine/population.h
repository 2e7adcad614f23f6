#pragma once

#include <cstdint>
#include <vector>

#include "engine/tbaserecht.h"
#include "toolkit/tlist.h"

namespace rechtecke {

class TRandom;

using TRechtList = TList<TBaseRecht>;

inline constexpr std::int32_t kPopulationSize = 10;

// The candidate layouts of the search. Layouts[i] holds the squares of
// layout i. Every layout holds the same number of squares; a square's
// position in its list is its identity. Scoring keeps no overlap records:
// totals come straight from the squares' edges.
class TPopulation {
 public:
  // Ten empty layouts; PopulationSize() becomes 10.
  void CreatePopulation();

  // Empties every layout; the lists stay in their slots.
  void ClearLayouts();

  // Fills every layout, in ascending order, with n new squares of half side s
  // at random places inside a width x height picture: per square one draw
  // over width - 2s values for the x centre, then one over height - 2s for the
  // y centre. Nothing happens for n <= 0. Requires width - 2s >= 1 and
  // height - 2s >= 1.
  void SeedLayouts(std::int32_t n, std::int32_t s, std::int32_t width, std::int32_t height,
                   TRandom& random);

  // The number of layouts: 0 until CreatePopulation, then 10.
  std::int32_t PopulationSize() const { return static_cast<std::int32_t>(Layouts.size()); }

  std::vector<TRechtList> Layouts;
};

// Moves a square to centre (x, y) with half side s: centre first, then the
// edges computed from it, each through its setter.
void PlaceSquare(TBaseRecht& square, std::int32_t x, std::int32_t y, std::int32_t s);

}  // namespace rechtecke
