#include "options.h"

#include <limits>
#include <stdexcept>

#include "cli.h"

namespace {

constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kSeedMax = std::numeric_limits<std::uint32_t>::max();

// What the options write to, besides TraceOptions itself.
struct Extras {
  std::string png;
  bool noDraw = false;
};

std::unique_ptr<CLI::App> MakeApp(TraceOptions& o, Extras& x) {
  auto app = std::make_unique<CLI::App>(
      "Runs the square layout search headless, as presses of \"Rechtecke erstellen\" would,\n"
      "and prints one CSV row per generation (run,generation,best_index,best_total) or,\n"
      "with --summary, one per run (run,generations,best_total,seconds). Rows leave as\n"
      "they are made.",
      "rechtecke-trace");
  app->set_version_flag("--version", VersionText("rechtecke-trace"), "show the version");
  AddParameter(*app, kNumbers, o.numbers, "squares per layout");
  AddParameter(*app, kSize, o.size, "half the side of a square");
  AddParameter(*app, kVariation, o.variation, "largest shift by mutation");
  AddParameter(*app, kMutate, o.mutate, "chance of a new random place in percent");
  AddInteger(*app, "--width", o.width, 1, kMaxPictureSide,
             "picture width, 1.." + std::to_string(kMaxPictureSide) + ", W - 2S >= 1 (" +
                 std::to_string(kPictureWidth) + ")");
  AddInteger(*app, "--height", o.height, 1, kMaxPictureSide,
             "picture height, 1.." + std::to_string(kMaxPictureSide) + ", H - 2S >= 1 (" +
                 std::to_string(kPictureHeight) + ")");
  AddInteger(*app, "--runs", o.runs, 1, 1000, "searches one after another, 1..1000 (1)");
  AddInteger(*app, "--max-generations", o.maxGenerations, 1, kIntMax,
             "generations at most per run, 1.." + std::to_string(kIntMax) + " (100000)");
  AddInteger(*app, "--seed", o.seed, 0, kSeedMax,
             "random state at the start of the first run, 0.." + std::to_string(kSeedMax) +
                 " (0: the window's own sequence)");
  app->add_flag("--summary", o.summary, "one row per run instead of one per generation");
  app->add_flag("--no-draw", x.noDraw, "leave the drawing of the best layout out");
  AddText(*app, "--png", x.png, "write the last picture as a PNG file")->type_name("FILE");
  return app;
}

}  // namespace

std::string TraceUsage() {
  TraceOptions o;
  Extras x;
  return MakeApp(o, x)->help();
}

TraceOptions ParseTraceOptions(const std::vector<std::string>& args) {
  TraceOptions o;
  Extras x;
  const auto app = MakeApp(o, x);
  switch (ParseCommandLine(*app, args)) {
    case TParseResult::kHelp:
      o.help = true;
      return o;
    case TParseResult::kVersion:
      o.version = true;
      return o;
    case TParseResult::kRun:
      break;
  }
  o.draw = !x.noDraw;
  if (app->count("--png") > 0) o.png = x.png;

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
