/*
 * Tunes algorithms with irace, then confirms its winners against a default setting on start states
 * irace did not use. Tune checks the arguments and the needed programs before it touches the
 * folder, writes the input that IraceFiles builds, runs irace through Rscript and turns its elites
 * into items with EliteItem. RunExperiment then runs the default and those items, and Report reads
 * the resulting CSV files back. Progress lives in files: tune.json ties a folder to its arguments,
 * recover.Rdata lets an interrupted irace go on, and elites.txt marks irace as done, so the order
 * of writes and renames matters.
 */
#include "tune.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "experiment/experiment.h"
#include "experiment/run_experiment.h"
#include "irace_runner.h"
#include "programs.h"
#include "toolkit/files/plain_file.h"
#include "toolkit/integers.h"
#include "toolkit/quoting.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace fs = std::filesystem;

namespace {

// The separator depends on text being non-empty, not on the position, so leading empty items
// vanish: {"", "a"} with "," gives "a".
std::string Joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

std::string JsonList(const std::vector<std::int32_t>& values) {
  std::vector<std::string> items;
  items.reserve(values.size());
  for (const std::int32_t v : values) items.push_back(std::to_string(v));
  return "[" + Joined(items, ", ") + "]";
}

// Adds the quotes and escapes nothing, so text must hold no quote or backslash.
std::string RString(const std::string& text) {
  return '"' + text + '"';
}

// Tells whether the user gave this key in the item. Such a key stays in the item's text and must
// not become an irace parameter as well, or a run would get it twice.
bool Fixed(const TTunedAlgorithm& a, const std::string& key) {
  return std::find(a.Fixed.begin(), a.Fixed.end(), key) != a.Fixed.end();
}

// irace's name of a parameter of an algorithm: "anneal_start".
std::string IraceName(const TTunedAlgorithm& a, const std::string& key) {
  return a.Choice.Name + "_" + key;
}

// "i", "i,log", "r" or "r,log" and the range, as irace reads them.
std::string IraceRange(const TAlgorithmParameter& p) {
  // A log scale is used when the range spans a factor of 100 or more: 1 to 100 gets one, 1 to 50
  // does not. Min > 0 is tested first, since it guards the division and a log scale cannot hold
  // zero or less.
  const bool log = p.Min > 0 && p.Max / p.Min >= 100;
  return std::string(p.Decimals > 0 ? "r" : "i") + (log ? ",log" : "") + " (" + p.Text(p.Min) +
         ", " + p.Text(p.Max) + ")";
}

// The item the tuning's first algorithm runs as by default: its start
// values, with V 10 and M 1 where it moves squares.
std::string DefaultItem(const TTuning& t) {
  const TTunedAlgorithm& first = t.Algorithms.front();
  return first.Item + (first.Choice.Kind().Moves
                           ? ":variation=" + std::to_string(kVariation.Start) +
                                 ":mutate=" + std::to_string(kMutate.Start)
                           : "");
}

// Serves both the early check in Tune and the final run, so the limits checked up front are those
// of the experiment that follows. Reference 0 is the first item, which is why callers put the
// default at the front of items.
TExperiment Confirmation(const TTuning& t, const std::vector<std::string>& items,
                         std::uint32_t seed) {
  TExperiment e;
  e.Numbers = t.Numbers;
  e.Sizes = t.Sizes;
  SetAlgorithms(e, Joined(items, ","));
  e.MaxEvaluations = t.MaxEvaluations;
  e.Target = t.Target;
  e.Repeat = t.Repeat;
  e.Seed = seed;
  e.ReferenceAlgorithm = 0;
  return e;
}

// When ReadPlainFile gives nothing the text is empty, so callers loop over no lines instead of
// failing. Tune relies on this and reports the missing elites itself.
std::string ReadFileOrEmpty(const fs::path& path) {
  return ReadPlainFile(path.string(), std::size_t{1} << 26).value_or("");
}

// The last line of irace's log that says why it stopped.
std::string IraceError(const fs::path& log) {
  // A resumed irace appends to the same log, so a later match replaces an earlier one. With no
  // match the result is empty and the caller's message simply goes on without a reason.
  std::string reason;
  std::istringstream lines(ReadFileOrEmpty(log));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Error") != std::string::npos) reason = line;
  }
  return reason.empty() ? "" : ": " + Shown(reason, 200);
}

