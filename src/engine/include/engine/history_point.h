#pragma once

#include <cstdint>

namespace rechtecke {

// One point of a search's history: the best total after a generation. The
// experiment's runs keep their improvements in these, the window's and the
// page's curves their samples.
struct THistoryPoint {
  std::int32_t Generation = 0;
  std::int32_t BestTotal = 0;
  friend bool operator==(const THistoryPoint&, const THistoryPoint&) = default;
};

}  // namespace rechtecke
