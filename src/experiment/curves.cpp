/*
 * Turns the runs of an experiment into data for plots: convergence curves, runtime distributions,
 * a sweep over one parameter and a grid over two. Parameters are handled as indices 0 to 3 into
 * kParameters, and those with more than one value in the experiment decide how a curve is named
 * and whether a sweep (exactly one) or a grid (exactly two) exists. Runs are assigned to settings
 * through SettingIndex, so vectors indexed by setting line up with Settings(). A setting without
 * runs gives no curve and no sweep point, which lets a partial set of runs still produce output.
 */
#include "experiment/curves.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "experiment/comparison.h"
#include "experiment/numbers.h"
#include "experiment/results.h"
#include "experiment/statistics.h"
#include "setting_runs.h"

namespace rechtecke {

namespace {

// Reads the value through the pointer to member in the table, so one function serves the four
// parameters. The index is not checked: it has to be 0 to 3, as Varying and Others produce it.
std::int32_t Get(const TSetting& s, int which) {
  return s.*kParameters[static_cast<std::size_t>(which)].Value;
}

const TParameter& Named(int which) {
  return *kParameters[static_cast<std::size_t>(which)].Parameter;
}

std::vector<int> Varying(const TExperiment& e) {
  std::vector<int> varying;
  // The order here must match kParameters, because the position found is later handed to Get and
  // Named. With 1 number, 3 sizes, 1 variation and 2 mutates the result is {1, 3}, in ascending
  // order.
  const std::size_t sizes[] = {e.Numbers.size(), e.Sizes.size(), e.Variations.size(),
                               e.Mutates.size()};
  for (int i = 0; i < 4; ++i) {
    if (sizes[i] > 1) varying.push_back(i);
  }
  return varying;
}

// Joins short name and value of the given parameters with ", ". An empty list gives an empty text,
// which FixedParameters relies on to leave out its separator.
std::string Describe(const TSetting& s, const std::vector<int>& which) {
  std::string text;
  for (const int i : which) {
    if (!text.empty()) text += ", ";
    text += std::string(Named(i).Short) + ' ' + std::to_string(Get(s, i));
  }
  return text;
}

// The runs of each setting, in run order.
std::vector<std::vector<const TRunResult*>> BySetting(const TExperiment& e,
                                                      const std::vector<TRunResult>& runs) {
  // One entry per setting, also for those without runs, so that the index stays the setting's
  // index. The entries point into `runs`, which must outlive the result and must not be resized
  // meanwhile.
  std::vector<std::vector<const TRunResult*>> by(e.SettingCount());
  for (const TRunResult& r : runs)
    by[static_cast<std::size_t>(e.SettingIndex(r.Run))].push_back(&r);
  return by;
}

// The complement of `varying` within 0 to 3, ascending: {1, 3} gives {0, 2}.
std::vector<int> Others(const std::vector<int>& varying) {
  std::vector<int> others;
  for (int i = 0; i < 4; ++i) {
    if (std::find(varying.begin(), varying.end(), i) == varying.end()) others.push_back(i);
  }
  return others;
}

}  // namespace

std::string FixedParameters(const TExperiment& experiment) {
  const std::vector<int> fixed = Others(Varying(experiment));
  // A parameter that does not vary has the same value in every setting, so the first setting can
  // speak for the rest. When all four vary, nothing is described and the text is just the number
  // of runs.
  std::string text = Describe(experiment.SettingAt(0), fixed);
  if (!text.empty()) text += "; ";
  return text + std::to_string(experiment.Repeat) + " runs per setting";
}

std::vector<TConvergenceCurve> ConvergenceCurves(const TExperiment& experiment,
                                                 const std::vector<TRunResult>& runs) {
  const std::vector<TSetting> settings = experiment.Settings();
  std::vector<int> varying = Varying(experiment);
  // With a single setting nothing varies and the curve would have an empty name, so it is named by
  // all four parameters instead.
  if (varying.empty()) varying = {0, 1, 2, 3};
  std::vector<TConvergenceCurve> curves;
  const auto by = BySetting(experiment, runs);
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (by[i].empty()) continue;
    TConvergenceCurve curve;
    curve.Name = Describe(settings[i], varying);
    // The curve ends where the median run ended.
    std::vector<double> lengths;
    // Quantile is given sorted data throughout this code. For runs of 100, 200 and 400 generations
    // the curve ends at 200: later points of the third run are dropped, and the first run counts
    // with its last value from 100 on.
    for (const TRunResult* r : by[i]) lengths.push_back(r->Generations);
    std::sort(lengths.begin(), lengths.end());
    const auto end = static_cast<std::int32_t>(std::lround(Quantile(lengths, 0.5)));
    // A set, because the cursors below only move forward and need the generations ascending and
    // without duplicates. `end` goes in first, so the curve reaches it even if no run has a
    // history point there.
    std::set<std::int32_t> generations{end};
    for (const TRunResult* r : by[i]) {
      for (const THistoryPoint& p : r->History) {
        if (p.Generation <= end) generations.insert(p.Generation);
      }
    }
    std::vector<std::size_t> at(by[i].size(), 0);  // each run's history point at or before g
    std::vector<double> values(by[i].size());
    for (const std::int32_t g : generations) {
      for (std::size_t k = 0; k < by[i].size(); ++k) {
        // With points at 0, 5 and 12 and g = 10 the cursor stops at 5, since 12 is still ahead. A
        // run that ended before g stays on its last point. The history needs at least one point,
        // which TFolderRunReader::Next ensures for runs read from a folder.
        const auto& history = by[i][k]->History;
        while (at[k] + 1 < history.size() && history[at[k] + 1].Generation <= g) ++at[k];
        values[k] = history[at[k]].BestTotal;
      }
      std::vector<double> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      curve.Points.push_back(
          {g, Quantile(sorted, 0.25), Quantile(sorted, 0.5), Quantile(sorted, 0.75)});
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

// Builds one step curve per setting over all pairs of a run and a target: the share of pairs
// reached by each generation. A setting whose runs reached no target still gets a curve, with a
// name and no steps.
std::vector<TEcdf> RuntimeDistributions(const TExperiment& experiment,
                                        const std::vector<TRunResult>& runs,
                                        const std::vector<std::int32_t>& targets) {
  const std::vector<TSetting> settings = experiment.Settings();
  std::vector<int> varying = Varying(experiment);
  if (varying.empty()) varying = {0, 1, 2, 3};
  const auto by = BySetting(experiment, runs);
  std::vector<TEcdf> curves;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (by[i].empty() || targets.empty()) continue;
    // The generation at which each run first reached each target.
    std::vector<std::int32_t> reached;
    for (const TRunResult* r : by[i]) {
      for (const std::int32_t target : targets) {
        if (const auto at = ReachedAt(*r, target)) reached.push_back(*at);
      }
    }
    std::sort(reached.begin(), reached.end());
    // Pairs that were never reached count too, so the curve stays below 1 when a target was
    // missed. Two runs and two targets make 4 pairs; reached at 10, 10 and 30 they give the steps
    // (10, 0.5) and (30, 0.75).
    const double pairs = static_cast<double>(by[i].size() * targets.size());
    TEcdf curve;
    curve.Name = Describe(settings[i], varying);
    for (std::size_t k = 0; k < reached.size(); ++k) {
      // Of equal generations only the last makes a step, because only there is k + 1 the count of
      // all pairs reached up to that generation.
      if (k + 1 < reached.size() && reached[k + 1] == reached[k]) continue;
      curve.Steps.push_back({reached[k], static_cast<double>(k + 1) / pairs});
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

// Keeps the rungs of the ladder from 100 up to the median of the runs' first recorded totals, in
// the ladder's order. First totals of 130, 150 and 180 have the median 150, so a rung of 200 is
// dropped while 150 and 120 stay.
std::vector<std::int32_t> EcdfTargets(const std::vector<TRunResult>& runs,
                                      const std::vector<std::int32_t>& ladder) {
  std::vector<double> firsts;
  for (const TRunResult& r : runs) {
    if (!r.History.empty()) firsts.push_back(r.History.front().BestTotal);
  }
  std::sort(firsts.begin(), firsts.end());
  std::vector<std::int32_t> targets;
  if (!firsts.empty()) {
    const double median = Quantile(firsts, 0.5);
    for (const std::int32_t t : ladder) {
      if (t >= 100 && t <= median) targets.push_back(t);
    }
  }
  // The list is never empty, since RuntimeDistributions makes no curves without a target. This
  // also covers runs without history and a ladder with no rung in range.
  if (targets.empty()) targets.push_back(100);
  return targets;
}

std::optional<TSweep> Sweep(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  const std::vector<int> varying = Varying(experiment);
  // A sweep has a single axis: with no varying parameter there is nothing to plot, and two of them
  // are the business of Grid.
  if (varying.size() != 1) return std::nullopt;
  const int which = varying.front();
  const std::vector<TSetting> settings = experiment.Settings();
  TSweep sweep;
  sweep.Parameter = Named(which).Long;
  sweep.Short = Named(which).Short;
  sweep.Fixed = Describe(settings.front(), Others(varying));
  sweep.Repeat = experiment.Repeat;
  sweep.Budget = experiment.MaxGenerations;
  sweep.AcrossProblems = experiment.ProblemCount() > 1;
  std::vector<TSettingRuns> outcomes(settings.size());
  for (const TRunResult& r : runs) {
    outcomes[static_cast<std::size_t>(experiment.SettingIndex(r.Run))].Add(r);
  }
  const std::vector<TSettingComparison> compared = CompareSettings(experiment, runs);
  for (std::size_t i = 0; i < settings.size(); ++i) {
    TSettingRuns& p = outcomes[i];
    if (p.GenerationsAll.empty()) continue;
    // Sorting comes after the last Add and before the interval functions below read the lists.
    p.Sort();
    TSweep::TPoint point;
    point.Value = Get(settings[i], which);
    // The share is taken over all runs of the setting, finished or not. Its rate and bounds are
    // fractions, hence the factor 100 below: 0.25 becomes 25 percent.
    const TShare share =
        WilsonInterval(p.Finished, static_cast<std::int64_t>(p.GenerationsAll.size()));
    point.SuccessPercent = 100 * share.Rate;
    point.SuccessLowPercent = 100 * share.Low;
    point.SuccessHighPercent = 100 * share.High;
    point.Ert = compared[i].Ert;
    const TInterval ert = SettingErtInterval(experiment, settings[i], p.FinishedGenerations(),
                                             p.UnfinishedGenerations);
    point.ErtLow = ert.Low;
    point.ErtHigh = ert.High;
    point.MedianAll = compared[i].Median;
    point.MedianInterval = MedianInterval(p.GenerationsAll);
    // References are chosen within a problem, as the lookup in Grid shows. When the sweep runs
    // across problems its points are not alternatives to one another, so neither mark is set.
    point.Reference = !sweep.AcrossProblems && compared[i].Reference;
    point.Indistinguishable = !sweep.AcrossProblems && compared[i].Indistinguishable;
    sweep.Points.push_back(point);
  }
  // A shard may hold no run of any setting: nothing to sweep.
  if (sweep.Points.empty()) return std::nullopt;
  return sweep;
}

std::optional<TGrid> Grid(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  const std::vector<int> varying = Varying(experiment);
  if (varying.size() != 2) return std::nullopt;
  const std::vector<TSetting> settings = experiment.Settings();
  const std::vector<TSettingComparison> compared = CompareSettings(experiment, runs);
  // Varying returns ascending indices, so the parameter that comes later in kParameters becomes
  // the columns.
  TGrid grid;
  // The inner parameter across, the outer one down.
  const int across = varying[1], down = varying[0];
  grid.Across = Named(across).Long;
  grid.Down = Named(down).Long;
  grid.Fixed = FixedParameters(experiment);
  grid.Ratios = experiment.SettingsPerProblem() > 1;
  for (const TSetting& s : settings) {
    const std::int32_t c = Get(s, across), r = Get(s, down);
    // Columns and rows keep the order in which the settings first show a value, and duplicates are
    // dropped. The cells can be allocated only after this loop, when both counts are known.
    if (std::find(grid.Columns.begin(), grid.Columns.end(), c) == grid.Columns.end())
      grid.Columns.push_back(c);
    if (std::find(grid.Rows.begin(), grid.Rows.end(), r) == grid.Rows.end()) grid.Rows.push_back(r);
  }
  grid.Cells.assign(grid.Rows.size(), std::vector<TGrid::TCell>(grid.Columns.size()));
  std::vector<std::int64_t> finished(settings.size(), 0), counted(settings.size(), 0);
  for (const TRunResult& r : runs) {
    const auto i = static_cast<std::size_t>(experiment.SettingIndex(r.Run));
    ++counted[i];
    finished[i] += r.Finished ? 1 : 0;
  }
  for (std::size_t i = 0; i < settings.size(); ++i) {
    // A setting without runs leaves its cell as it was allocated, so the grid stays rectangular.
    if (!compared[i].HasRuns) continue;
    const auto c = std::find(grid.Columns.begin(), grid.Columns.end(), Get(settings[i], across)) -
                   grid.Columns.begin();
    const auto r =
        std::find(grid.Rows.begin(), grid.Rows.end(), Get(settings[i], down)) - grid.Rows.begin();
    TGrid::TCell& cell = grid.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    cell.HasRuns = true;
    cell.Ert = compared[i].Ert;
    cell.Finished = finished[i];
    cell.Runs = counted[i];
    cell.Reference = compared[i].Reference;
    // The settings of one problem lie next to each other, so the division gives the problem: with
    // 4 settings per problem, setting 6 belongs to problem 1 and is compared with that problem's
    // reference.
    const TSettingComparison& reference =
        compared[experiment.ReferenceIndex(i / experiment.SettingsPerProblem())];
    // Infinity over infinity has no value, and a reference without runs gives nothing to divide
    // by; both become NaN. If only the cell is infinite the ratio is infinite, and if only the
    // reference is, it is 0.
    cell.Ratio = !reference.HasRuns || (std::isinf(cell.Ert) && std::isinf(reference.Ert))
                     ? std::nan("")
                     : cell.Ert / reference.Ert;
  }
  return grid;
}

}  // namespace rechtecke
