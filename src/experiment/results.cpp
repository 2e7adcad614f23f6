#include "experiment/results.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

#include "toolkit/files/atomic_file.h"

double Quantile(const std::vector<double>& sorted, double p) {
  assert(!sorted.empty() && std::is_sorted(sorted.begin(), sorted.end()));
  const double position = static_cast<double>(sorted.size() - 1) * p;
  const auto below = static_cast<std::size_t>(std::floor(position));
  const double fraction = position - static_cast<double>(below);
  if (below + 1 >= sorted.size()) return sorted[below];
  return sorted[below] + fraction * (sorted[below + 1] - sorted[below]);
}

std::string FormatNumber(double value) {
  char text[64];
  const auto [end, ec] =
      std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed);
  return std::string(text, end);
}

namespace {

// Microseconds (whole, or a quantile of whole ones) as exact seconds.
std::string Seconds(double microseconds) {
  std::string digits = FormatNumber(microseconds);
  auto point = digits.find('.');
  std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  std::string whole = digits.substr(0, point);
  whole.insert(0, 7 - std::min<std::size_t>(whole.size(), 7), '0');
  fraction = whole.substr(whole.size() - 6) + fraction;
  whole.erase(whole.size() - 6);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
  return fraction.empty() ? whole : whole + "." + fraction;
}

// The values of one setting's runs; seconds in microseconds.
struct TSettingRuns {
  std::vector<double> finishedGenerations;
  std::vector<double> bestTotals;
  std::vector<double> seconds;
};

}  // namespace

std::string RunsCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  const std::vector<TSetting> settings = experiment.Settings();
  std::string csv =
      "run,numbers,size,variation,mutate,repetition,seed,generations,best_total,finished,"
      "seconds\n";
  for (const TRunResult& r : runs) {
    const TSetting& s = settings[static_cast<std::size_t>(experiment.SettingIndex(r.Run))];
    const std::int32_t repetition = experiment.Repetition(r.Run);
    csv += std::to_string(r.Run) + ',' + std::to_string(s.Numbers) + ',' + std::to_string(s.Size) +
           ',' + std::to_string(s.Variation) + ',' + std::to_string(s.Mutate) + ',' +
           std::to_string(repetition) + ',' + std::to_string(experiment.StartState(repetition)) +
           ',' + std::to_string(r.Generations) + ',' + std::to_string(r.BestTotal) + ',' +
           (r.Finished ? "1" : "0") + ',' + Seconds(static_cast<double>(r.Microseconds)) + '\n';
  }
  return csv;
}

std::string SummaryCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  const std::vector<TSetting> settings = experiment.Settings();
  std::vector<TSettingRuns> per(settings.size());
  for (const TRunResult& r : runs) {
    TSettingRuns& p = per[static_cast<std::size_t>(experiment.SettingIndex(r.Run))];
    if (r.Finished) p.finishedGenerations.push_back(r.Generations);
    p.bestTotals.push_back(r.BestTotal);
    p.seconds.push_back(static_cast<double>(r.Microseconds));
  }
  std::string csv =
      "numbers,size,variation,mutate,runs,finished,generations_median,generations_q1,"
      "generations_q3,best_total_median,best_total_min,best_total_max,seconds_median\n";
  const auto stat = [](std::vector<double>& values, double p) {
    return values.empty() ? std::string() : FormatNumber(Quantile(values, p));
  };
  const auto seconds = [](std::vector<double>& values) {
    return values.empty() ? std::string() : Seconds(Quantile(values, 0.5));
  };
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const TSetting& s = settings[i];
    TSettingRuns& p = per[i];
    for (auto* values : {&p.finishedGenerations, &p.bestTotals, &p.seconds}) {
      std::sort(values->begin(), values->end());
    }
    csv += std::to_string(s.Numbers) + ',' + std::to_string(s.Size) + ',' +
           std::to_string(s.Variation) + ',' + std::to_string(s.Mutate) + ',' +
           std::to_string(p.bestTotals.size()) + ',' +
           std::to_string(p.finishedGenerations.size()) + ',' + stat(p.finishedGenerations, 0.5) +
           ',' + stat(p.finishedGenerations, 0.25) + ',' + stat(p.finishedGenerations, 0.75) + ',' +
           stat(p.bestTotals, 0.5) + ',' + stat(p.bestTotals, 0.0) + ',' + stat(p.bestTotals, 1.0) +
           ',' + seconds(p.seconds) + '\n';
  }
  return csv;
}

std::string HistoryCsv(const std::vector<TRunResult>& runs) {
  std::string csv = "run,generation,best_total\n";
  for (const TRunResult& r : runs) {
    const std::string run = std::to_string(r.Run) + ',';
    for (const THistoryPoint& point : r.History) {
      csv += run + std::to_string(point.Generation) + ',' + std::to_string(point.BestTotal) + '\n';
    }
  }
  return csv;
}

void WriteResultFiles(const std::string& dir, const TExperiment& experiment,
                      const std::vector<TRunResult>& runs, const std::string& version) {
  WriteFileAtomically(dir + "/runs.csv", RunsCsv(experiment, runs));
  WriteFileAtomically(dir + "/summary.csv", SummaryCsv(experiment, runs));
  WriteFileAtomically(dir + "/history.csv", HistoryCsv(runs));
  WriteFileAtomically(dir + "/experiment.json", experiment.Json(version));
}
