/*
 * Turns the runs of an experiment into the data of its plots: quartiles of the best total over
 * generations or budgets, shares of targets reached over time, and a diagram of mean ranks. The
 * curve builders load one setting's runs at a time through EachSetting, skip settings without runs
 * and name each curve by the parameters that vary. Runtime distributions need targets first, which
 * a separate pass picks from the runs' first totals; the aggregated ones do this for each problem
 * and then average the problems' step functions. The rank diagram rests on the outcomes of
 * CompareSettings instead, and StepLine turns a finished distribution into points to draw.
 */
#include "experiment/curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "engine/search.h"
#include "experiment/across.h"
#include "experiment/comparison.h"
#include "experiment/numbers.h"
#include "experiment/setting_runs.h"
#include "experiment/statistics.h"
#include "experiment/summary.h"
#include "setting_lists.h"

namespace rechtecke {

// `which` is a position in kParameters, whose Value is a pointer to a member of TSetting. It is
// not checked, so callers pass 0 to 3, as Varying and Others give them.
std::int32_t Get(const TSetting& s, int which) {
  return s.*kParameters[static_cast<std::size_t>(which)].Value;
}

const TParameter& Named(int which) {
  return *kParameters[static_cast<std::size_t>(which)].Parameter;
}

// The positions must match the order of kParameters, and 2 and 3 must stay variation and mutate,
// since other functions test for i >= 2. Two numbers, one size, three variations and one mutate
// give {0, 2}.
std::vector<int> Varying(const TExperiment& e) {
  std::vector<int> varying;
  const std::size_t sizes[] = {e.Numbers.size(), e.Sizes.size(), e.Variations.size(),
                               e.Mutates.size()};
  for (int i = 0; i < 4; ++i) {
    if (sizes[i] > 1) varying.push_back(i);
  }
  return varying;
}

// A setting by the given parameters, after its algorithm where the
// experiment has others than the window's search; variation and mutate only
// for an algorithm that moves squares by them.
std::string Describe(const TExperiment& e, const TSetting& s, const std::vector<int>& which,
                     bool algorithm) {
  std::string text = e.EaAlone() || !algorithm ? "" : e.Algorithms[s.Algorithm].Label();
  for (const int i : which) {
    if (i >= 2 && !e.Moves(s.Algorithm)) continue;
    if (!text.empty()) text += ", ";
    text += std::string(Named(i).Short) + ' ' + std::to_string(Get(s, i));
  }
  return text;
}

// Calls visit with each of the given settings (ascending) and its runs, one
// setting's runs held at a time.
void EachSetting(const TExperiment& e, TRunSource& runs, const std::vector<std::size_t>& settings,
                 const std::function<void(std::size_t, const std::vector<TRunResult>&)>& visit) {
  std::vector<TRunResult> held;
  const std::int64_t repeat = e.Repeat;
  for (const std::size_t i : settings) {
    held.clear();
    // Run numbers start at 1: with 10 repeats, setting 2 has the runs 21 to 30.
    runs.Visit(static_cast<std::int64_t>(i) * repeat + 1, static_cast<std::int64_t>(i + 1) * repeat,
               [&held](const TRunResult& r) { held.push_back(r); });
    // Visitors may count on at least one run, which their quantiles and shares need. The vector is
    // reused for the next setting, so a visitor must not keep a reference to it.
    if (!held.empty()) visit(i, held);
  }
}

// Whether a setting has runs in the experiment's shard: one of its run
// numbers minus 1 leaves the shard's remainder.
bool HasRuns(const TExperiment& e, std::size_t setting) {
  const std::uint64_t count = e.Shard.Count;
  const std::uint64_t repeat = static_cast<std::uint64_t>(e.Repeat);
  // The repeats of a setting are consecutive, so with at least as many of them as shards each
  // remainder occurs.
  if (repeat >= count) return true;
  const std::uint64_t start = (setting * repeat) % count;  // (run - 1) mod count of its first run
  // The distance from the setting's first run to the shard's next one, which must fall within the
  // repeats; adding count keeps the unsigned difference from wrapping. With 4 shards and 3
  // repeats, setting 0 covers the remainders 0, 1 and 2: for shard 3 the distance is 3, so it has
  // no run there. Setting 1 starts at remainder 3, and for shard 0 the distance is 1, so it has
  // one.
  return (e.Shard.Index + count - start) % count < repeat;
}

// The settings of runs in memory that have runs, ascending.
std::vector<std::size_t> SettingsOf(const TExperiment& e, const std::vector<TRunResult>& runs) {
  std::vector<std::size_t> settings;
  for (const TRunResult& r : runs) {
    const auto i = static_cast<std::size_t>(e.SettingIndex(r.Run));
    // Compares with the last entry alone, so the runs must come in run order; otherwise a setting
    // could be listed twice and out of order.
    if (settings.empty() || settings.back() != i) settings.push_back(i);
  }
  return settings;
}

// The complement of `varying` among the four parameters, ascending.
std::vector<int> Others(const std::vector<int>& varying) {
  std::vector<int> others;
  for (int i = 0; i < 4; ++i) {
    if (std::find(varying.begin(), varying.end(), i) == varying.end()) others.push_back(i);
  }
  return others;
}

std::string FixedParameters(const TExperiment& experiment) {
  const std::vector<int> fixed = Others(Varying(experiment));
  // Setting 0 can stand for the others here, because the parameters named do not vary. The
  // algorithm is left out, as it may differ between settings.
  std::string text = Describe(experiment, experiment.SettingAt(0), fixed, false);
  if (!text.empty()) text += "; ";
  return text + std::to_string(experiment.Repeat) + " runs per setting";
}

// Picks at most `most` settings, spread evenly over those with runs. `withRuns` may be null;
// otherwise it gets the number of settings with runs before the choice, so that a caller can tell
// whether some were left out.
std::vector<std::size_t> ShownSettings(const TExperiment& experiment, std::size_t most,
                                       std::size_t* withRuns) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < experiment.SettingCount(); ++i) {
    if (HasRuns(experiment, i)) ++count;
  }
  if (withRuns != nullptr) *withRuns = count;
  // The ranks shown among the settings with runs, then their indices.
  std::vector<std::size_t> ranks;
  if (count <= most) {
    for (std::size_t k = 0; k < count; ++k) ranks.push_back(k);
  } else {
    // Evenly spaced with both ends included: 10 settings and `most` 4 give the ranks 0, 3, 6 and
    // 9. As count exceeds most here, the step is above 1 and no rank comes twice.
    for (std::size_t k = 0; k < most; ++k) ranks.push_back(k * (count - 1) / (most - 1));
  }
  std::vector<std::size_t> shown;
  std::size_t rank = 0;
  // The ranks ascend, so one pass turns them into indices: `rank` counts the settings with runs
  // seen so far, and the next rank wanted is the one at shown.size().
  for (std::size_t i = 0; i < experiment.SettingCount() && shown.size() < ranks.size(); ++i) {
    if (!HasRuns(experiment, i)) continue;
    if (rank == ranks[shown.size()]) shown.push_back(i);
    ++rank;
  }
  return shown;
}

