// The value-list parser: any text is parsed or refused with
// std::invalid_argument, never overflows, and what it parses lies in range,
// without repeats and within the cap.

#include <cstddef>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

#include "common.h"
#include "experiment/value_list.h"

using namespace rechtecke;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& [lo, hi] : {std::pair<std::int32_t, std::int32_t>{0, 50},
                               std::pair<std::int32_t, std::int32_t>{0, 2147483647}}) {
    try {
      const std::vector<std::int32_t> values = ParseValueList(text, lo, hi, 1000);
      Require(!values.empty() && values.size() <= 1000);
      std::set<std::int32_t> seen;
      for (const std::int32_t v : values) Require(v >= lo && v <= hi && seen.insert(v).second);
    } catch (const std::invalid_argument&) {
    }
  }
  return 0;
}
