/*
 * Turns the runs of an experiment into its CSV result files. WriteResultFiles leads: the summary
 * pass yields each setting's outcome, the comparison with the reference completes those outcomes,
 * and the ranking texts are built from them. The runs are read through a TRunSource in several
 * passes instead of being held at once. A last pass streams the run and history rows to disk while
 * it gathers the target counts, and a list of checksums is written after the other files.
 */
#include "experiment/results.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "experiment/folder_format.h"
#include "experiment/journal.h"
#include "experiment/numbers.h"
#include "experiment/statistics.h"
#include "setting_runs.h"
#include "toolkit/files/atomic_file.h"

namespace rechtecke {

namespace {

// Microseconds (whole, or a quantile of whole ones) as exact seconds.
std::string Seconds(double microseconds) {
  // Moves the decimal point in the text instead of dividing by a million, which could round.
  // 1500000 becomes 1.5; 40.5 is padded to 0000040, split into 0 and 000040, and gives 0.0000405.
  std::string digits = FormatNumber(microseconds);
  auto point = digits.find('.');
  std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  std::string whole = digits.substr(0, point);
  // Seven digits leave at least one in front of the six that move behind the point, so a short
  // time still gets its leading zero.
  whole.insert(0, 7 - std::min<std::size_t>(whole.size(), 7), '0');
  fraction = whole.substr(whole.size() - 6) + fraction;
  whole.erase(whole.size() - 6);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
  return fraction.empty() ? whole : whole + "." + fraction;
}

std::string SettingColumns(const TSetting& s) {
  return std::to_string(s.Numbers) + ',' + std::to_string(s.Size) + ',' +
         std::to_string(s.Variation) + ',' + std::to_string(s.Mutate);
}

const std::string kRunsHeader = kRunsFormat.Header();
const std::string kHistoryHeader = kHistoryFormat.Header();

std::string RunsRow(const TExperiment& experiment, const std::vector<TSetting>& settings,
                    const TRunResult& r) {
  // The settings are passed in so that they are not built anew for each row.
  const TSetting& s = settings[static_cast<std::size_t>(experiment.SettingIndex(r.Run))];
  const std::int32_t repetition = experiment.Repetition(r.Run);
  return std::to_string(r.Run) + ',' + SettingColumns(s) + ',' + std::to_string(repetition) + ',' +
         std::to_string(experiment.StartState(repetition)) + ',' + std::to_string(r.Generations) +
         ',' + std::to_string(r.BestTotal) + ',' + (r.Finished ? "1" : "0") + ',' +
         Seconds(static_cast<double>(r.Microseconds)) + '\n';
}

// One row for each point of the run's history; a run with an empty history adds nothing.
std::string HistoryRows(const TRunResult& r) {
  std::string rows;
  const std::string run = std::to_string(r.Run) + ',';
  for (const THistoryPoint& point : r.History) {
    rows += run + std::to_string(point.Generation) + ',' + std::to_string(point.BestTotal) + '\n';
  }
  return rows;
}

// The bootstrap interval of a setting's ERT, "low,high": its stream seeded by
// the experiment's seed and the setting alone, so that any jobs, shards and
// merges give the same.
std::string ErtInterval(const TExperiment& experiment, const TSetting& setting,
                        const TSettingRuns& p) {
  // A number of its own for every setting (each parameter below 101).
  const auto part = [](std::int32_t value) { return static_cast<std::uint64_t>(value); };
  // Works like a number with mixed digits, so it is unique as long as size and variation stay
  // below 101 and mutate below 51. Numbers 20, size 50, variation 10 and mutate 5 give ((20 * 101
  // + 50) * 101 + 10) * 51 + 5 = 10663085.
  const std::uint64_t key =
      ((part(setting.Numbers) * 101 + part(setting.Size)) * 101 + part(setting.Variation)) * 51 +
      part(setting.Mutate);
  // With parameters in those ranges the key stays far below 2^32, so the seed in the upper half
  // and the key in the lower half do not overlap.
  const TInterval ert = BootstrapErt(p.FinishedGenerations(), p.UnfinishedGenerations,
                                     (std::uint64_t{experiment.Seed} << 32) ^ key);
  return FormatNumber(ert.Low) + ',' + FormatNumber(ert.High);
}

// The problems of an experiment: its pairs of numbers and size, each a block
// of consecutive settings (variation and mutate inside).
std::size_t ProblemCount(const TExperiment& e) {
  // Code that finds a problem's settings by problem * per + j relies on this block layout of
  // Settings().
  return e.Numbers.size() * e.Sizes.size();
}
std::size_t SettingsPerProblem(const TExperiment& e) {
  return e.Variations.size() * e.Mutates.size();
}

// omnibus.csv: a Kruskal-Wallis test over each problem's settings.
std::string OmnibusText(const TExperiment& experiment, TRunSource& runs) {
  const std::vector<TSetting> settings = experiment.Settings();
  const std::size_t per = SettingsPerProblem(experiment);
  std::string csv = kOmnibusFormat.Header();
  for (std::size_t problem = 0; problem < ProblemCount(experiment); ++problem) {
    // Holds the generations of one problem's settings at a time, so memory does not grow with the
    // number of problems.
    std::vector<std::vector<double>> groups;
    // With 6 settings per problem, problem 2 takes the settings 12 to 17.
    for (std::size_t i = problem * per; i < (problem + 1) * per; ++i) {
      groups.push_back(SettingRuns(experiment, runs, i, TOutcomes::kGenerations).GenerationsAll);
    }
    const TSetting& first = settings[problem * per];
    csv += std::to_string(first.Numbers) + ',' + std::to_string(first.Size) + ',' +
           std::to_string(per) + ',';
    // A single setting has nothing to be compared with, so no test is made. The lone comma written
    // below then leaves both the statistic and its P empty.
    const std::optional<TRankTest> test = per > 1 ? KruskalWallis(groups) : std::nullopt;
    csv += test ? FormatNumber(test->Statistic) + ',' + FormatNumber(test->P) : std::string(",");
    csv += '\n';
  }
  return csv;
}

// ranking.csv and friedman.csv from the settings' ERTs.
std::pair<std::string, std::string> RankingTexts(const TExperiment& experiment,
                                                 const std::vector<TSettingComparison>& outcomes) {
  // Settings are ranked by ERT within each problem, and the ranks are then averaged over the
  // problems. The index j stands for the same pair of variation and mutate in every problem.
  const std::size_t per = SettingsPerProblem(experiment);
  const std::vector<TSetting> settings = experiment.Settings();
  std::vector<double> rankSum(per, 0);
  std::vector<std::int64_t> counted(per, 0);
  std::vector<std::vector<double>> blocks;  // problems where every setting has runs
  for (std::size_t problem = 0; problem < ProblemCount(experiment); ++problem) {
    std::vector<double> erts;
    // Leads from a place in the shortened list back to the setting. If the second of three
    // settings has no runs, erts has two entries and this holds 0 and 2, so their ranks are added
    // to the right sums.
    std::vector<std::size_t> which;
    for (std::size_t j = 0; j < per; ++j) {
      const TSettingComparison& o = outcomes[problem * per + j];
      if (!o.HasRuns) continue;
      erts.push_back(o.Ert);
      which.push_back(j);
    }
    const std::vector<double> ranks = MidRanks(erts);
    for (std::size_t k = 0; k < which.size(); ++k) {
      rankSum[which[k]] += ranks[k];
      ++counted[which[k]];
    }
    // A problem with gaps still counts for the mean ranks above, but the Friedman test needs a
    // value for every setting in each block.
    if (which.size() == per) blocks.push_back(erts);
  }
  std::string ranking = kRankingFormat.Header();
  // The first problem's settings serve as labels, since the pairs of variation and mutate repeat
  // in the same order for each problem. A pair never counted gets an empty mean rank, which also
  // avoids a division by zero.
  for (std::size_t j = 0; j < per; ++j) {
    ranking += std::to_string(settings[j].Variation) + ',' + std::to_string(settings[j].Mutate) +
               ',' +
               (counted[j] > 0 ? FormatNumber(rankSum[j] / static_cast<double>(counted[j]))
                               : std::string()) +
               ',' + std::to_string(counted[j]) + '\n';
  }
  std::string friedman =
      kFriedmanFormat.Header() + std::to_string(per) + ',' + std::to_string(blocks.size()) + ',';
  const std::optional<TRankTest> test = Friedman(blocks);
  friedman += test ? FormatNumber(test->Statistic) + ',' + FormatNumber(test->P) : std::string(",");
  return {ranking, friedman + '\n'};
}

// summary.csv, with each setting's outcome into `outcomes`.
std::string SummaryText(const TExperiment& experiment, TRunSource& runs,
                        std::vector<TSettingComparison>& outcomes) {
  // One entry per setting, in the order of Settings(); the comparison and the ranking find them by
  // that index.
  outcomes.assign(experiment.Settings().size(), {});
  const std::vector<TSetting> settings = experiment.Settings();
  std::string csv = kSummaryFormat.Header();
  // A quantile needs at least one value, so an empty list gives an empty field.
  const auto stat = [](std::span<const double> values, double p) {
    return values.empty() ? std::string() : FormatNumber(Quantile(values, p));
  };
  // Quantiles at 0.0, 0.5 and 1.0 give the smallest, the median and the largest best total.
  const auto best = [](const std::vector<std::int32_t>& values, double p) {
    return values.empty() ? std::string() : FormatNumber(Interpolated(values, p));
  };
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const TSettingRuns p = SettingRuns(experiment, runs, i);
    // Stored before the check for missing runs, so that a setting without runs gets its outcome
    // too.
    outcomes[i] = Outcome(p);
    const std::span<const double> finishedGenerations = p.FinishedGenerations();
    csv += SettingColumns(settings[i]) + ',' + std::to_string(p.BestTotals.size()) + ',' +
           std::to_string(p.Finished) + ',' + stat(finishedGenerations, 0.5) + ',' +
           stat(finishedGenerations, 0.25) + ',' + stat(finishedGenerations, 0.75) + ',' +
           best(p.BestTotals, 0.5) + ',' + best(p.BestTotals, 0.0) + ',' + best(p.BestTotals, 1.0) +
           ',' + (p.Seconds.empty() ? std::string() : Seconds(Interpolated(p.Seconds, 0.5)));
    if (p.GenerationsAll.empty()) {
      // One comma for each of the nine columns written below, from the success rate to the upper
      // end of the ERT interval. A column added there needs a comma here, or the rows differ in
      // length.
      csv += ",,,,,,,,,\n";
      continue;
    }
    const TShare success =
        WilsonInterval(p.Finished, static_cast<std::int64_t>(p.GenerationsAll.size()));
    // May be absent; the single comma written in its place keeps both of its columns, empty.
    const std::optional<TInterval> interval = MedianInterval(p.GenerationsAll);
    csv += ',' + FormatNumber(success.Rate) + ',' + FormatNumber(success.Low) + ',' +
           FormatNumber(success.High) + ',' + FormatNumber(outcomes[i].Ert) + ',' +
           FormatNumber(outcomes[i].Median) + ',' +
           (interval ? FormatNumber(interval->Low) + ',' + FormatNumber(interval->High) : ",") +
           ',' + ErtInterval(experiment, settings[i], p) + '\n';
  }
  return csv;
}

// The rows must be in the order of Settings(), one for each setting. Values that are absent become
// empty fields, so every row has the same number of columns.
std::string ComparisonText(const TExperiment& experiment,
                           const std::vector<TSettingComparison>& rows) {
  const std::vector<TSetting> settings = experiment.Settings();
  std::string csv = kComparisonFormat.Header();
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

// Per setting and target: the runs that reached it, and the generations
// spent on it (up to reaching it, or the whole run).
class TTargetCounts {
 public:
  // The sizes are taken from the member, not the parameter, which has been moved from by then.
  // This depends on targets_ being declared before reached_ and spent_, as members are initialized
  // in the order of their declaration.
  TTargetCounts(const TExperiment& experiment, std::vector<std::int32_t> targets)
      : experiment_(experiment),
        targets_(std::move(targets)),
        reached_(experiment.Settings().size(), std::vector<std::int64_t>(targets_.size(), 0)),
        spent_(experiment.Settings().size(), std::vector<double>(targets_.size(), 0)) {}

  // A run counts towards every target. If one run reaches a target at generation 40 and another
  // ends after 1000 without reaching it, the setting has reached 1 and spent 1040 for that target.
  void Add(const TRunResult& r) {
    const auto s = static_cast<std::size_t>(experiment_.SettingIndex(r.Run));
    for (std::size_t t = 0; t < targets_.size(); ++t) {
      if (const auto at = ReachedAt(r, targets_[t])) {
        ++reached_[s][t];
        spent_[s][t] += *at;
      } else {
        spent_[s][t] += r.Generations;
      }
    }
  }

  // Complete only after Add has seen all runs; a row is written for each pair of setting and
  // target, even when no run reached it.
  std::string Csv() const {
    const std::vector<TSetting> settings = experiment_.Settings();
    std::string csv = kTargetsFormat.Header();
    for (std::size_t s = 0; s < settings.size(); ++s) {
      for (std::size_t t = 0; t < targets_.size(); ++t) {
        csv += SettingColumns(settings[s]) + ',' + std::to_string(targets_[t]) + ',' +
               std::to_string(reached_[s][t]) + ',' +
               FormatNumber(ExpectedRunningTime(spent_[s][t], reached_[s][t])) + '\n';
      }
    }
    return csv;
  }

 private:
  // Held by reference, so the experiment must outlive this object.
  const TExperiment& experiment_;
  std::vector<std::int32_t> targets_;
  std::vector<std::vector<std::int64_t>> reached_;
  std::vector<std::vector<double>> spent_;
};

// Targets in steps of 1, 2 and 5 per power of ten, from 100 up to the largest total: 1234 gives
// 100, 200, 500 and 1000. The arithmetic is in 64 bits, so that going past INT32_MAX ends the loop
// instead of overflowing.
std::vector<std::int32_t> Ladder(std::int64_t largest) {
  std::vector<std::int32_t> targets;
  for (std::int64_t decade = 100; decade <= largest && decade <= INT32_MAX; decade *= 10) {
    for (const std::int64_t f : {1, 2, 5}) {
      const std::int64_t target = f * decade;
      if (target <= largest && target <= INT32_MAX)
        targets.push_back(static_cast<std::int32_t>(target));
    }
  }
  // A largest total below 100 would leave the list empty, so there is at least one target.
  if (targets.empty()) targets.push_back(100);
  return targets;
}

// The best total at the first point of the history. An empty history gives 0, which cannot raise
// the maximum the callers look for.
std::int64_t FirstTotal(const TRunResult& r) {
  return r.History.empty() ? 0 : r.History.front().BestTotal;
}

}  // namespace

std::vector<std::int32_t> DefaultTargets(const std::vector<TRunResult>& runs) {
  std::int64_t largest = 0;
  for (const TRunResult& r : runs) largest = std::max(largest, FirstTotal(r));
  return Ladder(largest);
}

// Gives the same targets as the overload for a vector, at the price of one more pass over all the
// runs.
std::vector<std::int32_t> DefaultTargets(const TExperiment& experiment, TRunSource& runs) {
  std::int64_t largest = 0;
  runs.Visit(1, experiment.RunCount(),
             [&largest](const TRunResult& r) { largest = std::max(largest, FirstTotal(r)); });
  return Ladder(largest);
}

std::string SummaryCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  // Wraps the runs so that the summary is made by the same code as for runs read from a journal.
  // The outcomes it also fills are dropped.
  TRunsInMemory source(runs);
  std::vector<TSettingComparison> outcomes;
  return SummaryText(experiment, source, outcomes);
}