// Gives the settings that occur in the runs to the overload below, so both ways of holding runs
// share one computation.
std::vector<TConvergenceCurve> ConvergenceCurves(const TExperiment& experiment,
                                                 const std::vector<TRunResult>& runs) {
  TRunsInMemory source(runs);
  return ConvergenceCurves(experiment, source, SettingsOf(experiment, runs));
}

std::vector<TConvergenceCurve> ConvergenceCurves(const TExperiment& experiment, TRunSource& runs,
                                                 const std::vector<std::size_t>& settings) {
  std::vector<int> varying = Varying(experiment);
  // With nothing varying and no algorithm label the name would be empty, so all four parameters
  // are named instead.
  if (varying.empty() && experiment.EaAlone()) varying = {0, 1, 2, 3};
  std::vector<TConvergenceCurve> curves;
  EachSetting(experiment, runs, settings, [&](std::size_t i, const std::vector<TRunResult>& held) {
    TConvergenceCurve curve;
    curve.Name = Describe(experiment, experiment.SettingAt(i), varying);
    curve.Setting = i;
    // The curve ends where the median run ended.
    std::vector<double> lengths;
    lengths.reserve(held.size());
    for (const TRunResult& r : held) lengths.push_back(r.Generations);
    std::sort(lengths.begin(), lengths.end());
    // With an even number of runs the median may lie between two lengths and is rounded: 100 and
    // 201 give 150.5, so the curve ends at 151.
    const auto end = static_cast<std::int32_t>(std::lround(Quantile(lengths, 0.5)));
    // Starting with `end` gives the curve its last point even if no history has one there. The set
    // also drops duplicates and puts the generations in the ascending order the walk below needs.
    std::set<std::int32_t> generations{end};
    for (const TRunResult& r : held) {
      for (const THistoryPoint& p : r.History) {
        if (p.Generation <= end) generations.insert(p.Generation);
      }
    }
    // These positions move forward alone, which works because the generations ascend; each history
    // is walked once rather than searched at every generation.
    std::vector<std::size_t> at(held.size(), 0);  // each run's history point at or before g
    std::vector<double> values(held.size());
    for (const std::int32_t g : generations) {
      for (std::size_t k = 0; k < held.size(); ++k) {
        const auto& history = held[k].History;
        while (at[k] + 1 < history.size() && history[at[k] + 1].Generation <= g) ++at[k];
        // A run that stopped before g stays in the quartiles with its last best total, so each
        // point rests on the same number of runs.
        values[k] = history[at[k]].BestTotal;
      }
      std::vector<double> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      curve.Points.push_back(
          {g, Quantile(sorted, 0.25), Quantile(sorted, 0.5), Quantile(sorted, 0.75)});
    }
    curves.push_back(std::move(curve));
  });
  return curves;
}

