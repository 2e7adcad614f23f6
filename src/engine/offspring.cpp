#include "engine/offspring.h"

#include <cassert>

#include "engine/random.h"

namespace rechtecke {

namespace {

// Keeps a bred centre in s .. extent - s, so the square may touch the far
// edge: one place more than seeding gives (s .. extent - s - 1, from a draw
// over extent - 2s values). The two ranges differ on purpose; both are the
// search's own rules and the trace and window agree on them.
std::int32_t Clamp(std::int32_t value, std::int32_t s, std::int32_t extent) {
  if (value < s) value = s;
  if (value > extent - s) value = extent - s;
  return value;
}

// Breeding, with `record(i, k, move)` told how square k of layout i was
// made. The plain Reproduce passes a recorder that does nothing, which the
// compiler removes: it costs nothing.
template <class TRecord>
void Breed(std::vector<TRechtList>& layouts, std::int32_t best, const TOffspringParams& p,
           TRandom& random, TRecord record) {
  assert(best >= 0 && static_cast<std::size_t>(best) < layouts.size());
  const TRechtList& parent = layouts[static_cast<std::size_t>(best)];
  const std::int32_t n = parent.Count();
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    if (static_cast<std::int32_t>(i) == best) {
      for (std::int32_t k = 0; k < n; ++k) record(i, k, TSquareMove::kKept);
      continue;
    }
    TRechtList& child = layouts[i];
    assert(child.Count() == n && "every layout holds the same number of squares");
    for (std::int32_t k = 0; k < n; ++k) {
      std::int32_t x = parent[k].CenterX();
      std::int32_t y = parent[k].CenterY();
      if (random.Random(100) < p.M) {
        x = random.Random(p.W);
        y = random.Random(p.H);
        record(i, k, TSquareMove::kReplaced);
      } else {
        x = x + random.Random(2 * p.V + 1) - p.V;
        y = y + random.Random(2 * p.V + 1) - p.V;
        record(i, k, TSquareMove::kShifted);
      }
      PlaceSquare(child[k], Clamp(x, p.S, p.W), Clamp(y, p.S, p.H), p.S);
    }
  }
}

}  // namespace

void Reproduce(std::vector<TRechtList>& layouts, std::int32_t best, const TOffspringParams& p,
               TRandom& random) {
  Breed(layouts, best, p, random, [](std::size_t, std::int32_t, TSquareMove) {});
}

void Reproduce(std::vector<TRechtList>& layouts, std::int32_t best, const TOffspringParams& p,
               TRandom& random, std::span<TSquareMove> moves) {
  const auto n = static_cast<std::size_t>(layouts.empty() ? 0 : layouts.front().Count());
  assert(moves.size() == layouts.size() * n);
  Breed(layouts, best, p, random, [&](std::size_t i, std::int32_t k, TSquareMove move) {
    moves[i * n + static_cast<std::size_t>(k)] = move;
  });
}

}  // namespace rechtecke
