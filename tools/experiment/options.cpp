/*
 * Turns the command line into a TExperimentOptions whose mode says what to do: run, merge, export,
 * tune, or show the help or version. ParseExperimentOptions declares the options of the main
 * command and its three subcommands, lets ParseCommandLine fill the variables behind them, and
 * then takes the branch of the subcommand that was typed. Lists, sizes and shards arrive as text
 * and are parsed only afterwards, with ForOption putting the option's name before an error. For a
 * run, rules that join several options come last, because they need the finished values.
 */
#include "options.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <thread>

#include "cli.h"
#include "experiment/value_list.h"
#include "toolkit/quoting.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace {

// Held in 64 bits because AddInteger takes signed 64-bit bounds; 4294967295 would not fit a signed
// 32-bit one.
constexpr std::int64_t kSeedMax = std::numeric_limits<std::uint32_t>::max();
constexpr int kMaxJobs = 256;

int DefaultJobs() {
  // The library returns 0 when it cannot tell the number of processors, and then one job is used.
  // The cap keeps the default inside the range that --jobs itself accepts: 300 processors give 256
  // jobs.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min<unsigned>(n, kMaxJobs));
}

// The texts of the list options, parsed after CLI11 has collected them.
struct TLists {
  std::array<std::string, kParameters.size()> Values;  // in the order of kParameters
  // One shard with remainder 0, which every run number leaves when divided by 1, so without
  // --shard the whole experiment runs.
  std::string Shard = "0/1";
};

void AddList(CLI::App& app, const TParameter& p, std::string& target) {
  // The default is stored as text, so List later parses it on the same path as a typed value.
  // CLI11 overwrites it only when the option is given.
  target = std::to_string(p.Start);
  AddText(app, p.Option, target,
          std::string(p.Help) + ": values and ranges a:b or a:b:step, each " +
              std::to_string(p.Min) + ".." + std::to_string(p.Max) + " (" +
              std::to_string(p.Start) + ")",
          "a list of values")
      ->type_name("LIST");
}

std::vector<std::int32_t> List(const TParameter& p, const std::string& text) {
  return ForOption(p.Option, [&] { return ParseValueList(text, p.Min, p.Max); });
}

// "algorithm=NAME,variation=V,mutate=M", any part left out: the
// reference's values, checked against the lists by CheckExperiment (the
// algorithm, which may hold '=' and ':' but no ',', here).
void ParseReference(const std::string& text, TExperiment& e) {
  // One flag for each key, to catch a key that is given twice.
  bool variation = false, mutate = false, algorithm = false;
  for (const std::string& part : Split(text, ',')) {
    const auto equals = part.find('=');
    // Without an equals sign the position is npos and the key becomes the whole part; the
    // condition below refuses that case before the value is cut out.
    const std::string key = part.substr(0, equals);
    // Any key but the first two lands on the algorithm flag, even an unknown one, so the condition
    // below still has to test the name. As seen is a reference, setting it marks the flag itself:
    // in "mutate=1,mutate=2" the second part finds it set and is refused.
    bool& seen = key == "variation" ? variation : key == "mutate" ? mutate : algorithm;
    if (equals == std::string::npos ||
        (key != "variation" && key != "mutate" && key != "algorithm") || seen) {
      throw std::invalid_argument(
          "expected algorithm=NAME,variation=V,mutate=M (any may be left out), got " +
          Quoted(text));
    }
    seen = true;
    if (key == "algorithm") {
      // The search covers the algorithms already in the experiment, so --algorithm must be applied
      // before --reference. Only the first equals sign splits the part:
      // "algorithm=anneal:start=400" looks up "anneal:start=400".
      e.ReferenceAlgorithm = FindAlgorithm(e, part.substr(equals + 1));
      if (!e.ReferenceAlgorithm) {
        throw std::invalid_argument("algorithm " + part.substr(equals + 1) +
                                    " is not among --algorithm");
      }
      continue;
    }
    const TParameter& p = key == "variation" ? kVariation : kMutate;
    // Checks only the parameter's full range. The caller wraps the call in ForOption too, so an
    // error names both levels, as in "--reference: variation: expected an integer ...".
    const auto value =
        ForOption(key, [&] { return ParseIntegerIn(part.substr(equals + 1), p.Min, p.Max); });
    (key == "variation" ? e.ReferenceVariation : e.ReferenceMutate) =
        static_cast<std::int32_t>(value);
  }
}