std::string HistoryCsv(const std::vector<TRunResult>& runs) {
  std::string csv = kHistoryHeader;
  for (const TRunResult& r : runs) csv += HistoryRows(r);
  return csv;
}

void WriteResultFiles(const std::string& dir, const TExperiment& experiment, TRunSource& runs,
                      const std::string& version, const std::vector<std::int32_t>& targets) {
  // The summary's pass gives each setting's outcome; the comparison needs
  // only its own pass over the settings it tests against the reference.
  std::vector<TSettingComparison> compared;
  // Has to come first: it fills the outcomes that CompareWithReference takes and completes, and
  // that the rankings use later.
  const std::string summary = SummaryText(experiment, runs, compared);
  CompareWithReference(experiment, runs, compared);
  const std::string comparison = ComparisonText(experiment, compared);
  TTargetCounts counts(experiment, targets.empty() ? DefaultTargets(experiment, runs) : targets);
  const std::vector<TSetting> settings = experiment.Settings();
  // All or nothing: a failure leaves the previous result set whole. The
  // checksum list is renamed last: a kill between the renames leaves files
  // that do not match it, which readers refuse until the next start writes
  // the set anew.
  std::vector<const char*> names(kResultFiles.begin(), kResultFiles.end());
  // These texts follow the fixed files in the same order as their names are added here, because
  // text k is written to file kResultFiles.size() + k.
  std::vector<std::string> problemTexts = {OmnibusText(experiment, runs)};
  names.push_back(kOmnibusFormat.Name);
  // Mean ranks and the Friedman test compare settings across problems, so with a single problem
  // neither file is written.
  if (ProblemCount(experiment) >= 2) {
    auto [ranking, friedman] = RankingTexts(experiment, compared);
    problemTexts.push_back(std::move(ranking));
    problemTexts.push_back(std::move(friedman));
    names.push_back(kRankingFormat.Name);
    names.push_back(kFriedmanFormat.Name);
  }
  std::vector<std::string> paths;
  paths.reserve(names.size() + 1);
  for (const char* name : names) paths.push_back(InFolder(dir, name));
  // The list goes last among the paths but not into names, so files.back() is the list and it has
  // no checksum of its own.
  paths.push_back(InFolder(dir, kChecksumsFormat.Name));
  std::vector<std::uint32_t> crcs(names.size(), 0);
  WriteFilesAtomically(paths, [&](const std::vector<std::FILE*>& files) {
    const auto put = [&](std::size_t i, std::string_view text) {
      // Each piece continues the file's checksum from the piece before, so the result covers the
      // whole file although it is written in parts.
      crcs[i] = Crc32c(text, crcs[i]);
      return std::fwrite(text.data(), 1, text.size(), files[i]) == text.size();
    };
    // The fixed numbers 0 to 5 used here and below are places in kResultFiles, so a change of its
    // order must be made here as well.
    bool written = put(0, kRunsHeader) && put(4, kHistoryHeader);
    runs.Visit(1, experiment.RunCount(), [&](const TRunResult& r) {
      // A failed write stops further writing, while the remaining runs are still visited and
      // counted.
      written = written && put(0, RunsRow(experiment, settings, r)) && put(4, HistoryRows(r));
      counts.Add(r);
    });
    // The target counts are filled by the visit above, so their text cannot be made any earlier.
    written = written && put(1, summary) && put(2, comparison) && put(3, counts.Csv()) &&
              put(5, experiment.Json(version));
    for (std::size_t k = 0; k < problemTexts.size(); ++k) {
      written = written && put(kResultFiles.size() + k, problemTexts[k]);
    }
    std::string list = kChecksumsFormat.Header();
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Eight hex digits and the closing zero; small values are padded, so 0x1a2b is written as
      // 00001a2b.
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08x", crcs[i]);
      list += std::string(names[i]) + ',' + hex + '\n';
    }
    return written && std::fwrite(list.data(), 1, list.size(), files.back()) == list.size();
  });
}

}  // namespace rechtecke