std::vector<TEcdf> RuntimeDistributions(const TExperiment& experiment,
                                        const std::vector<TRunResult>& runs,
                                        const std::vector<std::int32_t>& targets) {
  TRunsInMemory source(runs);
  return RuntimeDistributions(experiment, source, targets, SettingsOf(experiment, runs));
}

// The distribution is over pairs of a run and a target. Each curve gives the share of a setting's
// pairs reached by a generation, so different targets are weighted alike.
std::vector<TEcdf> RuntimeDistributions(const TExperiment& experiment, TRunSource& runs,
                                        const std::vector<std::int32_t>& targets,
                                        const std::vector<std::size_t>& settings) {
  std::vector<int> varying = Varying(experiment);
  if (varying.empty() && experiment.EaAlone()) varying = {0, 1, 2, 3};
  std::vector<TEcdf> curves;
  // Without targets there are no pairs to take a share of, so the runs are not read at all.
  if (targets.empty()) return curves;
  EachSetting(experiment, runs, settings, [&](std::size_t i, const std::vector<TRunResult>& held) {
    // The generation at which each run first reached each target.
    std::vector<std::int32_t> reached;
    for (const TRunResult& r : held) {
      for (const std::int32_t target : targets) {
        // A target the run did not reach adds nothing here but still counts in `pairs`, so a curve
        // with such pairs ends below 1.
        if (const auto at = ReachedAt(r, target)) reached.push_back(*at);
      }
    }
    std::sort(reached.begin(), reached.end());
    const double pairs = static_cast<double>(held.size() * targets.size());
    TEcdf curve;
    curve.Name = Describe(experiment, experiment.SettingAt(i), varying);
    curve.Setting = i;
    for (std::size_t k = 0; k < reached.size(); ++k) {
      // Of equal generations the last one alone makes a step, with all of them counted. Two runs
      // and two targets reached at 5, 5 and 9 give the steps (5, 0.5) and (9, 0.75).
      if (k + 1 < reached.size() && reached[k + 1] == reached[k]) continue;
      curve.Steps.push_back({reached[k], static_cast<double>(k + 1) / pairs});
    }
    curves.push_back(std::move(curve));
  });
  return curves;
}

namespace {

// The targets of the ladder from 100 up to the median of the first totals
// that `each` hands out, in one pass: a target t is kept when the median is
// t or more, which the count of totals at or above t decides, but for an
// even count with t between the two middle totals, where the greatest total
// below t and the least at or above it give the median as Quantile does.
// The targets of EcdfTargets, counted from the first totals one at a time.
class TEcdfTargetCounter {
 public:
  // Targets below DoneThreshold are dropped at once. The memory needed depends on the ladder's
  // length and not on the number of runs.
  explicit TEcdfTargetCounter(const std::vector<std::int32_t>& ladder) {
    for (const std::int32_t t : ladder) {
      if (t >= DoneThreshold) counts_.push_back({t});
    }
  }

  // Updates each target's count and its nearest total on either side, so the totals may come in
  // any order and need not be stored or sorted.
  void Add(double first) {
    ++n_;
    for (TCount& c : counts_) {
      if (first >= c.Target) {
        ++c.AtOrAbove;
        c.Above = std::min(c.Above, first);
      } else {
        c.Below = std::max(c.Below, first);
      }
    }
  }

