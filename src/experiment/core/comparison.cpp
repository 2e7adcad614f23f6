/*
 * Compares the settings of a problem in pairs by the generations their runs took, and sums the
 * result up in one row per setting. One pass over the runs, in run order, gives each setting's
 * outcome and a compact counted sample. CompareProblem tests pairs of samples and, if asked,
 * bootstraps their ERT ratio; AdjustFamily corrects the p-values for multiple testing;
 * CompareSettings then copies the verdicts against the reference into the rows. With
 * THolm::kExperiment the pairs of all problems form one family, so correction and marking wait
 * until the last problem is read.
 */
#include "experiment/comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "experiment/ert_intervals.h"
#include "experiment/setting_runs.h"
#include "experiment/statistics.h"

namespace rechtecke {

namespace {

// A counted sample's values, in order, each as often as it occurs; only the
// finite ones, or all.
std::vector<double> Expanded(const TCountedSample& sample, bool finiteOnly) {
  std::vector<double> values;
  for (const TCountedValue& v : sample) {
    // Stops instead of skipping, which relies on ascending values with the infinite ones last: 5
    // twice, 9 once and infinity three times give 5, 5, 9.
    if (finiteOnly && !std::isfinite(v.Value)) break;
    values.insert(values.end(), static_cast<std::size_t>(v.Count), v.Value);
  }
  return values;
}

std::int64_t RunsOf(const TSettingSample& s) {
  std::int64_t n = 0;
  for (const TCountedValue& v : s.Generations) n += v.Count;
  return n;
}

}  // namespace

// `samples` is indexed within the problem, while the rows carry indices into the whole experiment,
// hence the offset `first`. A setting without runs enters no pair, so the tests get no empty
// sample.
std::vector<TComparison> CompareProblem(const TExperiment& experiment, std::size_t problem,
                                        const std::vector<TSettingSample>& samples, bool effects) {
  const std::size_t first = problem * experiment.SettingsPerProblem();
  const auto has = [&samples](std::size_t j) { return !samples[j].Generations.empty(); };
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // within the problem
  if (experiment.Compare == TCompare::kReference) {
    const std::size_t reference = experiment.ReferenceIndex(problem) - first;
    if (has(reference)) {
      for (std::size_t j = 0; j < samples.size(); ++j) {
        if (j != reference && has(j)) pairs.emplace_back(j, reference);
      }
    }
  } else {
    // Each unordered pair once, the lower index as Setting: three settings with runs give (0, 1),
    // (0, 2) and (1, 2).
    for (std::size_t i = 0; i < samples.size(); ++i) {
      for (std::size_t j = i + 1; j < samples.size(); ++j) {
        if (has(i) && has(j)) pairs.emplace_back(i, j);
      }
    }
  }
  std::vector<TComparison> rows;
  for (const auto& [setting, other] : pairs) {
    const TSettingSample& a = samples[setting];
    const TSettingSample& b = samples[other];
    TComparison row;
    row.Setting = first + setting;
    row.Other = first + other;
    row.Runs = RunsOf(a);
    row.OtherRuns = RunsOf(b);
    row.P = MannWhitneyP(a.Generations, b.Generations);
    // The other setting's sample goes first in both calls, so that the estimate and its interval
    // speak of the same direction.
    row.A12 = VarghaDelaneyA(b.Generations, a.Generations);
    row.A12Bounds = A12Interval(b.Generations, a.Generations);
    if (effects) {
      // The pair's own stream: the same for any jobs, shards and merges.
      const std::uint64_t seed =
          ((std::uint64_t{experiment.Seed} << 32) ^ SettingKey(experiment.SettingAt(row.Setting))) *
              0x9E3779B97F4A7C15u +
          SettingKey(experiment.SettingAt(row.Other));
      // Infinite entries are left out of Generations because the unfinished runs come in
      // separately, with the generations they spent; taking both would count such a run twice.
      row.Ratio = BootstrapErtRatio(Expanded(a.Generations, true), Expanded(a.Unfinished, false),
                                    Expanded(b.Generations, true), Expanded(b.Unfinished, false),
                                    experiment.Budget(), seed);
    }
    rows.push_back(row);
  }
  // With THolm::kExperiment the adjusted p-values, verdicts and powers are not filled in yet on
  // return; the caller does that once it has the rows of all problems.
  if (experiment.Holm == THolm::kProblem) AdjustFamily(rows);
  return rows;
}

// Needs the complete family in one call: Holm's factors grow with its size, so adjusting a part of
// it would give p-values that are too small.
void AdjustFamily(std::span<TComparison> family) {
  std::vector<double> p;
  p.reserve(family.size());
  for (const TComparison& c : family) p.push_back(c.P);
  const std::vector<double> holm = HolmAdjusted(p);
  // Holm holds the smallest p-value against the level divided by the family's size, and the power
  // is given for this hardest step: with 10 comparisons, a tenth of kLevel. The max keeps an empty
  // family from dividing by zero.
  const double strictest = kLevel / static_cast<double>(std::max<std::size_t>(1, family.size()));
  for (std::size_t k = 0; k < family.size(); ++k) {
    family[k].PHolm = holm[k];
    family[k].Indistinguishable = holm[k] >= kLevel;
    family[k].Power = MannWhitneyPower(family[k].Runs, family[k].OtherRuns, kPowerA12, strictest);
  }
}

std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment,
                                                const std::vector<TRunResult>& runs, bool effects) {
  TRunsInMemory source(runs);
  return CompareSettings(experiment, source, effects);
}

