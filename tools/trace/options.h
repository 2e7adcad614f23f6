#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/parameters.h"

// The command line of rechtecke-trace.
struct TraceOptions {
  std::int32_t numbers = kNumbers.Start;
  std::int32_t size = kSize.Start;
  std::int32_t variation = kVariation.Start;
  std::int32_t mutate = kMutate.Start;
  std::int32_t width = kPictureWidth;
  std::int32_t height = kPictureHeight;
  std::int32_t runs = 1;
  std::int32_t maxGenerations = 100000;
  std::uint32_t seed = 0;
  bool summary = false;
  bool draw = true;
  std::optional<std::string> png;
  bool help = false;
  bool version = false;
};

// The text of --help.
std::string TraceUsage();

// Parses args (without the program name). Throws std::invalid_argument with a
// one-line message naming the option and its allowed range.
TraceOptions ParseTraceOptions(const std::vector<std::string>& args);
