/*
 * Turns the arguments of rechtecke-trace into one checked TTraceOptions. MakeApp binds each option
 * to a field, either of the result or of TExtras, which holds the values that still need
 * converting or a test of whether they were given. ParseTraceOptions runs the parse, carries those
 * values over, resolves a link, and then checks the combinations that no single option can check.
 * Help and version return before these checks. A combination that does not fit ends in
 * std::invalid_argument. TraceUsage builds the same app, so the help lists exactly the options
 * that are parsed.
 */
#include "options.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "cli.h"
#include "form/lesson.h"
#include "toolkit/quoting.h"

namespace rechtecke {

namespace {

// 4294967295, held in 64 bits because it does not fit a signed 32-bit integer; it serves as the
// bound of --seed and in its help text.
constexpr std::int64_t kSeedMax = std::numeric_limits<std::uint32_t>::max();

// The link that `path` holds (standard input for "-"), without the line
// ends after it. Throws std::invalid_argument for a file that cannot be
// read or holds more than the longest link.
std::string ReadLinkFile(const std::string& path) {
  std::ifstream file;
  // Both sources are read through one reference; for "-" the file object stays unopened and
  // unused.
  std::istream& in = path == "-" ? std::cin : file;
  // Binary mode passes line ends through unchanged on every platform; the loop below strips both
  // kinds.
  if (path != "-") file.open(path, std::ios::binary);
  if (!in) {
    throw std::invalid_argument("--link-file: cannot read " + Quoted(path, std::string_view::npos) +
                                ": " + std::strerror(errno));
  }
  // Read one line end's worth past the bound, to tell a link of the longest
  // length and its newline from a longer one.
  std::string link(kLinkLongest + 3, '\0');
  // A link shorter than the buffer sets the stream's fail and end bits, which is the usual case
  // here. So only bad() counts as a read error, and gcount() tells how many bytes are real.
  in.read(link.data(), static_cast<std::streamsize>(link.size()));
  if (in.bad())
    throw std::invalid_argument("--link-file: cannot read " + Quoted(path, std::string_view::npos));
  link.resize(static_cast<std::size_t>(in.gcount()));
  while (!link.empty() && (link.back() == '\n' || link.back() == '\r')) link.pop_back();
  // With a limit of L, a link of L bytes and "\r\n" is read as L + 2 bytes, trimmed to L and
  // accepted. A link of L + 1 bytes keeps its extra byte after trimming and is refused.
  if (link.size() > kLinkLongest) {
    throw std::invalid_argument("--link-file: " + Quoted(path, std::string_view::npos) +
                                " holds more than the " + std::to_string(kLinkLongest) +
                                " bytes that a link may have");
  }
  return link;
}

// What the options write to, besides TTraceOptions itself.
struct TExtras {
  // Empty or zero here does not tell whether an option was given; ParseTraceOptions asks the app's
  // count() for that.
  std::string Algorithm;
  std::int64_t MaxEvaluations = 0;
  std::string Png;
  std::string Link;
  std::string LinkFile;
  bool NoDraw = false;
};

// The app writes into o and x during the parse, so both must outlive it. A field whose option is
// not given keeps its initial value.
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
  AddText(*app, "--algorithm", x.Algorithm,
          "the algorithm of the runs, the window's search (ea) unless given: " + AlgorithmHelp(),
          "an algorithm")
      ->type_name("NAME[:KEY=VALUE...]");
  // The lower bound is one generation of the window's search: Run in main.cpp divides the budget
  // by the population size, so 10 gives 1 generation and 25 gives 2, while less than 10 would give
  // none.
  AddInteger(*app, "--max-evaluations", x.MaxEvaluations, 10,
             std::numeric_limits<std::int64_t>::max() / 2,
             "layouts scored at most per run, for every algorithm (the window's search scores "
             "10 a generation); " +
                 std::to_string(kDefaultMaxEvaluations) + " unless given");
  AddInteger(*app, "--target", o.Target, 0, std::numeric_limits<std::int32_t>::max(),
             "the total at which a run has succeeded and stops (100, the window's; 0 asks for "
             "a layout without overlap)");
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
  // CLI11 looks up the name in excludes() among the options already added, so --link has to be
  // registered before this one.
  AddText(*app, "--link-file", x.LinkFile,
          "replay the link that FILE holds, as --link does, for links too long for a command "
          "line (- reads standard input); at most " +
              std::to_string(kLinkLongest) + " bytes, as the page takes them")
      ->type_name("FILE")
      ->excludes("--link");
  return app;
}

}  // namespace