namespace {

// Reads one problem's runs (in run order) and gives each setting's sample;
// `each` sees every setting's runs, sorted, before they are let go. Holds
// one setting's outcomes at a time.
std::vector<TSettingSample> ProblemSamples(
    const TExperiment& experiment, TRunSource& runs, std::size_t problem,
    const std::function<void(std::size_t, const TSettingRuns&)>& each) {
  const std::size_t per = experiment.SettingsPerProblem();
  const std::int64_t repeat = experiment.Repeat;
  const std::size_t first = problem * per;
  std::vector<TSettingSample> samples(per);
  TSettingRuns current;
  std::size_t at = 0;
  const auto finish = [&] {
    current.Sort();
    each(first + at, current);
    samples[at] = {Counted(current.GenerationsAll), Counted(current.UnfinishedGenerations)};
    current = TSettingRuns();
    ++at;
  };
  // Run numbers start at 1 and a setting's repeats are consecutive: with 4 settings per problem
  // and 10 repeats, problem 1 covers runs 41 to 80.
  runs.Visit(static_cast<std::int64_t>(first) * repeat + 1,
             static_cast<std::int64_t>(first + per) * repeat, [&](const TRunResult& r) {
               // A run of a later setting closes those before it. With `at` 1 and a run of setting
               // 3, setting 1 is finished and setting 2, without runs, gets an empty sample; the
               // loop after the visit does the same for the tail. This needs the runs in order, or
               // they would be added to the wrong setting.
               const auto s = static_cast<std::size_t>(experiment.SettingIndex(r.Run)) - first;
               while (at < s) finish();
               current.Add(r);
             });
  while (at < per) finish();
  return samples;
}

}  // namespace

std::vector<TSettingComparison> CompareSettings(const TExperiment& experiment, TRunSource& runs,
                                                bool effects) {
  std::vector<TSettingComparison> rows(experiment.SettingCount());
  std::vector<TComparison> family;  // the experiment's, with THolm::kExperiment
  // Pairs without the reference change no row, though they count in the Holm family. The reference
  // is looked up for each comparison because a family may span problems.
  const auto mark = [&rows, &experiment, effects](const std::vector<TComparison>& comparisons) {
    for (const TComparison& c : comparisons) {
      const std::size_t reference =
          experiment.ReferenceIndex(c.Setting / experiment.SettingsPerProblem());
      if (c.Other == reference) {
        rows[c.Setting].Indistinguishable = c.Indistinguishable;
        if (effects) {
          rows[c.Setting].A12 = c.A12;
          rows[c.Setting].Ratio = c.Ratio;
        }
      }
      if (c.Setting == reference) {  // every pair: the reference is first
        rows[c.Other].Indistinguishable = c.Indistinguishable;
        if (effects) {
          rows[c.Other].A12 = 1 - c.A12;
          if (c.Ratio) {
            // Inverting swaps the interval's ends: a ratio of 2 in [1.6, 4] becomes 0.5 in [0.25,
            // 0.625]. Zero and infinity, which stand for a side without a finished run, turn into
            // each other.
            rows[c.Other].Ratio = TErtRatio{
                1 / c.Ratio->Ratio, {1 / c.Ratio->Interval.High, 1 / c.Ratio->Interval.Low}};
          }
        }
      }
    }
  };
  for (std::size_t problem = 0; problem < experiment.ProblemCount(); ++problem) {
    // Outcome replaces the whole row, so this pass has to come before the reference's flags and
    // the marks below.
    const std::vector<TSettingSample> samples = ProblemSamples(
        experiment, runs, problem,
        [&rows](std::size_t setting, const TSettingRuns& r) { rows[setting] = Outcome(r); });
    const std::size_t reference = experiment.ReferenceIndex(problem);
    rows[reference].Reference = true;
    rows[reference].Indistinguishable = true;
    std::vector<TComparison> comparisons = CompareProblem(experiment, problem, samples, effects);
    if (experiment.Holm == THolm::kExperiment) {
      family.insert(family.end(), comparisons.begin(), comparisons.end());
    } else {
      mark(comparisons);
    }
  }
  if (experiment.Holm == THolm::kExperiment) {
    AdjustFamily(family);
    mark(family);
  }
  return rows;
}

}  // namespace rechtecke
