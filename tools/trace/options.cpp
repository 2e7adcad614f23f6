#include "options.h"

#include <limits>
#include <stdexcept>

#include "cli.h"

namespace rechtecke {

namespace {

constexpr std::int64_t kSeedMax = std::numeric_limits<std::uint32_t>::max();

// What the options write to, besides TTraceOptions itself.
struct TExtras {
  std::string Png;
  std::string Link;
  bool NoDraw = false;
};

std::unique_ptr<CLI::App> MakeApp(TTraceOptions& o, TExtras& x) {
  auto app = std::make_unique<CLI::App>(
      "Runs the square layout search headless, as presses of \"Rechtecke erstellen\" would,\n"
      "and prints one CSV row per generation (run,generation,best_index,best_total) or,\n"
      "with --summary, one per run (run,generations,best_total,seconds). Rows leave as\n"
      "they are made.",
      "rechtecke-trace");
  app->set_version_flag("--version", VersionText("rechtecke-trace"), "show the version");
  AddParameters(*app, o.Parameters);
  AddPictureSize(*app, o.Width, o.Height);
  AddInteger(*app, "--runs", o.Runs, 1, 1000, "searches one after another, 1..1000 (1)");
  AddMaxGenerations(*app, o.MaxGenerations);
  AddInteger(*app, "--seed", o.Seed, 0, kSeedMax,
             "random state at the start of the first run, 0.." + std::to_string(kSeedMax) +
                 " (0: the window's own sequence)");
  app->add_flag("--summary", o.Summary, "one row per run instead of one per generation");
  app->add_flag("--population", o.Population,
                "every layout's total in each row as well: total_1 .. total_10, in the "
                "layouts' order");
  app->add_flag("--no-draw", x.NoDraw, "leave the drawing of the best layout out");
  AddText(*app, "--png", x.Png, "write the last picture as a PNG file")->type_name("FILE");
  AddText(*app, "--link", x.Link,
          "replay the page's search of this link (its whole address or its query), bar "
          "changes included; the link sets what the other search options would",
          "a link")
      ->type_name("URL");
  return app;
}

}  // namespace

std::string TraceUsage() {
  TTraceOptions o;
  TExtras x;
  return MakeApp(o, x)->help();
}

TTraceOptions ParseTraceOptions(const std::vector<std::string>& args) {
  TTraceOptions o;
  TExtras x;
  const auto app = MakeApp(o, x);
  switch (ParseCommandLine(*app, args)) {
    case TParseResult::kHelp:
      o.Help = true;
      return o;
    case TParseResult::kVersion:
      o.Version = true;
      return o;
    case TParseResult::kRun:
      break;
  }
  o.Draw = !x.NoDraw;
  if (app->count("--png") > 0) o.Png = x.Png;

  if (app->count("--link") > 0) {
    // The link is the whole search: the page's picture, budget and seed.
    for (const char* option : {"--numbers", "--size", "--variation", "--mutate", "--seed", "--runs",
                               "--width", "--height", "--max-generations", "--no-draw"}) {
      if (app->count(option) > 0) {
        throw std::invalid_argument(std::string(option) +
                                    ": the link sets the search; leave it out with --link");
      }
    }
    try {
      o.Link = ParseLink(x.Link);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument(std::string("--link: ") + e.what());
    }
    o.Link->Start = true;
  }
  CheckPictureFits(o.Width, o.Height, o.Parameters.Size, "--size");
  if (o.Population && o.Summary) {
    throw std::invalid_argument("--population: goes with the rows per generation, not --summary");
  }
  if (o.Png && !o.Draw) {
    throw std::invalid_argument("--png: needs the drawing, which --no-draw leaves out");
  }
  return o;
}

}  // namespace rechtecke
