#include "experiment/iohprofiler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/population.h"
#include "toolkit/files/zip.h"

namespace rechtecke {

namespace {

// What IOHanalyzer reads as the format's version: 0.3.3 and later are read
// with the attributes of the JSON.
constexpr const char* kFormatVersion = "0.3.3";
// Every run of an experiment solves the same picture: one instance.
constexpr int kInstance = 1;

std::string FunctionName(const TExperiment& e, const TSetting& s) {
  std::string name = "S";
  name += std::to_string(s.Size);
  name += '_';
  name += std::to_string(e.Width);
  name += 'x';
  name += std::to_string(e.Height);
  return name;
}
// The window's search alone by its V and M (rechtecke_V10_M1); with other
// algorithms each by its name and parameters, and V and M where it moves
// squares by them (rechtecke_anneal_start25_end1_halving10000_V10_M1): a
// name for a folder and a file.
std::string AlgorithmName(const TExperiment& e, const TSetting& s) {
  std::string name = "rechtecke";
  if (!e.EaAlone()) {
    const TAlgorithmChoice& choice = e.Algorithms[s.Algorithm];
    name += '_';
    name += choice.Name;
    const TAlgorithmKind& kind = choice.Kind();
    for (std::size_t i = 0; i < kind.Parameters.size(); ++i) {
      name += '_';
      name += kind.Parameters[i].Key;
      name += kind.Parameters[i].Text(choice.Values[i]);
    }
    if (!e.Moves(s.Algorithm)) return name;
  }
  name += "_V";
  name += std::to_string(s.Variation);
  name += "_M";
  name += std::to_string(s.Mutate);
  return name;
}
std::int32_t Dimension(const TSetting& s) {
  return 2 * s.Numbers;
}

// A text as a JSON string; ours hold no character that needs more than a
// backslash.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// A cost of the experiment in evaluations.
std::int64_t Counted(const TExperiment& e, std::int32_t cost) {
  return e.InEvaluations() ? cost : Evaluations(cost);
}

// The evaluation at which a run first had its best total.
std::int64_t BestEvaluations(const TExperiment& e, const TRunResult& run) {
  const auto best =
      std::find_if(run.History.begin(), run.History.end(),
                   [&run](const THistoryPoint& p) { return p.BestTotal == run.BestTotal; });
  return Counted(e, best == run.History.end() ? run.Generations : best->Generation);
}

}  // namespace

std::int64_t Evaluations(std::int32_t generations) {
  // The cast comes before the multiplication, so the product is formed in 64 bits and cannot
  // overflow a 32-bit int.
  return static_cast<std::int64_t>(kPopulationSize) * generations;
}

std::vector<TExportFile> IohProfilerFiles(const TExperiment& experiment, const TSetting& setting,
                                          const std::vector<TRunResult>& runs,
                                          const std::string& version) {
  const std::string function = FunctionName(experiment, setting);
  const std::string algorithm = AlgorithmName(experiment, setting);
  const std::string id = std::to_string(setting.Size);
  const std::string dimension = std::to_string(Dimension(setting));
  const std::string dat = "data_f" + id + '_' + function + '_' + algorithm + "/IOHprofiler_f" + id +
                          "_DIM" + dimension + ".dat";

  // Every run starts with the header line, which IOHanalyzer takes for the
  // border between runs; then its improvements, the last at its last
  // generation.
  std::string lines;
  for (const TRunResult& run : runs) {
    lines += "evaluations raw_y\n";
    for (const THistoryPoint& p : run.History) {
      lines += std::to_string(Counted(experiment, p.Generation)) + ' ' +
               std::to_string(p.BestTotal) + '\n';
    }
  }

  const std::string cost = experiment.InEvaluations()
                               ? " evaluations; " +
                                     experiment.Algorithms[setting.Algorithm].Text() +
                                     ", every evaluation one layout scored"
                               : " generations; " + std::to_string(kPopulationSize) +
                                     " evaluations = 1 generation (every generation scores all " +
                                     std::to_string(kPopulationSize) + " layouts)";
  const std::string info = "rechtecke " + version + ", seed " + std::to_string(experiment.Seed) +
                           ", budget " + std::to_string(experiment.Budget()) + cost +
                           "; y = the best total overlap area in square pixels";
  std::string json = "{\n";
  json += "  \"version\": " + Quoted(kFormatVersion) + ",\n";
  json += "  \"suite\": \"rechtecke\",\n";
  json += "  \"function_id\": " + id + ",\n";
  json += "  \"function_name\": " + Quoted(function) + ",\n";
  json += "  \"maximization\": false,\n";
  json +=
      "  \"algorithm\": {\"name\": " + Quoted(algorithm) + ", \"info\": " + Quoted(info) + "},\n";
  json += "  \"attributes\": [\"evaluations\", \"raw_y\"],\n";
  json += "  \"scenarios\": [\n";
  json += "    {\"dimension\": " + dimension + ", \"path\": " + Quoted(dat) + ", \"runs\": [\n";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const TRunResult& run = runs[i];
    json += "      {\"instance\": " + std::to_string(kInstance) +
            ", \"evals\": " + std::to_string(Counted(experiment, run.Generations)) +
            ", \"best\": {\"evals\": " + std::to_string(BestEvaluations(experiment, run)) +
            ", \"y\": " + std::to_string(run.BestTotal) + "}}" +
            (i + 1 < runs.size() ? ",\n" : "\n");
  }
  json += "    ]}\n  ]\n}\n";

  return {{"IOHprofiler_f" + id + '_' + function + "_DIM" + dimension + '_' + algorithm + ".json",
           std::move(json)},
          {dat, std::move(lines)}};
}

std::string IohProfilerZip(const TExperiment& experiment, const std::vector<TRunResult>& runs,
                           const std::string& version) {
  // The slices below take Repeat runs per setting without checking bounds, so a shorter vector
  // would be read past its end.
  if (static_cast<std::int64_t>(runs.size()) != experiment.RunCount()) {
    throw std::invalid_argument("an export needs every run of the experiment");
  }
  std::string zip;
  // The writer appends to zip through a reference, so zip is declared first and outlives it.
  TZipWriter writer([&zip](std::string_view bytes) { zip += bytes; });
  const auto repeat = static_cast<std::size_t>(experiment.Repeat);
  for (std::size_t s = 0; s < experiment.SettingCount(); ++s) {
    // With Repeat 3, setting 2 (counted from 0) takes runs 6 to 8.
    const auto first = runs.begin() + static_cast<std::ptrdiff_t>(s * repeat);
    const std::vector<TRunResult> settingRuns(first, first + static_cast<std::ptrdiff_t>(repeat));
    for (const TExportFile& file :
         IohProfilerFiles(experiment, experiment.SettingAt(s), settingRuns, version)) {
      writer.Add(file.Path, file.Text);
    }
  }
  // A zip ends with the directory of its entries, so this must follow the last Add and precede the
  // return.
  writer.Finish();
  return zip;
}

}  // namespace rechtecke
