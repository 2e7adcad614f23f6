#include "experiment/results.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "experiment/statistics.h"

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
  std::vector<double> generationsAll;  // an unfinished run counts as infinite
  double generationSum = 0;            // of every run, finished or not
};

std::vector<TSettingRuns> BySetting(const TExperiment& experiment,
                                    const std::vector<TRunResult>& runs) {
  std::vector<TSettingRuns> per(experiment.Settings().size());
  for (const TRunResult& r : runs) {
    TSettingRuns& p = per[static_cast<std::size_t>(experiment.SettingIndex(r.Run))];
    if (r.Finished) p.finishedGenerations.push_back(r.Generations);
    p.bestTotals.push_back(r.BestTotal);
    p.seconds.push_back(static_cast<double>(r.Microseconds));
    p.generationsAll.push_back(r.Finished ? static_cast<double>(r.Generations) : kInfinite);
    p.generationSum += r.Generations;
  }
  for (TSettingRuns& p : per) {
    for (auto* values : {&p.finishedGenerations, &p.bestTotals, &p.seconds, &p.generationsAll}) {
      std::sort(values->begin(), values->end());
    }
  }
  return per;
}

std::string SettingColumns(const TSetting& s) {
  return std::to_string(s.Numbers) + ',' + std::to_string(s.Size) + ',' +
         std::to_string(s.Variation) + ',' + std::to_string(s.Mutate);
}

}  // namespace

std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment,
                                                const std::vector<TRunResult>& runs) {
  const std::vector<TSettingRuns> per = BySetting(experiment, runs);
  std::vector<TSettingComparison> rows(per.size());
  std::optional<std::size_t> reference;
  for (std::size_t i = 0; i < per.size(); ++i) {
    if (per[i].generationsAll.empty()) continue;
    rows[i].Ert = ExpectedRunningTime(per[i].generationSum,
                                      static_cast<std::int64_t>(per[i].finishedGenerations.size()));
    rows[i].Median = CensoredMedian(per[i].generationsAll);
    rows[i].HasRuns = true;
    if (!reference || rows[i].Ert < rows[*reference].Ert ||
        (rows[i].Ert == rows[*reference].Ert && rows[i].Median < rows[*reference].Median)) {
      reference = i;
    }
  }
  if (!reference) return rows;
  rows[*reference].Reference = true;
  rows[*reference].Indistinguishable = true;
  std::vector<double> p;
  std::vector<std::size_t> compared;
  for (std::size_t i = 0; i < per.size(); ++i) {
    if (i == *reference || !rows[i].HasRuns) continue;
    rows[i].P = MannWhitneyP(per[*reference].generationsAll, per[i].generationsAll);
    rows[i].A12 = VarghaDelaneyA(per[*reference].generationsAll, per[i].generationsAll);
    p.push_back(*rows[i].P);
    compared.push_back(i);
  }
  const std::vector<double> holm = HolmAdjusted(p);
  for (std::size_t k = 0; k < compared.size(); ++k) {
    rows[compared[k]].PHolm = holm[k];
    rows[compared[k]].Indistinguishable = holm[k] >= 0.05;
  }
  return rows;
}