// A size in bytes: digits, then k, M, G or T for 10^3, 10^6, 10^9 or 10^12.
std::uint64_t ParseByteSize(const std::string& text) {
  // The order matters, as a letter's position decides how often the scale is multiplied by 1000:
  // once for k at position 0, three times for G at position 2.
  const std::string units = "kMGT";
  // back() must not be called on an empty string, so that case is sorted out first and goes on as
  // a text without a unit.
  const std::size_t unit = text.empty() ? std::string::npos : units.find(text.back());
  const std::string digits = unit == std::string::npos ? text : text.substr(0, text.size() - 1);
  std::uint64_t scale = 1;
  // For "20G" the unit is 2, so i takes the values 0, 1 and 2 and the scale becomes 10^9; with the
  // digits "20" the result is 20000000000. Without a unit the loop does not run and the scale
  // stays 1.
  for (std::size_t i = 0; unit != std::string::npos && i <= unit; ++i) scale *= 1000;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  try {
    // Dividing the upper limit by the scale first keeps the product below from overflowing. With G
    // the largest number accepted is 9223372036, and 9223372037G is refused.
    const auto value = static_cast<std::uint64_t>(
        ParseIntegerIn(digits, 1, kMost / static_cast<std::int64_t>(scale)));
    return value * scale;
  } catch (const std::invalid_argument&) {
    // Replaces the inner message, which would show the digits without their unit and a range that
    // depends on that unit.
    throw std::invalid_argument("expected a size in bytes such as 20000000000 or 20G, got '" +
                                text + "'");
  }
}

void AddMaxOutputSize(CLI::App& app, std::string& target) {
  // Set beforehand, so ParseByteSize gets a valid text even when the option is not given.
  target = "10G";
  AddText(app, "--max-output-size", target,
          "refuse before the first run when the result files would take more, or more than "
          "the free space (10G; k, M, G, T: 10^3 .. 10^12 bytes)",
          "a size")
      ->type_name("BYTES");
}

}  // namespace

