#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "algorithms/algorithm.h"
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
  // The algorithm, the window's search unless another is chosen; its
  // budget in evaluations (none: MaxGenerations for the window's search,
  // kDefaultMaxEvaluations for the others) and the total that ends a run.
  TAlgorithmChoice Algorithm;
  std::optional<std::int64_t> MaxEvaluations;
  std::int32_t Target = 100;
  bool Help = false;
  bool Version = false;
};

// The evaluations a run of an algorithm but the window's search may make
// unless told otherwise: what the window's search makes in its budget of
// generations.
inline constexpr std::int64_t kDefaultMaxEvaluations = std::int64_t{kDefaultMaxGenerations} * 10;

// The text of --help.
std::string TraceUsage();

// Parses args (without the program name). Throws std::invalid_argument with a
// one-line message naming the option and its allowed range.
TTraceOptions ParseTraceOptions(const std::vector<std::string>& args);

}  // namespace rechtecke
