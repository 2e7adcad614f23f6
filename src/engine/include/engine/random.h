#pragma once

#include <cassert>
#include <cstdint>

namespace rechtecke {

// The program's one pseudo-random source. It starts from state 0 and is never
// seeded from the clock, so every start of the program draws the same
// sequence. Seeding and breeding share one instance.
class TRandom {
 public:
  TRandom() = default;
  // Starts the sequence from another state; the tools use this to run
  // independent searches. State 0 is the program's own start.
  explicit TRandom(std::uint32_t state) : state_(state) {}

  // An integer from 0 to n - 1 for a positive n: the state advances by one
  // linear congruential step, and the result is the upper 32 bits of
  // state * n.
  std::int32_t Random(std::int32_t n) {
    assert(n > 0 && "Random requires a positive n");
    state_ = state_ * kMultiplier + 1u;
    const std::uint64_t product = std::uint64_t{state_} * static_cast<std::uint64_t>(n);
    return static_cast<std::int32_t>(product >> 32);
  }

  std::uint32_t State() const { return state_; }

 private:
  static constexpr std::uint32_t kMultiplier = 134775813u;
  std::uint32_t state_ = 0;
};

}  // namespace rechtecke