TExperimentOptions ParseExperimentOptions(const std::vector<std::string>& args) {
  TExperimentOptions o;
  // Refers to the experiment inside o, so whatever the options write through e is part of the
  // result.
  TExperiment& e = o.Experiment;
  // The options keep references to these texts and to the local variables declared further down,
  // so all of them have to stay in scope until ParseCommandLine has returned.
  TLists lists;
  o.Jobs = DefaultJobs();

  CLI::App app(
      "Runs many independent searches of the square layout engine: every setting of the\n"
      "cross product of the four lists, REPEAT times each, JOBS at a time, and writes\n"
      "runs.csv, summary.csv, comparison.csv, targets.csv, history.csv, omnibus.csv\n"
      "(with two or more problems also ranking.csv and friedman.csv), experiment.json\n"
      "and checksums.csv into DIR. An interrupted experiment resumes when started\n"
      "again with the same arguments and DIR.",
      "rechtecke-experiment");
  app.set_version_flag("--version", VersionText("rechtecke-experiment"), "show the version");
  // Allows no subcommand, which means a run, or a single one. The branches after the parse rely on
  // never seeing two.
  app.require_subcommand(0, 1);
  AddText(app, "--out", o.Out, "the folder for the experiment's files (required)", "a folder")
      ->type_name("DIR");
  // Ties each text to its parameter by index. The reads of Values[0] to Values[3] near the end
  // expect the order numbers, size, variation, mutate, so a change of order in kParameters has to
  // be followed there.
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    AddList(app, *kParameters[i].Parameter, lists.Values[i]);
  }
  AddPictureSize(app, e.Width, e.Height);
  AddInteger(app, "--repeat", e.Repeat, 1, 100000, "repetitions of every setting, 1..100000 (10)");
  AddInteger(app, "--seed", e.Seed, 0, kSeedMax,
             "start state of repetition 0, 0.." + std::to_string(kSeedMax) +
                 " (0: the window's first search)");
  AddMaxGenerations(app, e.MaxGenerations);
  // Has no default text: whether SetAlgorithms is called depends on the option's count, and
  // otherwise the experiment keeps the algorithms it started with.
  std::string algorithms;
  AddText(app, "--algorithm", algorithms,
          "the algorithms that run on every problem, a comma-separated list, e.g. "
          "ea,climb,anneal:start=400 (ea, the window's search). Each that moves squares by V "
          "and M (ea, climb, anneal) runs every pair of --variation and --mutate, or once with "
          "its own, given as NAME:variation=V:mutate=M (ea:variation=3:mutate=2); each other "
          "one once. With any algorithm but ea every cost is counted in evaluations. " +
              AlgorithmHelp(),
          "a list of algorithms")
      ->type_name("LIST");
  // The 0 lies outside the option's range and is never used as a budget, because the value is
  // copied into the experiment only when the option was given.
  std::int32_t maxEvaluations = 0;
  AddInteger(app, "--max-evaluations", maxEvaluations, 1, std::numeric_limits<std::int32_t>::max(),
             "the budget of every run in evaluations, layouts scored (ea scores 10 a generation); "
             "costs are then counted in evaluations (" +
                 std::to_string(std::int64_t{kDefaultMaxGenerations} * kPopulationSize) +
                 " where an algorithm but ea runs)");
  AddInteger(app, "--target", e.Target, 0, std::numeric_limits<std::int32_t>::max(),
             "the total at which a run has succeeded and stops, for every algorithm (100, the "
             "window's; 0 asks for a layout without overlap)");
  AddInteger(app, "--jobs", o.Jobs, 1, kMaxJobs,
             "searches at a time, 1.." + std::to_string(kMaxJobs) + " (all processors)");
  AddText(app, "--shard", lists.Shard,
          "run only the runs whose number minus 1 leaves remainder I divided by N (0/1)", "I/N")
      ->type_name("I/N");

  std::string targets;
  AddText(app, "--targets", targets,
          "the totals of targets.csv: values and ranges a:b or a:b:step, each 0..2147483647, "
          "at most " +
              std::to_string(kMaxTargets) +
              " (100, 200, 500, 1000, ... up to the largest first total)",
          "a list of values")
      ->type_name("LIST");
  std::string reference;
  AddText(app, "--reference", reference,
          "the setting every other setting of a problem is compared with, fixed before the "
          "runs: algorithm=NAME,variation=V,mutate=M; a value left out is the first of its list "
          "(the first of each)",
          "algorithm=NAME,variation=V,mutate=M")
      ->type_name("A,V,M");
  // Kept as text and compared with the permitted words after the parse, so that the error can name
  // both of them. The same is done for --holm.
  std::string compare = "reference";
  AddText(app, "--compare", compare,
          "reference: every setting of a problem against the reference; all: every pair of "
          "a problem's settings, at most " +
              std::to_string(kMaxPairwiseSettings) + " settings (reference)",
          "reference or all")
      ->type_name("WHAT");
  std::string holm = "problem";
  AddText(app, "--holm", holm,
          "the comparisons over which Holm's adjustment holds the chance of any false alarm at "
          "5 %: problem, those of each problem (over P problems without a real difference the "
          "chance of some false alarm grows, to about 1 - 0.95^P); experiment, all of the "
          "experiment's (problem)",
          "problem or experiment")
      ->type_name("WHOSE");
  std::string maxOutput;
  AddMaxOutputSize(app, maxOutput);
  app.add_flag("--plot", o.Plot,
               "also draw ecdf, ecdf-100, convergence and fixed-budget (.svg and .png); with "
               "two or more problems ecdf-all, and cd after a significant Friedman test; when "
               "one parameter varies sweep, when two vary grid");

  CLI::App* merge = app.add_subcommand(
      "merge", "writes the whole experiment's files into --out from the folders of its shards");
  // Separate from o.Out, as are the other variables of the subcommands that share a name with a
  // main option. Nothing is copied into the result until it is known which command was typed.
  std::string mergeOut;
  AddText(*merge, "--out", mergeOut, "the folder for the merged files (required)", "a folder")
      ->type_name("DIR");
  // A positional argument that collects all the remaining folders. CLI11 asks for it only when
  // merge itself was typed, so a plain run is not affected.
  merge->add_option("SHARD_DIR", o.ShardDirs, "the folders of the shards")->required();
  bool mergePlot = false;
  merge->add_flag("--plot", mergePlot, "also draw the plots of the whole experiment");
  std::string mergeMaxOutput;
  AddMaxOutputSize(*merge, mergeMaxOutput);
  std::string mergeTargets;
  AddText(*merge, "--targets", mergeTargets, "the totals of targets.csv, as for a run",
          "a list of values")
      ->type_name("LIST");

  CLI::App* exporter = app.add_subcommand(
      "export",
      "writes a finished experiment (a whole one or a merge) in another program's format into "
      "--out: iohprofiler, the JSON and .dat files that IOHanalyzer loads (10 evaluations = 1 "
      "generation)");
  std::string exportOut, format;
  AddText(*exporter, "--out", exportOut,
          "the folder for the exported files: new, empty, or an earlier export (required)",
          "a folder")
      ->type_name("DIR");
  AddText(*exporter, "--format", format, "the format: iohprofiler (required)", "iohprofiler")
      ->type_name("FORMAT");
  // The flag and the folder go straight into the result, as no other command has an option that
  // writes to them.
  exporter->add_flag("--zip", o.Zip, "also write DIR.zip, the JSON files at its top, to upload");
  exporter->add_option("FOLDER", o.ExportFolder, "the experiment's folder")->required();

  CLI::App* tune = app.add_subcommand(
      "tune",
      "races configurations of the algorithms on the problems with irace (R's irace package) "
      "within --budget runs of rechtecke-trace, then confirms its elites against the default "
      "(the first algorithm at its start values, V 10 and M 1 where it moves squares) in an "
      "experiment of --repeat runs each on start states irace never gave, and prints the "
      "comparison. A run's cost is its evaluations to a total of --target or less, ten times "
      "--max-evaluations when it does not get there (PAR10). irace's files and log go to "
      "DIR/irace, the confirmation to DIR/confirm; an interrupted tuning resumes when started "
      "again with the same arguments and DIR");
  TTuning& tuning = o.Tuning;
  // Only the algorithms have a default. The other three texts are filled by options that the loop
  // over required names insists on.
  std::string tuneOut, tuneNumbers, tuneSizes, tuneAlgorithms = "ea";
  AddText(*tune, "--out", tuneOut, "the folder of the tuning (required)", "a folder")
      ->type_name("DIR");
  AddText(*tune, "--numbers", tuneNumbers,
          "the problems' numbers of squares N, a list as for a run (required)", "a list of values")
      ->type_name("LIST");
  AddText(*tune, "--size", tuneSizes, "the problems' half sides S, a list as for a run (required)",
          "a list of values")
      ->type_name("LIST");
  AddText(*tune, "--algorithm", tuneAlgorithms,
          "the algorithms whose parameters irace tunes, each once, with V and M where it moves "
          "squares (ea); a parameter given (anneal:end=1) stays fixed",
          "a list of algorithms")
      ->type_name("LIST");
  // The 1 is widened before the shift, since shifting a 32-bit integer by 40 is undefined. The
  // limit is 2^40 runs.
  AddInteger(*tune, "--budget", tuning.Budget, 1, std::int64_t{1} << 40,
             "runs of rechtecke-trace that irace may make (required; it names the least it "
             "takes)")
      ->type_name("RUNS");
  AddInteger(*tune, "--repeat", tuning.Repeat, 2, 100000,
             "runs of each configuration on each problem in the confirmation (30)");
  AddInteger(*tune, "--seed", tuning.Seed, 1, std::numeric_limits<std::int32_t>::max(),
             "irace's seed, and where the confirmation's start states are sought from (1)");
  // The lower bound is what one generation of ea costs, so a budget always covers at least one.
  AddInteger(*tune, "--max-evaluations", tuning.MaxEvaluations, kPopulationSize,
             std::numeric_limits<std::int32_t>::max(),
             "the budget of a run in evaluations (100000)");
  AddInteger(*tune, "--target", tuning.Target, 0, std::numeric_limits<std::int32_t>::max(),
             "the total at which a run has succeeded (100)");
  int tuneJobs = DefaultJobs();
  AddInteger(*tune, "--jobs", tuneJobs, 1, kMaxJobs,
             "runs at a time, irace's --parallel and the confirmation's (all processors)");

  // Help and version return before anything is checked for completeness, so "--help" works without
  // --out.
  switch (ParseCommandLine(app, args)) {
    case TParseResult::kHelp:
      o.Mode = TExperimentOptions::TMode::kHelp;
      // CLI11 passes this on to a subcommand that was typed, so "merge --help" gives the help of
      // merge and not that of the main command.
      o.HelpText = app.help();
      return o;
    case TParseResult::kVersion:
      o.Mode = TExperimentOptions::TMode::kVersion;
      return o;
    case TParseResult::kRun:
      break;
  }

  // Options of the main command typed before the subcommand would be parsed and then have no
  // effect, so they are refused: "--seed 5 merge ..." ends with "--seed: not an option of merge".
  // Options typed after the subcommand belong to it and are not counted here.
  if (merge->parsed() || exporter->parsed() || tune->parsed()) {
    const std::string command = merge->parsed() ? "merge" : exporter->parsed() ? "export" : "tune";
    for (const CLI::Option* option : app.get_options()) {
      if (option->count() > 0) {
        throw std::invalid_argument(option->get_name() + ": not an option of " + command);
      }
    }
  }
  if (tune->parsed()) {
    // Looks at counts because some of the variables hold a value from the start, which would hide
    // a missing option. The first one missing in this order is the one reported.
    for (const char* required : {"--out", "--numbers", "--size", "--budget"}) {
      if (tune->count(required) == 0) {
        throw std::invalid_argument(std::string(required) + ": missing (tune needs it)");
      }
    }
    o.Mode = TExperimentOptions::TMode::kTune;
    o.Out = tuneOut;
    o.Jobs = tuneJobs;
    // Uses the same parser and limits as the lists of a run, so a problem that can be tuned can
    // also be written for an experiment.
    tuning.Numbers = List(kNumbers, tuneNumbers);
    tuning.Sizes = List(kSize, tuneSizes);
    // Refuses an algorithm named twice, such as "climb,anneal,climb", and the error then begins
    // with --algorithm.
    tuning.Algorithms =
        ForOption("--algorithm", [&] { return ParseTunedAlgorithms(tuneAlgorithms); });
    // Leaves before CheckExperiment, which looks at o.Experiment; the settings of a tuning are in
    // o.Tuning.
    return o;
  }
  if (exporter->parsed()) {
    if (exporter->count("--out") == 0) {
      throw std::invalid_argument("--out: missing (export needs it)");
    }
    if (exporter->count("--format") == 0) {
      throw std::invalid_argument("--format: missing (export needs it: iohprofiler)");
    }
    if (format != "iohprofiler") {
      throw std::invalid_argument("--format: expected iohprofiler, got '" + format + "'");
    }
    o.Mode = TExperimentOptions::TMode::kExport;
    o.Out = exportOut;
    return o;
  }
  if (merge->parsed()) {
    if (merge->count("--out") == 0) throw std::invalid_argument("--out: missing (merge needs it)");
    o.Mode = TExperimentOptions::TMode::kMerge;
    o.Out = mergeOut;
    // The merge has its own plot flag. A --plot typed before the word merge has already been
    // refused above, so o.Plot cannot have been set by the main command.
    o.Plot = mergePlot;
    o.Targets = ForOption("--targets", [&] { return ParseTargetList(mergeTargets); });
    o.MaxOutputBytes =
        ForOption("--max-output-size", [&] { return ParseByteSize(mergeMaxOutput); });
    return o;
  }

  if (app.count("--out") == 0) throw std::invalid_argument("--out: missing (the folder to write)");
  o.Targets = ForOption("--targets", [&] { return ParseTargetList(targets); });
  o.MaxOutputBytes = ForOption("--max-output-size", [&] { return ParseByteSize(maxOutput); });
  e.Numbers = List(kNumbers, lists.Values[0]);
  e.Sizes = List(kSize, lists.Values[1]);
  e.Variations = List(kVariation, lists.Values[2]);
  e.Mutates = List(kMutate, lists.Values[3]);
  e.Shard = ForOption("--shard", [&] { return ParseShard(lists.Shard); });
  if (compare != "reference" && compare != "all") {
    throw std::invalid_argument("--compare: expected reference or all, got '" + compare + "'");
  }
  // The test above leaves just two words, so whatever is not "all" is "reference" here.
  e.Compare = compare == "all" ? TCompare::kAll : TCompare::kReference;
  if (holm != "problem" && holm != "experiment") {
    throw std::invalid_argument("--holm: expected problem or experiment, got '" + holm + "'");
  }
  e.Holm = holm == "experiment" ? THolm::kExperiment : THolm::kProblem;
  // Has to come before the budget and the reference: EaAlone asks about the algorithms set here,
  // and ParseReference looks up its name among them.
  if (app.count("--algorithm") > 0) {
    ForOption("--algorithm", [&] { SetAlgorithms(e, algorithms); });
  }
  // There are three outcomes. A given --max-evaluations is used as it is; without it, any
  // algorithm besides ea gets a budget converted from generations; and ea alone leaves
  // MaxEvaluations untouched, so that its budget stays in generations.
  if (app.count("--max-evaluations") > 0) {
    if (app.count("--max-generations") > 0) {
      throw std::invalid_argument(
          "--max-generations: give one budget, not it and --max-evaluations");
    }
    e.MaxEvaluations = maxEvaluations;
  } else if (!e.EaAlone()) {
    if (app.count("--max-generations") > 0) {
      throw std::invalid_argument(
          "--max-generations: the budget of ea alone; with other algorithms give "
          "--max-evaluations (ea scores 10 layouts a generation)");
    }
    // A typed --max-generations was refused just above, so this converts the default. At 10
    // layouts a generation, 100000 generations would become 1000000 evaluations.
    e.MaxEvaluations = e.MaxGenerations * kPopulationSize;
  }
  if (app.count("--reference") > 0) {
    // Needs e.Compare, which is why --compare is evaluated further up.
    if (e.Compare == TCompare::kAll) {
      throw std::invalid_argument("--reference: --compare all compares every pair, not with one");
    }
    ForOption("--reference", [&] { ParseReference(reference, e); });
  }
  // Runs last because it needs the complete experiment: among other things it compares the
  // reference's variation and mutate with the lists, which ParseReference does not do.
  CheckExperiment(e, TLimitNames::kOptions);
  return o;
}

}  // namespace rechtecke
