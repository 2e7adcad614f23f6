#pragma once

// The numbers of the result files: quantiles and the one way a double is
// written.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace rechtecke {

// Quantile of any sorted numbers that doubles hold exactly, by linear
// interpolation between order statistics: position (n - 1) * p. Requires at
// least one value.
template <typename Values>
double Interpolated(const Values& sorted, double p) {
  assert(!sorted.empty() && std::is_sorted(sorted.begin(), sorted.end()));
  const double position = static_cast<double>(sorted.size() - 1) * p;
  const auto below = static_cast<std::size_t>(std::floor(position));
  const double fraction = position - static_cast<double>(below);
  const auto at = [&sorted](std::size_t i) { return static_cast<double>(sorted[i]); };
  if (below + 1 >= sorted.size()) return at(below);
  return at(below) + fraction * (at(below + 1) - at(below));
}

double Quantile(std::span<const double> sorted, double p);
double Quantile(const std::vector<double>& sorted, double p);

// The shortest plain decimal that reads back as the same double: 40, 40.5,
// 40.25, 0.000017.
std::string FormatNumber(double value);

}  // namespace rechtecke
