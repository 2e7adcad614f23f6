#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/parameters.h"
#include "form/link.h"

namespace rechtecke {

// The command line of rechtecke-trace.
struct TTraceOptions {
  TParameters Parameters;
  std::int32_t Width = kPictureWidth;
  std::int32_t Height = kPictureHeight;
  std::int32_t Runs = 1;
  std::int32_t MaxGenerations = kDefaultMaxGenerations;
  std::uint32_t Seed = 0;
  bool Summary = false;
  bool Population = false;  // every layout's total in each row
  bool Draw = true;
  std::optional<std::string> Png;
  // A page's link: its one search, replayed as the page makes it.
  std::optional<TLink> Link;
  bool Help = false;
  bool Version = false;
};

// The text of --help.
std::string TraceUsage();

// Parses args (without the program name). Throws std::invalid_argument with a
// one-line message naming the option and its allowed range.
TTraceOptions ParseTraceOptions(const std::vector<std::string>& args);

}  // namespace rechtecke