// The options are bound to throwaway objects, which live until the help text has been made.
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
  // Left unset unless given: Run then goes by MaxGenerations, and RunAlgorithm falls back to
  // kDefaultMaxEvaluations.
  if (app->count("--max-evaluations") > 0) o.MaxEvaluations = x.MaxEvaluations;
  if (app->count("--algorithm") > 0) {
    o.Algorithm = ForOption("--algorithm", [&] { return ParseAlgorithm(x.Algorithm); });
  }
  if (app->count("--max-evaluations") > 0 && app->count("--max-generations") > 0) {
    throw std::invalid_argument(
        "--max-evaluations: the budget is in generations or in evaluations, not both");
  }
  // Comes after --algorithm has been converted, since it compares the chosen name. Naming ea
  // explicitly together with --max-generations is accepted.
  if (app->count("--max-generations") > 0 && o.Algorithm.Name != "ea") {
    throw std::invalid_argument("--max-generations: counts the window's search alone; " +
                                o.Algorithm.Name + " takes --max-evaluations");
  }
  if (app->count("--png") > 0) o.Png = x.Png;

  const bool fromFile = app->count("--link-file") > 0;
  if (fromFile || app->count("--link") > 0) {
    const std::string option = fromFile ? "--link-file" : "--link";
    // The link is the whole search: the page's picture, budget and seed.
    for (const char* other : {"--numbers", "--size", "--variation", "--mutate", "--seed", "--runs",
                              "--width", "--height", "--max-generations", "--no-draw",
                              "--algorithm", "--max-evaluations", "--target"}) {
      // Goes by presence, not by value, so even "--runs 1", which repeats the default, is refused.
      // --summary, --population and --png are not in the list: they shape the output, not the
      // search.
      if (app->count(other) > 0) {
        throw std::invalid_argument(std::string(other) +
                                    ": the link sets the search; leave it out with " + option);
      }
    }
    // Read only after the conflicts are ruled out, so a refused command line does not consume
    // standard input.
    const std::string link = fromFile ? ReadLinkFile(x.LinkFile) : x.Link;
    try {
      o.Link = ParseLink(link);
    } catch (const std::invalid_argument& e) {
      std::error_code error;
      // The overload with an error code does not throw when the text cannot be looked up as a
      // path, for example because it is too long for one. It yields false, and the parser's own
      // message is reported below.
      if (!fromFile && std::filesystem::exists(x.Link, error)) {
        throw std::invalid_argument("--link: " + Quoted(x.Link, std::string_view::npos) +
                                    " names a file; --link-file reads the link a file holds");
      }
      throw std::invalid_argument(option + ": " + e.what());
    }
    // A lesson's step is the search its own link sets up.
    if (o.Link->Lesson > 0) {
      // Lessons count from 1 and the table from 0, so lesson 1 takes entry 0. The replacement
      // happens before the start check, which therefore applies to the step's own link.
      o.Link = ParseLink(kLessonSteps[static_cast<std::size_t>(o.Link->Lesson - 1)].Link);
    }
    // The page shows such a link's bars and waits for a press.
    if (!o.Link->Start) {
      throw std::invalid_argument(
          option +
          ": the link asks for no search (it has no start; the page waits with it for a press "
          "of \"Rechtecke erstellen\"): add &start for the search that press makes");
    }
  }
  // Needs width, height and size together, so it waits until all options are in. With a link these
  // three still hold their defaults, because their options were refused above.
  CheckPictureFits(o.Width, o.Height, o.Parameters.Size, "--size");
  // A summary row stands for a whole run and has no columns for the totals of a single generation.
  if (o.Population && o.Summary) {
    throw std::invalid_argument("--population: goes with the rows per generation, not --summary");
  }
  // main creates its picture only when Draw is set and dereferences it to write the PNG; this
  // check keeps that pointer from being null there.
  if (o.Png && !o.Draw) {
    throw std::invalid_argument("--png: needs the drawing, which --no-draw leaves out");
  }
  return o;
}

}  // namespace rechtecke