// Reads irace's elites and the seeds it gave from its log file into
// elites.txt (irace's configuration and command line a line, best first)
// and seeds.txt; elites.txt, renamed into place last, says irace is done.
constexpr const char* kElitesScript =
    "load('irace.Rdata'); r <- iraceResults;"
    "writeLines(as.character(r$state$.irace$instancesList$seed), 'seeds.txt');"
    "ids <- r$allElites[[length(r$allElites)]];"
    "conf <- r$allConfigurations[match(ids, r$allConfigurations$.ID.), , drop = FALSE];"
    "irace::configurations.print.command(conf, r$parameters)";

// Exits with 0 when irace can resume from recover.Rdata, 4 when the file
// holds no elite yet, and 5 when it cannot be read.
constexpr const char* kRecoveryScript =
    "r <- tryCatch({ load('recover.Rdata'); iraceResults }, error = function(e) NULL);"
    "quit(status = if (is.null(r)) 5 else if (length(r$allElites) > 0) 0 else 4)";

// Exits with 0 when R has the irace package, and 3 when it has not.
constexpr const char* kIraceThereScript =
    "quit(status = if (requireNamespace('irace', quietly = TRUE)) 0 else 3)";

// Loads the package in a throwaway R process whose output is discarded, so the exit code alone
// decides. It runs before the folder is prepared, so a missing irace leaves nothing behind on
// disk.
void CheckIrace() {
  const int code = RunProgram({"Rscript", "--vanilla", "--slave", "-e", kIraceThereScript},
                              {"", {}, "/dev/null"});
  if (code == 0) return;
  throw TExperimentRefused(
      std::string(code == 127 ? "R's Rscript is missing" : "R's irace package is missing") +
      ": install it with apt-get install r-cran-irace (scripts/install-deps.sh --tune)");
}

// Claims a new or empty folder by writing tune.json, or accepts one whose tune.json equals json
// byte for byte. As json holds the version too, a tuning begun under another version is refused,
// while the number of jobs is not in it and may change between attempts.
void PrepareFolder(const fs::path& dir, const std::string& json) {
  std::error_code error;
  // symlink_status does not follow links, so a link to a folder is refused as not being a folder.
  const fs::file_status status = fs::symlink_status(dir, error);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) {
      throw TExperimentRefused(Quoted(dir.string()) + " is not a folder");
    }
    const std::optional<std::string> ours =
        ReadPlainFile((dir / "tune.json").string(), std::size_t{1} << 16);
    if (ours && *ours != json) {
      throw TExperimentRefused(Quoted(dir.string()) +
                               " holds another tuning (its tune.json differs): give the same "
                               "arguments to resume it, or a new folder");
    }
    if (!ours && !fs::is_empty(dir)) {
      throw TExperimentRefused(Quoted(dir.string()) +
                               " holds files but no tuning: give a new or an empty folder");
    }
    if (ours) return;
  } else {
    fs::create_directories(dir);
  }
  // Written before anything else goes into the folder. Without it, an interrupted tuning would
  // look like a folder of foreign files and could not be resumed.
  WritePlainFileAtomically((dir / "tune.json").string(), json);
}

struct TComparisonRow {
  std::map<std::string, std::string> Cells;
  // An unknown column reads as empty text, which Figure prints as "-". kEmpty is static because
  // the result is a reference and must outlive the call.
  const std::string& operator[](const std::string& column) const {
    static const std::string kEmpty;
    const auto at = Cells.find(column);
    return at == Cells.end() ? kEmpty : at->second;
  }
};

