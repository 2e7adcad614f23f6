#pragma once

// The bootstrap's own stream and percentiles, private to the experiment
// library: every resampled interval draws and reads its resamples this way,
// so that an interval depends on nothing but its runs and its seed.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace rechtecke {

// splitmix64: a stream of its own, the same on every machine.
struct TSplitMix {
  std::uint64_t State;
  std::uint64_t operator()() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // An index below n (at most 2^32) from the top 32 bits of a draw, by
  // multiply-shift.
  std::size_t Below(std::uint64_t n) {
    return static_cast<std::size_t>((((*this)() >> 32) * n) >> 32);
  }
};

// The value share of the way through sorted values: the ceil(share n)-th,
// the first for a share of 0.
inline double SortedAt(const std::vector<double>& sorted, double share) {
  const double place = std::ceil(share * static_cast<double>(sorted.size()));
  const auto i = static_cast<std::size_t>(std::max(1.0, place)) - 1;
  return sorted[std::min(i, sorted.size() - 1)];
}

// The values at 2.5 % and 97.5 % of the way through values, which it sorts.
inline std::pair<double, double> Percentiles95(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  return {SortedAt(values, 0.025), SortedAt(values, 0.975)};
}

}  // namespace rechtecke
