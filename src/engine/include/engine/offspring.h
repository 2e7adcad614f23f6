#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/parameters.h"
#include "engine/population.h"

namespace rechtecke {

// What breeding reads once at its start: the mutation rate m in percent, the
// variation width v, the half side s of every child square, and the size of
// the picture.
struct TOffspringParams {
  std::int32_t M = kMutate.Start;
  std::int32_t V = kVariation.Start;
  std::int32_t S = kSize.Start;
  std::int32_t W = kPictureWidth;
  std::int32_t H = kPictureHeight;
};

// What breeding reads of a setting in a picture of width x height.
inline TOffspringParams OffspringParams(const TParameters& p, std::int32_t width,
                                        std::int32_t height) {
  return {.M = p.Mutate, .V = p.Variation, .S = p.Size, .W = width, .H = height};
}

// Rewrites every layout but layouts[best] in place as a mutated copy of it.
// Per child square, in ascending layout and square order, three draws:
// r = Random(100); if r < m the centre is re-placed at (Random(W), Random(H)),
// otherwise shifted by Random(2v + 1) - v in x, then in y. The centre is then
// clamped to s .. W - s and s .. H - s and the edges set from it. The best
// layout is not touched; nothing is allocated.
void Reproduce(std::vector<TRechtList>& layouts, std::int32_t best, const TOffspringParams& p,
               TRandom& random);

// How breeding made a square: the parent's square kept (the best layout, or
// a population just seeded), its centre shifted by the variation's draw, or
// thrown to a new random place by the mutation rate's.
enum class TSquareMove : std::uint8_t { kKept, kShifted, kReplaced };

// Reproduce, the same draws and squares, that also tells how it made every
// square: moves[i * n + k] for square k of layout i, n squares a layout
// (kKept for the best layout's). Needs moves.size() == layouts.size() * n.
void Reproduce(std::vector<TRechtList>& layouts, std::int32_t best, const TOffspringParams& p,
               TRandom& random, std::span<TSquareMove> moves);

}  // namespace rechtecke