  std::vector<std::int32_t> Targets() const {
    std::vector<std::int32_t> targets;
    if (n_ > 0) {
      for (const TCount& c : counts_) {
        bool kept = false;
        if (n_ % 2 == 1) {
          // With an odd count the median is the middle total, which is t or more when at least (n
          // + 1) / 2 totals are: 3 of 5.
          kept = c.AtOrAbove >= (n_ + 1) / 2;
        } else if (c.AtOrAbove != n_ / 2) {
          // Both middle totals lie on the same side of t: at or above it when more than half of
          // the totals are, below it otherwise.
          kept = c.AtOrAbove > n_ / 2;
        } else {
          // Exactly half are at or above t, so Below and Above are the two middle totals, both
          // finite. First totals of 90, 110, 130 and 170 have the median 120: the target 120 is
          // kept, 125 is not.
          kept = c.Target <= c.Below + 0.5 * (c.Above - c.Below);
        }
        if (kept) targets.push_back(c.Target);
      }
    }
    // The result is not empty even without a total or with a median below the ladder, so the
    // distributions have a target to measure.
    if (targets.empty()) targets.push_back(DoneThreshold);
    return targets;
  }

 private:
  // Target has to stay the first member, as the constructor sets it alone by `{t}` and leaves the
  // rest to their defaults.
  struct TCount {
    std::int32_t Target;
    std::int64_t AtOrAbove = 0;
    double Below = -kInfinite, Above = kInfinite;  // the nearest totals either side
  };
  std::vector<TCount> counts_;
  std::int64_t n_ = 0;
};

// `each` is given a function to call with every first total, so runs in memory and runs read from
// a source share the counter without being collected first.
std::vector<std::int32_t> EcdfTargetsOf(
    const std::function<void(const std::function<void(double)>&)>& each,
    const std::vector<std::int32_t>& ladder) {
  TEcdfTargetCounter counter(ladder);
  each([&counter](double first) { counter.Add(first); });
  return counter.Targets();
}

}  // namespace

std::vector<std::int32_t> EcdfTargets(const std::vector<TRunResult>& runs,
                                      const std::vector<std::int32_t>& ladder) {
  return EcdfTargetsOf(
      [&runs](const std::function<void(double)>& add) {
        for (const TRunResult& r : runs) {
          // A run without history has no first total and does not count towards the median.
          if (!r.History.empty()) add(r.History.front().BestTotal);
        }
      },
      ladder);
}

std::vector<std::vector<std::int32_t>> ProblemEcdfTargets(const TExperiment& experiment,
                                                          TRunSource& runs,
                                                          const std::vector<std::int32_t>& ladder) {
  std::vector<std::vector<std::int32_t>> targets;
  const auto perProblem =
      static_cast<std::int64_t>(experiment.SettingsPerProblem()) * experiment.Repeat;
  TEcdfTargetCounter counter(ladder);
  // Closes the problem being counted, whose index is targets.size(), and starts a fresh count for
  // the next.
  const auto next = [&] {
    targets.push_back(counter.Targets());
    counter = TEcdfTargetCounter(ladder);
  };
  // The runs come in run order, a problem's after those of the one before.
  runs.Visit(1, experiment.RunCount(), [&](const TRunResult& r) {
    // With 40 runs per problem, run 41 belongs to problem 1. Problems passed over without a run
    // are closed too and get DoneThreshold alone, so the result can be indexed by problem; the
    // loop after the visit fills up the end.
    const auto problem = static_cast<std::size_t>((r.Run - 1) / perProblem);
    while (targets.size() < problem) next();
    if (!r.History.empty()) counter.Add(r.History.front().BestTotal);
  });
  while (targets.size() < experiment.ProblemCount()) next();
  return targets;
}

// One set of targets from the first totals of all problems together, unlike ProblemEcdfTargets.
std::vector<std::int32_t> EcdfTargets(const TExperiment& experiment, TRunSource& runs,
                                      const std::vector<std::int32_t>& ladder) {
  return EcdfTargetsOf(
      [&](const std::function<void(double)>& add) {
        runs.Visit(1, experiment.RunCount(), [&add](const TRunResult& r) {
          if (!r.History.empty()) add(r.History.front().BestTotal);
        });
      },
      ladder);
}