std::vector<std::int32_t> DefaultTargets(const std::vector<TRunResult>& runs) {
  std::int64_t largest = 0;
  for (const TRunResult& r : runs) {
    if (!r.History.empty()) largest = std::max<std::int64_t>(largest, r.History.front().BestTotal);
  }
  std::vector<std::int32_t> targets;
  for (std::int64_t decade = 100; decade <= largest && decade <= INT32_MAX; decade *= 10) {
    for (const std::int64_t f : {1, 2, 5}) {
      const std::int64_t target = f * decade;
      if (target <= largest && target <= INT32_MAX) targets.push_back(static_cast<std::int32_t>(target));
    }
  }
  if (targets.empty()) targets.push_back(100);
  return targets;
}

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
  std::vector<TSettingRuns> per = BySetting(experiment, runs);
  std::string csv =
      "numbers,size,variation,mutate,runs,finished,generations_median,generations_q1,"
      "generations_q3,best_total_median,best_total_min,best_total_max,seconds_median,"
      "success_rate,success_low,success_high,ert,generations_all_median,generations_all_low,"
      "generations_all_high\n";
  const auto stat = [](std::vector<double>& values, double p) {
    return values.empty() ? std::string() : FormatNumber(Quantile(values, p));
  };
  const auto seconds = [](std::vector<double>& values) {
    return values.empty() ? std::string() : Seconds(Quantile(values, 0.5));
  };
  for (std::size_t i = 0; i < settings.size(); ++i) {
    TSettingRuns& p = per[i];
    csv += SettingColumns(settings[i]) + ',' + std::to_string(p.bestTotals.size()) + ',' +
           std::to_string(p.finishedGenerations.size()) + ',' + stat(p.finishedGenerations, 0.5) +
           ',' + stat(p.finishedGenerations, 0.25) + ',' + stat(p.finishedGenerations, 0.75) + ',' +
           stat(p.bestTotals, 0.5) + ',' + stat(p.bestTotals, 0.0) + ',' + stat(p.bestTotals, 1.0) +
           ',' + seconds(p.seconds);
    if (p.generationsAll.empty()) {
      csv += ",,,,,,,\n";
      continue;
    }
    const auto finished = static_cast<std::int64_t>(p.finishedGenerations.size());
    const TShare success =
        WilsonInterval(finished, static_cast<std::int64_t>(p.generationsAll.size()));
    const std::optional<TInterval> interval = MedianInterval(p.generationsAll);
    csv += ',' + FormatNumber(success.Rate) + ',' + FormatNumber(success.Low) + ',' +
           FormatNumber(success.High) + ',' +
           FormatNumber(ExpectedRunningTime(p.generationSum, finished)) + ',' +
           FormatNumber(CensoredMedian(p.generationsAll)) + ',' +
           (interval ? FormatNumber(interval->Low) + ',' + FormatNumber(interval->High) : ",") +
           '\n';
  }
  return csv;
}

std::string ComparisonCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  const std::vector<TSetting> settings = experiment.Settings();
  const std::vector<TSettingComparison> rows = CompareSettings(experiment, runs);
  std::string csv = "numbers,size,variation,mutate,ert,reference,p_value,p_holm,a12,indistinguishable\n";
  const auto optional = [](const std::optional<double>& v) {
    return v ? FormatNumber(*v) : std::string();
  };
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const TSettingComparison& r = rows[i];
    csv += SettingColumns(settings[i]) + ',' + (r.HasRuns ? FormatNumber(r.Ert) : "") + ',' +
           (r.Reference ? '1' : '0') + ',' + optional(r.P) + ',' + optional(r.PHolm) + ',' +
           optional(r.A12) + ',' + (r.Indistinguishable ? '1' : '0') + '\n';
  }
  return csv;
}

std::string TargetsCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs,
                       const std::vector<std::int32_t>& targets) {
  const std::vector<TSetting> settings = experiment.Settings();
  // Per setting and target: runs that reached it, and the generations spent
  // on it (up to reaching it, or the whole run).
  std::vector<std::vector<std::int64_t>> reached(settings.size(),
                                                 std::vector<std::int64_t>(targets.size(), 0));
  std::vector<std::vector<double>> spent(settings.size(),
                                         std::vector<double>(targets.size(), 0));
  for (const TRunResult& r : runs) {
    const auto s = static_cast<std::size_t>(experiment.SettingIndex(r.Run));
    for (std::size_t t = 0; t < targets.size(); ++t) {
      const auto hit = std::find_if(r.History.begin(), r.History.end(),
                                    [&](const THistoryPoint& p) { return p.BestTotal <= targets[t]; });
      if (hit != r.History.end()) {
        ++reached[s][t];
        spent[s][t] += hit->Generation;
      } else {
        spent[s][t] += r.Generations;
      }
    }
  }
  std::string csv = "numbers,size,variation,mutate,target,reached,ert\n";
  for (std::size_t s = 0; s < settings.size(); ++s) {
    for (std::size_t t = 0; t < targets.size(); ++t) {
      csv += SettingColumns(settings[s]) + ',' + std::to_string(targets[t]) + ',' +
             std::to_string(reached[s][t]) + ',' +
             FormatNumber(ExpectedRunningTime(spent[s][t], reached[s][t])) + '\n';
    }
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
                      const std::vector<TRunResult>& runs, const std::string& version,
                      const std::vector<std::int32_t>& targets) {
  // All or nothing: a failure leaves the previous result set whole.
  WriteFilesAtomically(
      {{dir + "/runs.csv", RunsCsv(experiment, runs)},
       {dir + "/summary.csv", SummaryCsv(experiment, runs)},
       {dir + "/comparison.csv", ComparisonCsv(experiment, runs)},
       {dir + "/targets.csv",
        TargetsCsv(experiment, runs, targets.empty() ? DefaultTargets(runs) : targets)},
       {dir + "/history.csv", HistoryCsv(runs)},
       {dir + "/experiment.json", experiment.Json(version)}});
}
