// rechtecke-plot: draws every plot of an experiment folder (a run's, a
// shard's or a merged one) from its files alone, without a display, so that
// a workstation can draw what cluster nodes computed.

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli.h"
#include "experiment/folder_reader.h"
#include "experiment/value_list.h"
#include "plots/experiment_plots.h"
#include "toolkit/output.h"
#include "version.h"

using namespace rechtecke;

namespace {

// CLI11 writes Dir and Out during the parse. Targets and Formats are converted from their texts
// afterwards, and the two formats here stay in force when --format is not given.
struct TPlotOptions {
  std::string Dir;
  std::string Out;  // empty: Dir
  std::vector<std::int32_t> Targets;
  std::vector<std::string> Formats{"svg", "png"};
};

// "svg,png,pdf": each of them once, in the order given.
std::vector<std::string> ParseFormats(const std::string& text) {
  std::vector<std::string> formats;
  std::size_t from = 0;
  // The loop ends only by the return after the last piece or by a throw. For "svg,pdf" the first
  // comma is at 3, so from becomes 4; the second search finds no comma, and "pdf" is added and the
  // list returned.
  for (;;) {
    const std::size_t comma = text.find(',', from);
    // Without a further comma, npos serves as the length and takes the rest. After a trailing
    // comma, from equals the text's length, which substr still allows; the piece is then empty and
    // is refused below.
    const std::string format = text.substr(from, comma == std::string::npos ? comma : comma - from);
    if (format != "svg" && format != "png" && format != "pdf") {
      throw std::invalid_argument("expected svg, png or pdf, separated by commas, got '" + text +
                                  "'");
    }
    if (std::find(formats.begin(), formats.end(), format) != formats.end()) {
      throw std::invalid_argument("'" + format + "' given twice in '" + text + "'");
    }
    formats.push_back(format);
    if (comma == std::string::npos) return formats;
    from = comma + 1;
  }
}

}  // namespace

// Exit status 2 stands for a command line that cannot be used, 1 for a failure while reading the
// folder or drawing, and 0 for success, help and version.
int main(int argc, char** argv) {
  TPlotOptions options;
  try {
    CLI::App app(
        "Draws the plots of an experiment folder of rechtecke-experiment from its files\n"
        "(experiment.json, runs.csv, history.csv): ecdf, ecdf-100, convergence, and sweep\n"
        "or grid, each as SVG and PNG (or as --format asks). Needs no display.",
        "rechtecke-plot");
    app.set_version_flag("--version", VersionText("rechtecke-plot"), "show the version");
    app.add_option("DIR", options.Dir, "the experiment's folder")->required();
    AddText(app, "--out", options.Out, "the folder for the plots (DIR)", "a folder")
        ->type_name("DIR");
    std::string targets;
    AddText(app, "--targets", targets,
            "the targets of the runtime distribution: values and ranges a:b or a:b:step, each "
            "0..2147483647 (100, 200, 500, 1000, ... up to the largest first total)",
            "a list of values")
        ->type_name("LIST");
    std::string formats;
    AddText(app, "--format", formats,
            "the files of each plot: svg, png and pdf (vector), separated by commas (svg,png)",
            "a list of formats")
        ->type_name("LIST");
    const TParseResult parsed =
        ParseCommandLine(app, std::vector<std::string>(argv + 1, argv + argc));
    if (parsed != TParseResult::kRun) {
      TOutput out;
      out.Write(parsed == TParseResult::kHelp ? app.help() : VersionText("rechtecke-plot"));
      out.Flush();
      return 0;
    }
    // Converted inside the first try, so that a bad list ends with status 2 before the folder is
    // opened.
    options.Targets = ForOption("--targets", [&] { return ParseTargetList(targets); });
    // ParseFormats refuses an empty text, so it is called only when there is one.
    if (!formats.empty())
      options.Formats = ForOption("--format", [&] { return ParseFormats(formats); });
  } catch (const std::exception& e) {
    SayError("rechtecke-plot", e.what());
    return 2;
  }

  try {
    TFolderRuns folder(options.Dir);
    // The inner handler puts the folder's name in front of the version complaint, which alone
    // would not say which folder is meant.
    try {
      RequireVersion(folder.Version(), kRechteckeVersion);
    } catch (const std::invalid_argument& e) {
      throw TFolderUnreadable("'" + options.Dir + "' is from " + e.what());
    }
    const std::string out = options.Out.empty() ? options.Dir : options.Out;
    // Missing parents are created too, and a folder that already exists is no error.
    std::filesystem::create_directories(out);
    // Drawn offscreen; Qt wants a runtime folder of the user's, and gets a
    // private one where the session has none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the QApplication, so it is destroyed after it: the directory is removed only
    // once Qt has shut down.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
      qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    // QApplication keeps a reference to the count and uses the argument array for its whole life,
    // so both are locals that outlive it. Qt sees the program's name alone, never the tool's own
    // options.
    int qtArgc = 1;
    char name[] = "rechtecke-plot";
    char* qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv);
    WriteExperimentPlots(out, folder.Experiment(), folder, options.Targets, options.Formats);
    return 0;
  } catch (const std::exception& e) {
    SayError("rechtecke-plot", e.what());
    return 1;
  }
}
