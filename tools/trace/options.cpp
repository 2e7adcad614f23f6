#include "options.h"

#include <charconv>
#include <limits>
#include <stdexcept>

const char* const kTraceUsage =
    "usage: rechtecke-trace [--numbers N] [--size S] [--variation V] [--mutate M]\n"
    "                       [--width W] [--height H] [--runs R] [--max-generations G]\n"
    "                       [--summary] [--no-draw] [--png FILE] [--help]\n"
    "\n"
    "Runs the square layout search headless, as presses of \"Rechtecke erstellen\"\n"
    "would, and prints one CSV row per generation (run,generation,best_index,best_total)\n"
    "or, with --summary, one per run (run,generations,best_total,seconds).\n"
    "\n"
    "  --numbers N          squares per layout, 1..100 (20)\n"
    "  --size S             half the side of a square, 0..100 (30)\n"
    "  --variation V        largest shift by mutation, 1..100 (10)\n"
    "  --mutate M           chance of a new random place in percent, 0..50 (1)\n"
    "  --width W            picture width, 1..4096, W - 2S >= 1 (409)\n"
    "  --height H           picture height, 1..4096, H - 2S >= 1 (393)\n"
    "  --runs R             searches one after another, 1..1000 (1)\n"
    "  --max-generations G  generations at most per run, >= 1 (100000)\n"
    "  --summary            one row per run instead of one per generation\n"
    "  --no-draw            leave the drawing of the best layout out\n"
    "  --png FILE           write the last picture as a PNG\n"
    "  --help               show this text\n";

namespace {

struct Range {
  std::int64_t lo;
  std::int64_t hi;
};

[[noreturn]] void Reject(const std::string& option, Range range, const std::string& got) {
  std::string allowed = "from " + std::to_string(range.lo);
  allowed += range.hi == std::numeric_limits<std::int32_t>::max()
                 ? " upwards"
                 : " to " + std::to_string(range.hi);
  throw std::invalid_argument(option + ": expected an integer " + allowed + ", got '" + got + "'");
}

std::int32_t ParseInteger(const std::string& option, const std::string& text, Range range) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc{} || ptr != end || value < range.lo || value > range.hi) {
    Reject(option, range, text);
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

TraceOptions ParseTraceOptions(const std::vector<std::string>& args) {
  TraceOptions o;
  constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
  struct Numeric {
    const char* name;
    std::int32_t* target;
    Range range;
  };
  const Numeric numeric[] = {
      {"--numbers", &o.numbers, {1, 100}},
      {"--size", &o.size, {0, 100}},
      {"--variation", &o.variation, {1, 100}},
      {"--mutate", &o.mutate, {0, 50}},
      {"--width", &o.width, {1, 4096}},
      {"--height", &o.height, {1, 4096}},
      {"--runs", &o.runs, {1, 1000}},
      {"--max-generations", &o.maxGenerations, {1, kIntMax}},
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      o.help = true;
      return o;
    }
    if (arg == "--summary") {
      o.summary = true;
      continue;
    }
    if (arg == "--no-draw") {
      o.draw = false;
      continue;
    }
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + ": missing value");
      return args[++i];
    };
    if (arg == "--png") {
      o.png = value();
      if (o.png->empty()) throw std::invalid_argument("--png: expected a file name, got ''");
      continue;
    }
    bool known = false;
    for (const Numeric& n : numeric) {
      if (arg == n.name) {
        *n.target = ParseInteger(arg, value(), n.range);
        known = true;
        break;
      }
    }
    if (!known) throw std::invalid_argument("unknown option '" + arg + "' (see --help)");
  }

  if (o.width - 2 * o.size < 1) {
    throw std::invalid_argument("--width: must exceed twice --size (" + std::to_string(2 * o.size) +
                                "), got " + std::to_string(o.width));
  }
  if (o.height - 2 * o.size < 1) {
    throw std::invalid_argument("--height: must exceed twice --size (" +
                                std::to_string(2 * o.size) + "), got " + std::to_string(o.height));
  }
  if (o.png && !o.draw) {
    throw std::invalid_argument("--png: needs the drawing, which --no-draw leaves out");
  }
  return o;
}