// Quartiles over a setting's runs of the best total at each budget of the ladder; a point's
// generation is the budget.
std::vector<TConvergenceCurve> FixedBudgetCurves(const TExperiment& experiment, TRunSource& runs,
                                                 const std::vector<std::size_t>& settings) {
  std::vector<int> varying = Varying(experiment);
  if (varying.empty() && experiment.EaAlone()) varying = {0, 1, 2, 3};
  const std::vector<std::int32_t> budgets = BudgetLadder(experiment.Budget());
  std::vector<TConvergenceCurve> curves;
  EachSetting(experiment, runs, settings, [&](std::size_t i, const std::vector<TRunResult>& held) {
    TConvergenceCurve curve;
    curve.Name = Describe(experiment, experiment.SettingAt(i), varying);
    curve.Setting = i;
    std::vector<std::int32_t> best(held.size());
    for (const std::int32_t budget : budgets) {
      // Refilled from `held` for each budget, so sorting it in place afterwards does no harm,
      // although it loses which run a value came from.
      for (std::size_t k = 0; k < held.size(); ++k) best[k] = BestAt(held[k], budget);
      std::sort(best.begin(), best.end());
      curve.Points.push_back(
          {budget, Interpolated(best, 0.25), Interpolated(best, 0.5), Interpolated(best, 0.75)});
    }
    curves.push_back(std::move(curve));
  });
  return curves;
}

