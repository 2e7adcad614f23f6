#pragma once

#include <cstdint>
#include <vector>

#include "engine/population.h"

class TRandom;

// What breeding reads once at its start: the mutation rate m in percent, the
// variation width v, the half side s of every child square, and the size of
// the picture.
struct TOffspringParams {
  std::int32_t M = 1;
  std::int32_t V = 10;
  std::int32_t S = 30;
  std::int32_t W = 409;
  std::int32_t H = 393;
};

// Rewrites every layout but layouts[best] in place as a mutated copy of it.
// Per child square, in ascending layout and square order, three draws:
// r = Random(100); if r < m the centre is re-placed at (Random(W), Random(H)),
// otherwise shifted by Random(2v + 1) - v in x, then in y. The centre is then
// clamped to s .. W - s and s .. H - s and the edges set from it. The best
// layout is not touched; nothing is allocated.
void Reproduce(std::vector<TRechtList>& layouts, std::int32_t best, const TOffspringParams& p,
               TRandom& random);