// Maps each line's cells to the header's column names, so the order of columns does not matter to
// Report. Lines are split at every comma with no regard to quotes. A missing file gives no rows.
std::vector<TComparisonRow> ReadCsv(const fs::path& path) {
  std::istringstream lines(ReadFileOrEmpty(path));
  std::string header;
  std::getline(lines, header);
  const std::vector<std::string> columns = Split(header, ',');
  std::vector<TComparisonRow> rows;
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> cells = Split(line, ',');
    TComparisonRow row;
    // Stops at the shorter of the two: a short line lacks its last columns, and cells beyond the
    // header are dropped.
    for (std::size_t i = 0; i < columns.size() && i < cells.size(); ++i) {
      row.Cells[columns[i]] = cells[i];
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// A setting's row named as --algorithm names it.
std::string RowItem(const TComparisonRow& row, const std::string& prefix) {
  // An empty variation cell means a setting without these two values. With algorithm anneal,
  // variation 10 and mutate 1 the name is "anneal:variation=10:mutate=1".
  const std::string& variation = row[prefix + "variation"];
  return row[prefix + "algorithm"] +
         (variation.empty() ? "" : ":variation=" + variation + ":mutate=" + row[prefix + "mutate"]);
}

std::string Figure(const std::string& cell, int digits) {
  if (cell.empty()) return "-";
  if (cell == "inf") return "\u221e";
  char text[32];
  // The precision counts significant digits, not decimals: 12.345 with 3 gives 12.3, and 0.04567
  // with 2 gives 0.046.
  std::snprintf(text, sizeof text, "%.*g", digits, std::strtod(cell.c_str(), nullptr));
  return text;
}

// Joins two tables: ratios, A12 and p come from comparison.csv, the ERT from summary.csv by
// problem and item. The elites are listed as irace ranked them, repeats included, so a listed
// elite need not have a row of its own below.
void Report(const TTuning& t, const fs::path& dir, const std::vector<std::string>& elites,
            const TExperiment& confirmation, std::ostream& out) {
  out << "irace's elites, best first (" << t.Budget << " runs of rechtecke-trace; its log is "
      << (dir / "irace" / "irace.log").string() << "):\n";
  for (std::size_t i = 0; i < elites.size(); ++i) out << "  " << i + 1 << ". " << elites[i] << "\n";
  out << "The confirmation in " << (dir / "confirm").string() << ", " << t.Repeat
      << " runs of each on every problem from start states irace never gave (seed "
      << confirmation.Seed << "); ERT in evaluations to a total of " << t.Target
      << " or less, the ratio to the default with its 95 % interval, A12 (below 0.5: "
         "fewer evaluations than the default), Holm's p:\n";
  const std::vector<TComparisonRow> summary = ReadCsv(dir / "confirm" / "summary.csv");
  const std::vector<TComparisonRow> comparison = ReadCsv(dir / "confirm" / "comparison.csv");
  const auto ert = [&](const std::string& numbers, const std::string& size,
                       const std::string& item) {
    for (const TComparisonRow& row : summary) {
      if (row["numbers"] == numbers && row["size"] == size && RowItem(row, "") == item) {
        const std::string& cell = row["ert"];
        // Infinite and empty cells go to Figure, because lround has no useful result for infinity.
        // Others are rounded to whole evaluations, 1234.6 to 1235.
        return cell == "inf" || cell.empty()
                   ? Figure(cell, 1)
                   : std::to_string(std::lround(std::strtod(cell.c_str(), nullptr)));
      }
    }
    return std::string("-");
  };
  // This text must be spelled as RowItem spells the summary's rows, or the default's ERT prints as
  // "-".
  const std::string reference = confirmation.AlgorithmText(0);
  for (const std::int32_t n : t.Numbers) {
    for (const std::int32_t s : t.Sizes) {
      const std::string numbers = std::to_string(n), size = std::to_string(s);
      out << "N " << n << ", S " << s << ": the default " << reference << ", ERT "
          << ert(numbers, size, reference) << "\n";
      for (const TComparisonRow& row : comparison) {
        if (row["numbers"] != numbers || row["size"] != size) continue;
        const std::string item = RowItem(row, "");
        out << "  " << item << ": ERT " << ert(numbers, size, item) << ", ratio "
            << Figure(row["ert_ratio"], 3) << " [" << Figure(row["ert_ratio_low"], 3) << ", "
            << Figure(row["ert_ratio_high"], 3) << "], A12 " << Figure(row["a12"], 2) << ", p "
            << Figure(row["p_holm"], 2) << "\n";
      }
    }
  }
}

}  // namespace

// PrepareFolder compares this text as a whole, so a change to its layout, even to a space, makes
// existing folders impossible to resume. A new option that affects the result belongs in here, or
// a folder could be resumed with another value of it.
std::string TTuning::Json(const std::string& version) const {
  std::vector<std::string> items;
  items.reserve(Algorithms.size());
  for (const TTunedAlgorithm& a : Algorithms) items.push_back('"' + a.Item + '"');
  return "{\n  \"program\": \"rechtecke-experiment tune\",\n  \"version\": \"" + version +
         "\",\n  \"numbers\": " + JsonList(Numbers) + ",\n  \"size\": " + JsonList(Sizes) +
         ",\n  \"algorithms\": [" + Joined(items, ", ") +
         "],\n  \"budget\": " + std::to_string(Budget) +
         ",\n  \"repeat\": " + std::to_string(Repeat) + ",\n  \"seed\": " + std::to_string(Seed) +
         ",\n  \"max_evaluations\": " + std::to_string(MaxEvaluations) +
         ",\n  \"target\": " + std::to_string(Target) + "\n}\n";
}

// Parses each item and notes which parameters it sets itself. From "anneal:start=5", Fixed becomes
// {"start"}, and irace tunes the remaining ones.
std::vector<TTunedAlgorithm> ParseTunedAlgorithms(const std::string& list) {
  std::vector<TTunedAlgorithm> algorithms;
  for (const std::string& item : Split(list, ',')) {
    TTunedAlgorithm a{item, ParseAlgorithm(item), {}};
    const std::vector<std::string> parts = Split(item, ':');
    for (std::size_t i = 1; i < parts.size(); ++i) {
      a.Fixed.push_back(parts[i].substr(0, parts[i].find('=')));
    }
    // Compares names without their settings, so "anneal,anneal:start=5" is refused. IraceName
    // builds on the name alone, and two such items would define the same irace parameter twice.
    for (const TTunedAlgorithm& earlier : algorithms) {
      if (earlier.Choice.Name == a.Choice.Name) {
        throw std::invalid_argument(a.Choice.Name +
                                    " is listed twice: a tuning tunes each algorithm once");
      }
    }
    algorithms.push_back(std::move(a));
  }
  return algorithms;
}

// Builds the texts of irace's input files in memory and writes nothing. It also counts the
// parameters as it adds them, since Tune derives the least budget from that count before it
// creates a folder.
TIraceFiles IraceFiles(const TTuning& t) {
  TIraceFiles files;
  std::vector<std::string> all, moving;
  for (const TTunedAlgorithm& a : t.Algorithms) {
    all.push_back(RString(a.Item));
    if (a.Choice.Kind().Moves) moving.push_back(RString(a.Item));
  }
  std::string& p = files.Parameters;
  p = "# The configurations irace tunes: each algorithm's parameters, conditional on it,\n"
      "# in the ranges that rechtecke-trace checks. The target runner joins the\n"
      "# algorithm and every \":KEY=VALUE\" into one --algorithm.\n"
      "# name  switch  type  values  [| condition]\n";
  p += "algorithm \"--algorithm \" c (" + Joined(all, ", ") + ")\n";
  // The choice of algorithm is itself a parameter, even when the list has one item.
  files.ParameterCount = 1;
  if (!moving.empty()) {
    // Variation and mutate are shared by the algorithms that move squares. When all of them do, no
    // condition is needed; otherwise irace leaves both unset (NA) for the others.
    const std::string condition =
        moving.size() == all.size() ? "" : " | algorithm %in% c(" + Joined(moving, ", ") + ")";
    p += "variation \"--variation \" i,log (" + std::to_string(kVariation.Min) + ", " +
         std::to_string(kVariation.Max) + ")" + condition + "\n";
    p += "mutate \"--mutate \" i (" + std::to_string(kMutate.Min) + ", " +
         std::to_string(kMutate.Max) + ")" + condition + "\n";
    files.ParameterCount += 2;
  }
  // The scenario has one digits setting for all real parameters, so the smallest number of
  // decimals wins: 4 and 2 give 2, and no sampled value has more decimals than its parameter
  // declares. Zero means that no real parameter was met, and the scenario then says 4.
  std::int32_t digits = 0;
  for (const TTunedAlgorithm& a : t.Algorithms) {
    for (const TAlgorithmParameter& parameter : a.Choice.Kind().Parameters) {
      if (Fixed(a, parameter.Key)) continue;
      p += IraceName(a, parameter.Key) + " \":" + parameter.Key + "=\" " + IraceRange(parameter) +
           " | algorithm == " + RString(a.Item) + "\n";
      ++files.ParameterCount;
      if (parameter.Decimals > 0) {
        digits = digits == 0 ? parameter.Decimals : std::min(digits, parameter.Decimals);
      }
    }
    // What a run would refuse is never sampled: a parameter that must stay
    // below another, tuned or fixed.
    for (const TParameterOrder& order : a.Choice.Kind().Orders) {
      // Writes one R expression for each order with a tuned side. If the upper one is fixed at 5,
      // the line forbids the lower one being 5 or more. With both fixed there is nothing to sample
      // and no line. The is.na test is needed because a parameter is NA in configurations of other
      // algorithms.
      const bool lower = !Fixed(a, order.Lower), upper = !Fixed(a, order.Upper);
      const std::string low = IraceName(a, order.Lower), high = IraceName(a, order.Upper);
      // Prints the fixed side's value with its parameter's own Text, the same formatting that
      // IraceRange uses for the bounds.
      const auto text = [&](const char* key) {
        for (const TAlgorithmParameter& parameter : a.Choice.Kind().Parameters) {
          if (key == std::string_view(parameter.Key)) return parameter.Text(a.Choice.Value(key));
        }
        return std::string("0");
      };
      if (lower && upper) {
        files.Forbidden += "!is.na(" + low + ") & " + low + " >= " + high + "\n";
      } else if (lower) {
        files.Forbidden += "!is.na(" + low + ") & " + low + " >= " + text(order.Upper) + "\n";
      } else if (upper) {
        files.Forbidden += "!is.na(" + high + ") & " + high + " <= " + text(order.Lower) + "\n";
      }
    }
  }
  // Crosses both lists, so N 10 and 20 with S 5 give the lines "10:5" and "20:5".
  for (const std::int32_t n : t.Numbers) {
    for (const std::int32_t s : t.Sizes) {
      files.Instances += std::to_string(n) + ":" + std::to_string(s) + "\n";
    }
  }
  // The paths are relative, so irace must be started in the folder that holds these files. The
  // forbidden file is named only when it has lines, and Tune writes it under the same condition.
  files.Scenario =
      "## irace's scenario of a tuning by rechtecke-experiment tune: the files beside it.\n"
      "parameterFile = \"./parameters.txt\"\n"
      "trainInstancesFile = \"./instances.txt\"\n"
      "## The lines are problems (N:S), not files.\n"
      "trainInstancesDir = \"\"\n"
      "targetRunner = \"./target-runner\"\n" +
      std::string(files.Forbidden.empty() ? "" : "forbiddenFile = \"./forbidden.txt\"\n") +
      "maxExperiments = " + std::to_string(t.Budget) + "\n" +
      "digits = " + std::to_string(digits == 0 ? 4 : digits) + "\n" +
      "seed = " + std::to_string(t.Seed) + "\n";
  return files;
}

std::int64_t LeastIraceBudget(std::size_t parameters) {
  // irace's iterations and least survivors, floor(2 + log2(parameters)),
  // and its least budget for them with mu = first test = 5, each test = 1
  // and one new instance an elitist race.
  const auto n = static_cast<std::int64_t>(
      std::floor(2 + std::log2(static_cast<double>(std::max<std::size_t>(parameters, 1)))));
  // With 4 parameters n is 4, a race takes 5 + 1 + 3 = 9 runs, and the result is 5 * 4 * 9 = 180.
  // With 16, n is 6, a race takes 5 + 1 + 1 + 5 = 12, and the result is 7 * 6 * 12 = 504.
  const std::int64_t perRace = n > 5 ? 5 + 1 + (n - 5) + 5 : 5 + 1 + (n - 1);
  return (n + 1) * n * perRace;
}

// Turns the switches of an elite back into one item: "--algorithm anneal --variation 20 --mutate 2
// :start=1e-04" becomes "anneal:start=0.0001:variation=20:mutate=2" if anneal moves squares. The
// order of the switches does not matter, and an unknown token throws, so a change in irace's
// output is noticed instead of dropped.
std::string EliteItem(const std::string& commandLine) {
  std::istringstream tokens(commandLine);
  std::string algorithm, parameters, variation, mutate;
  for (std::string token; tokens >> token;) {
    if (token == "--algorithm" || token == "--variation" || token == "--mutate") {
      std::string value;
      if (!(tokens >> value)) throw std::invalid_argument(token + " without a value");
      (token == "--algorithm" ? algorithm : token == "--variation" ? variation : mutate) = value;
    } else if (token.starts_with(':') && token.find('=') != std::string::npos) {
      // R may write a small real in scientific notation (1e-04); the tools
      // take decimals.
      const auto equals = token.find('=');
      std::string value = token.substr(equals + 1);
      if (value.find_first_of("eE") != std::string::npos) {
        char text[64];
        // The fixed format without a precision writes the shortest decimals that read back as the
        // same number, so 1e-04 becomes 0.0001. If the text does not fit the buffer, value stays
        // as it was.
        const auto [end, error] =
            std::to_chars(text, text + sizeof text, std::strtod(value.c_str(), nullptr),
                          std::chars_format::fixed);
        if (error == std::errc()) value.assign(text, end);
      }
      parameters += token.substr(0, equals + 1) + value;
    } else {
      throw std::invalid_argument("an elite's command line holds " + Quoted(token));
    }
  }
  if (algorithm.empty()) throw std::invalid_argument("an elite's command line names no algorithm");
  // Parsing checks the joined item, and its kind decides whether variation and mutate belong to
  // it. For an algorithm that moves no squares, both are left out even if the line gave them.
  const TAlgorithmChoice choice = ParseAlgorithm(algorithm + parameters);
  if (!choice.Kind().Moves) return algorithm + parameters;
  return algorithm + parameters +
         ":variation=" + (variation.empty() ? std::to_string(kVariation.Start) : variation) +
         ":mutate=" + (mutate.empty() ? std::to_string(kMutate.Start) : mutate);
}

// Can be called again with the same arguments after an interruption: it resumes irace, or goes
// straight to the confirmation once elites.txt is there. Bad arguments and missing programs throw
// TExperimentRefused, failures of irace itself std::runtime_error.
void Tune(const TTuning& tuning, const std::string& folder, int jobs, const std::string& version,
          std::ostream& out) {
  const TTuning& t = tuning;
  const fs::path dir(folder);
  // The problems, budget and target as an experiment checks them.
  try {
    // The elites are not known yet, so the default alone takes their place in this check.
    CheckExperiment(Confirmation(t, {DefaultItem(t)}, t.Seed), TLimitNames::kOptions);
  } catch (const std::invalid_argument& e) {
    throw TExperimentRefused(e.what());
  }
  const TIraceFiles files = IraceFiles(t);
  const std::int64_t least = LeastIraceBudget(files.ParameterCount);
  if (t.Budget < least) {
    throw TExperimentRefused("--budget: irace needs at least " + std::to_string(least) +
                             " runs for its races over " + std::to_string(files.ParameterCount) +
                             " parameters, got " + std::to_string(t.Budget));
  }
  const std::optional<std::string> trace = CompanionProgram("rechtecke-trace", "trace");
  if (!trace) {
    throw TExperimentRefused("a tuning needs rechtecke-trace from the rechtecke-tools package");
  }
  CheckIrace();
  PrepareFolder(dir, t.Json(version));

  const fs::path irace = dir / "irace";
  fs::create_directories(irace);
  const fs::path elitesFile = irace / "elites.txt";
  // The input files are written again on each attempt until irace is done. As tune.json matched,
  // they come out the same as before.
  if (!fs::exists(elitesFile)) {
    std::vector<std::pair<std::string, std::string>> written{{"parameters.txt", files.Parameters},
                                                             {"instances.txt", files.Instances},
                                                             {"scenario.txt", files.Scenario},
                                                             {"target-runner", kIraceTargetRunner}};
    if (!files.Forbidden.empty()) written.emplace_back("forbidden.txt", files.Forbidden);
    for (const auto& [name, text] : written) {
      WritePlainFileAtomically((irace / name).string(), text);
    }
    // irace executes this file directly, so it needs the execute bits; add keeps the permissions
    // it already has.
    fs::permissions(irace / "target-runner", fs::perms::owner_exec | fs::perms::group_exec,
                    fs::perm_options::add);

    // A log file of an interrupted irace is the recovery file of the next.
    if (fs::exists(irace / "irace.Rdata")) {
      // irace writes its new log to irace.Rdata, so the old state has to move to another name. If
      // the next attempt stops before it writes a log, recover.Rdata is still there from last time
      // and is used again.
      fs::rename(irace / "irace.Rdata", irace / "recover.Rdata");
    }
    bool resume = fs::exists(irace / "recover.Rdata");
    if (resume) {
      // irace cannot go on from a file it wrote before its first elites
      // (nothing was decided yet): that tuning starts again.
      const int state = RunProgram({"Rscript", "--vanilla", "--slave", "-e", kRecoveryScript},
                                   {irace.string(), {}, "/dev/null"});
      if (state == 4) {
        fs::remove(irace / "recover.Rdata");
        resume = false;
      } else if (state != 0) {
        throw std::runtime_error("cannot resume irace: its recovery file " +
                                 (irace / "recover.Rdata").string() + " cannot be read; remove " +
                                 folder + " to start the tuning again");
      }
    }
    std::vector<std::string> args{"Rscript",
                                  "--vanilla",
                                  "--slave",
                                  "-e",
                                  "library(irace);irace.cmdline()",
                                  "--scenario",
                                  "scenario.txt",
                                  "--parallel",
                                  std::to_string(jobs)};
    if (resume) args.insert(args.end(), {"--recovery-file", "recover.Rdata"});
    // The settings travel in the environment, which the programs started by irace inherit. The
    // folder must be irace's own for the scenario's relative paths to resolve.
    const TProgramRun how{
        irace.string(),
        {"RECHTECKE_TRACE=" + *trace, "RECHTECKE_BUDGET=" + std::to_string(t.MaxEvaluations),
         "RECHTECKE_TARGET=" + std::to_string(t.Target)},
        (irace / "irace.log").string()};
    const int code = RunProgram(args, how);
    const std::string log = (irace / "irace.log").string();
    // The state files stay in place after a failure, so a later call can try to resume from them.
    if (code != 0 && resume) {
      throw std::runtime_error("cannot resume irace from " + (irace / "recover.Rdata").string() +
                               ": irace " + ExitText(code) + IraceError(irace / "irace.log") +
                               " (its log: " + log + "); remove " + folder +
                               " to start the tuning again");
    }
    if (code != 0) {
      throw std::runtime_error("irace " + ExitText(code) + IraceError(irace / "irace.log") +
                               " (its log: " + log + ")");
    }
    // RunProgram appends to its output file, so a leftover from an interrupted attempt would put
    // its elites in the list again.
    fs::remove(irace / "elites.tmp");
    const int read = RunProgram({"Rscript", "--vanilla", "--slave", "-e", kElitesScript},
                                {irace.string(), {}, (irace / "elites.tmp").string()});
    if (read != 0) {
      throw std::runtime_error("cannot read irace's elites from " +
                               (irace / "irace.Rdata").string() + ": Rscript " + ExitText(read));
    }
    // The rename comes only after the script has succeeded, so a half-written list never counts as
    // done. The script writes seeds.txt before it prints the elites, hence that file is complete
    // by now too.
    fs::rename(irace / "elites.tmp", elitesFile);
    fs::remove(irace / "recover.Rdata");
  }

  // The elites, best first, without one that repeats the default or an
  // earlier elite.
  std::vector<std::string> items{DefaultItem(t)}, elites;
  {
    std::istringstream lines(ReadFileOrEmpty(elitesFile));
    for (std::string line; std::getline(lines, line);) {
      const auto space = line.find_first_of(" \t");
      // The first word is irace's number of the configuration and is cut off. A line of one word
      // holds no command line and is skipped.
      if (space == std::string::npos) continue;
      const std::string item = EliteItem(line.substr(space));
      elites.push_back(item);
      TExperiment one;
      SetAlgorithms(one, item);
      bool repeated = false;
      for (const std::string& earlier : items) {
        TExperiment other;
        SetAlgorithms(other, earlier);
        // Compares the settings as AlgorithmText writes them, not the items, whose spelling can
        // differ: an elite writes out parameters that the default leaves unsaid. elites keeps the
        // repeats for the report, while items holds each setting once.
        repeated = repeated || other.AlgorithmText(0) == one.AlgorithmText(0);
      }
      if (!repeated) items.push_back(item);
    }
  }
  if (elites.empty()) throw std::runtime_error("irace left no elite in " + elitesFile.string());

  // Start states irace never gave: from the tuning's seed on, the first
  // whose repetitions all miss irace's seeds.
  std::set<std::uint32_t> seen;
  {
    std::istringstream lines(ReadFileOrEmpty(irace / "seeds.txt"));
    for (std::string line; std::getline(lines, line);) {
      if (const auto seed = ParseInteger<std::uint32_t>(line)) seen.insert(*seed);
    }
  }
  TExperiment confirmation = Confirmation(t, items, t.Seed);
  // Captures confirmation by reference, so each call tests the current Seed. One start state in
  // common with irace is enough to reject it. The search depends only on the tuning and seeds.txt,
  // so a repeated call arrives at the same seed.
  const auto clear = [&] {
    for (std::int32_t r = 0; r < t.Repeat; ++r) {
      if (seen.contains(confirmation.StartState(r))) return false;
    }
    return true;
  };
  while (!clear()) ++confirmation.Seed;
  // Must finish before Report, which reads summary.csv and comparison.csv from this folder.
  RunExperiment(confirmation, (dir / "confirm").string(), {.Jobs = jobs, .Version = version});
  Report(t, dir, elites, confirmation, out);
}

}  // namespace rechtecke