// `searchSettings` are indices within a problem and must ascend, since the curves are matched to
// them by binary search.
std::vector<TEcdf> AggregatedDistributions(const TExperiment& experiment, TRunSource& runs,
                                           const std::vector<std::int32_t>& ladder,
                                           const std::vector<std::size_t>& searchSettings) {
  std::vector<int> varying;
  for (const int i : Varying(experiment)) {
    // One curve covers all problems, so number and size, which may change from one to the next,
    // cannot be part of its name.
    if (i >= 2) varying.push_back(i);  // variation and mutate
  }
  if (varying.empty()) varying = {2, 3};
  const std::size_t per = experiment.SettingsPerProblem();
  // Per search setting, each problem's curve, summed as step functions:
  // one pass for the problems' targets, one for the curves.
  const std::vector<std::vector<std::int32_t>> targets =
      ProblemEcdfTargets(experiment, runs, ladder);
  std::vector<std::vector<TEcdf>> parts(searchSettings.size());
  for (std::size_t problem = 0; problem < experiment.ProblemCount(); ++problem) {
    std::vector<std::size_t> settings(searchSettings.size());
    for (std::size_t k = 0; k < settings.size(); ++k) {
      settings[k] = problem * per + searchSettings[k];
    }
    for (TEcdf& curve : RuntimeDistributions(experiment, runs, targets[problem], settings)) {
      // The remainder undoes the offset of the problem. With 4 settings per problem and the search
      // settings {1, 3}, problem 2 asks for 9 and 11; a curve of setting 11 has remainder 3 and
      // goes to parts[1]. Position in the result would not do, as settings without runs give no
      // curve.
      const std::size_t j = curve.Setting % per;
      const auto at = std::lower_bound(searchSettings.begin(), searchSettings.end(), j);
      parts[static_cast<std::size_t>(at - searchSettings.begin())].push_back(std::move(curve));
    }
  }
  std::vector<TEcdf> curves;
  for (std::size_t k = 0; k < searchSettings.size(); ++k) {
    if (parts[k].empty()) continue;
    TEcdf curve;
    // The setting of the first problem that has runs stands for all of them; the name comes out
    // the same, as it holds the algorithm, variation and mutate.
    curve.Setting = parts[k].front().Setting;
    curve.Name = Describe(experiment, experiment.SettingAt(curve.Setting), varying);
    // The mean of the problems' step functions at every generation where
    // one of them steps.
    std::vector<std::int32_t> at;
    for (const TEcdf& part : parts[k]) {
      for (const TEcdf::TStep& step : part.Steps) at.push_back(step.Generation);
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    // For each problem the next step to take and the share reached so far, which is 0 before its
    // first step.
    std::vector<std::size_t> next(parts[k].size(), 0);
    std::vector<double> share(parts[k].size(), 0);
    for (const std::int32_t g : at) {
      double sum = 0;
      for (std::size_t p = 0; p < parts[k].size(); ++p) {
        const std::vector<TEcdf::TStep>& steps = parts[k][p].Steps;
        while (next[p] < steps.size() && steps[next[p]].Generation <= g) {
          share[p] = steps[next[p]++].Share;
        }
        sum += share[p];
      }
      // Problems weigh the same however many runs they have, and those without runs for this
      // setting are left out of the mean. A step to 0.5 at generation 5 in one problem and to 1 at
      // 8 in another give 0.25 at 5 and 0.75 at 8.
      curve.Steps.push_back({g, sum / static_cast<double>(parts[k].size())});
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

std::optional<TRankDiagram> RankDiagram(const TExperiment& experiment, TRunSource& runs) {
  const std::size_t k = experiment.SettingsPerProblem();
  // Ranks need several problems to be averaged over and at least three settings;
  // kMaxPairwiseSettings caps how many are compared.
  if (experiment.ProblemCount() < 2 || k < 3 || k > kMaxPairwiseSettings) return std::nullopt;
  const std::vector<TSettingComparison> outcomes = CompareSettings(experiment, runs);
  TFriedmanSums sums;
  for (std::size_t problem = 0; problem < experiment.ProblemCount(); ++problem) {
    std::vector<double> erts;
    for (std::size_t j = 0; j < k; ++j) {
      const TSettingComparison& o = outcomes[problem * k + j];
      if (o.HasRuns) erts.push_back(o.Ert);
    }
    // A problem counts when all its settings have runs, since ranks among fewer settings would not
    // be comparable with the others.
    if (erts.size() == k) sums.Add(erts);
  }
  const std::optional<TRankTest> test = sums.Test();
  // The critical difference is a follow-up to the Friedman test, so there is no diagram unless
  // that test finds a difference.
  if (!test || test->P >= kLevel) return std::nullopt;
  TRankDiagram diagram;
  diagram.P = test->P;
  diagram.Problems = sums.Blocks();
  const auto n = static_cast<std::int64_t>(sums.Blocks());
  diagram.CriticalDifference = CriticalDifference(static_cast<int>(k), n);
  std::vector<int> varying;
  for (const int i : Varying(experiment)) {
    if (i >= 2) varying.push_back(i);
  }
  if (varying.empty()) varying = {2, 3};
  for (std::size_t j = 0; j < k; ++j) {
    // The first problem's settings supply the names, as variation and mutate repeat in the same
    // order in each problem.
    diagram.Names.push_back(Describe(experiment, experiment.SettingAt(j), varying));
    diagram.MeanRanks.push_back(sums.RankSums()[j] / static_cast<double>(n));
    diagram.Order.push_back(j);
  }
  // Order lists the settings by ascending mean rank; the stable sort keeps tied ones in setting
  // order.
  std::stable_sort(diagram.Order.begin(), diagram.Order.end(), [&](std::size_t a, std::size_t b) {
    return diagram.MeanRanks[a] < diagram.MeanRanks[b];
  });
  // From each setting, the furthest one within the critical difference; a
  // group that another holds is not drawn.
  std::size_t reach = 0;
  for (std::size_t a = 0; a < k; ++a) {
    std::size_t b = a;
    while (b + 1 < k &&
           diagram.MeanRanks[diagram.Order[b + 1]] - diagram.MeanRanks[diagram.Order[a]] <
               diagram.CriticalDifference) {
      ++b;
    }
    // Groups hold positions in Order, both ends included. Mean ranks of 1.3, 2.0, 2.8 and 3.9 with
    // a critical difference of 1.6 give (0, 2) and (2, 3). From position 1 the reach is again 2,
    // no further than before, so that group lies within the first and is dropped.
    if (b > a && (diagram.Groups.empty() || b > reach)) diagram.Groups.emplace_back(a, b);
    reach = std::max(reach, b);
  }
  return diagram;
}

// Each step becomes two points at the same generation, the old share and then the new one, which
// draws the vertical edge. A single step to 0.5 at generation 5 with `last` 9 gives (1, 0), (5,
// 0), (5, 0.5), (9, 0.5). `last` should not lie before the final step, or the line would run
// backwards.
TStepLine StepLine(const TEcdf& curve, std::int32_t last) {
  TStepLine line;
  double share = 0;
  const auto add = [&line](double generation, double y) {
    line.Generations.push_back(generation);
    line.Shares.push_back(y);
  };
  add(1, 0);
  for (const TEcdf::TStep& step : curve.Steps) {
    add(step.Generation, share);
    share = step.Share;
    add(step.Generation, share);
  }
  add(last, share);
  return line;
}

}  // namespace rechtecke
