#include "experiment/numbers.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace rechtecke {

double Quantile(std::span<const double> sorted, double p) {
  return Interpolated(sorted, p);
}

double Quantile(const std::vector<double>& sorted, double p) {
  return Quantile(std::span<const double>(sorted), p);
}

std::string FormatNumber(double value) {
#if defined(__cpp_lib_to_chars)
  // Room for every double in plain decimal: 309 digits before the point of
  // the largest, 327 after it of the smallest.
  char text[400];
  const auto [end, ec] =
      std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed);
  if (ec != std::errc{}) throw std::logic_error("FormatNumber: no room for a double");
  return std::string(text, end);
#else
  // A standard library without floating-point to_chars (the page's): the
  // fewest significant digits that read back as the same double, written
  // out in plain decimal as to_chars does.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char scientific[40];
  for (int precision = 0; precision <= 17; ++precision) {
    std::snprintf(scientific, sizeof scientific, "%.*e", precision, value);
    if (std::strtod(scientific, nullptr) == value) break;
  }
  const std::string_view text(scientific);
  const bool negative = text.front() == '-';
  const std::size_t mark = text.find('e');
  std::string digits;
  for (const char c : text.substr(negative ? 1 : 0, mark - (negative ? 1 : 0))) {
    if (c != '.') digits += c;
  }
  const int exponent = std::atoi(scientific + mark + 1);
  std::string plain = negative ? "-" : "";
  if (exponent < 0) {
    plain += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      plain += digits + std::string(whole - digits.size(), '0');
    } else {
      plain += digits.substr(0, whole) + '.' + digits.substr(whole);
    }
  }
  return plain;
#endif
}

}  // namespace rechtecke
