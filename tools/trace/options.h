#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line of rechtecke-trace.
struct TraceOptions {
  std::int32_t numbers = 20;
  std::int32_t size = 30;
  std::int32_t variation = 10;
  std::int32_t mutate = 1;
  std::int32_t width = 409;
  std::int32_t height = 393;
  std::int32_t runs = 1;
  std::int32_t maxGenerations = 100000;
  bool summary = false;
  bool draw = true;
  std::optional<std::string> png;
  bool help = false;
};

extern const char* const kTraceUsage;

// Parses args (without the program name). Throws std::invalid_argument with a
// one-line message naming the option and its allowed range.
TraceOptions ParseTraceOptions(const std::vector<std::string>& args);
