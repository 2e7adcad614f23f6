/*
 * Prepares the data of two kinds of overview: a sweep when one parameter varies and a grid when
 * two do, both for a single algorithm. Sweep and Grid first let CompareSettings judge the
 * settings, then build one point or cell per setting with runs, finding its result by the
 * setting's index. LayOutSweep turns a finished sweep into axis coordinates, ticks, marks and
 * bars, with a band above the axis for what is unknown or unbounded.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "engine/search.h"
#include "experiment/across.h"
#include "experiment/comparison.h"
#include "experiment/curves.h"
#include "experiment/numbers.h"
#include "experiment/setting_runs.h"
#include "experiment/statistics.h"
#include "experiment/summary.h"
#include "setting_lists.h"

namespace rechtecke {

namespace {

// A tick step of 1, 2 or 5 times a power of ten that gives about `count`
// steps over `span`.
double NiceStep(double span, int count) {
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // The first step that reaches raw wins, so steps are rounded up: raw 14 gives 20, while raw 70
  // passes 10, 20 and 50 and falls through to 100.
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

// Prints without decimals or exponent, so a million reads 1000000.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

}  // namespace

// The order of the tests matters: the reference is never judged against itself, and A12 is read
// only once it is known to exist and the difference counts. From 0.5 upwards the verdict is kMore.
TSweep::TVerdict TSweep::TPoint::Verdict(bool compared) const {
  if (!compared) return TVerdict::kNotCompared;
  if (Reference) return TVerdict::kReference;
  if (Indistinguishable || !A12) return TVerdict::kAlike;
  return *A12 < 0.5 ? TVerdict::kFewer : TVerdict::kMore;
}

// True when the ERT ratio points the other way than A12: with A12 at 0.4 the verdict is kFewer,
// and a ratio of 1.3 contradicts it. Without a ratio or a clear verdict there is nothing to
// contradict.
bool TSweep::TPoint::Opposite() const {
  const TVerdict verdict = Verdict(true);
  if (!Ratio || (verdict != TVerdict::kFewer && verdict != TVerdict::kMore)) return false;
  return verdict == TVerdict::kFewer ? Ratio->Ratio > 1 : Ratio->Ratio < 1;
}

TSweepLayout LayOutSweep(const TSweep& sweep) {
  TSweepLayout layout;
  // Starting the wrong way round lets the first finite value set both ends, and leaves lo above hi
  // when there was none.
  double lo = kInfinite, hi = -kInfinite;
  for (const TSweep::TPoint& p : sweep.Points) {
    // A point without an interval offers its median twice, which does not widen the range.
    const TInterval median = p.MedianInterval.value_or(TInterval{p.MedianAll, p.MedianAll});
    for (const double v : {p.Ert, p.ErtLow, p.ErtHigh, p.MedianAll, median.Low, median.High}) {
      if (!std::isfinite(v)) continue;
      // Values below 1 count as 1, so that the logarithms further down start at 0 and never see
      // zero.
      lo = std::min(lo, std::max(1.0, v));
      hi = std::max(hi, std::max(1.0, v));
    }
  }
  if (lo > hi) lo = hi = 1;  // nothing measured: the band alone
  // 50 to 600 gets a logarithmic axis, 50 to 400 a linear one.
  layout.LogScale = hi > 10 * lo;
  if (layout.LogScale) {
    // Whole decades with some headroom: for 50 to 600 the low end is floor(1.7) = 1 and the high
    // end ceil(log10(720)) = 3, which puts ticks at 10, 100 and 1000.
    layout.AxisLow = std::floor(std::log10(lo));
    layout.AxisHigh = std::ceil(std::log10(hi * 1.2));
    for (double d = layout.AxisLow; d <= layout.AxisHigh; ++d) {
      layout.Ticks.push_back({d, Number(std::pow(10.0, d))});
    }
  } else {
    // The linear axis starts at 0. With hi at 400, 440 / 5 = 88 is rounded up to a step of 100,
    // and the axis ends at 500.
    const double step = NiceStep(std::max(hi * 1.1, 1.0), 5);
    layout.AxisLow = 0;
    layout.AxisHigh = std::ceil(hi * 1.1 / step) * step;
    // The extra half step keeps the last tick when the repeated additions end slightly above
    // AxisHigh.
    for (double v = 0; v <= layout.AxisHigh + step / 2; v += step) {
      layout.Ticks.push_back({v, Number(v)});
    }
  }
  // The band only where something is unknown or unbounded; the title
  // names the budget where the axis ends below it.
  bool unknown = false;
  for (const TSweep::TPoint& p : sweep.Points) {
    for (const double v : {p.Ert, p.ErtHigh, p.MedianAll}) unknown = unknown || !std::isfinite(v);
    if (p.MedianInterval) unknown = unknown || !std::isfinite(p.MedianInterval->High);
  }
  const double span = layout.AxisHigh - layout.AxisLow;
  // On an axis from 0 to 500 the band reaches up to 580 and its marks sit at 540. Without unknown
  // values BandHigh equals AxisHigh.
  layout.BandHigh = layout.AxisHigh + (unknown ? 0.16 * span : 0);
  const double bandMiddle = layout.AxisHigh + 0.08 * span;
  // From here on values are turned into axis coordinates, that is exponents on a logarithmic axis,
  // clamped at 1 like the range above.
  const auto y = [&layout](double v) { return layout.LogScale ? std::log10(std::max(1.0, v)) : v; };
  const double budget = y(sweep.Budget);
  // NaN stands for a budget above the end of the axis.
  layout.Budget = budget <= layout.AxisHigh ? budget : std::nan("");
  if (unknown) layout.Ticks.push_back({bandMiddle, "too few finished"});
  const auto mark = [&](double v) {
    return std::isfinite(v) ? TSweepLayout::TMark{y(v), false}
                            : TSweepLayout::TMark{bandMiddle, true};
  };
  // A bar needs a finite lower end. An open upper end runs to the top of the band, which exists
  // then because the same infinite end has set unknown.
  const auto bar = [&](double low, double high) -> std::optional<TSweepLayout::TBar> {
    if (!std::isfinite(low)) return std::nullopt;
    if (!std::isfinite(high)) return TSweepLayout::TBar{y(low), layout.BandHigh, true};
    return TSweepLayout::TBar{y(low), y(high), false};
  };
  // Each of the four lists gets one entry per point, a missing bar included, so an index means the
  // same point in all of them.
  for (const TSweep::TPoint& p : sweep.Points) {
    layout.Erts.push_back(mark(p.Ert));
    layout.Medians.push_back(mark(p.MedianAll));
    layout.ErtBars.push_back(bar(p.ErtLow, p.ErtHigh));
    layout.MedianBars.push_back(
        p.MedianInterval ? bar(p.MedianInterval->Low, p.MedianInterval->High) : std::nullopt);
  }
  return layout;
}

std::optional<TSweep> Sweep(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  TRunsInMemory source(runs);
  return Sweep(experiment, source);
}

// Returns nothing unless exactly one parameter varies and there is one algorithm, or when no
// setting has runs.
std::optional<TSweep> Sweep(const TExperiment& experiment, TRunSource& runs) {
  const std::vector<int> varying = Varying(experiment);
  if (varying.size() != 1 || experiment.Algorithms.size() != 1) return std::nullopt;
  const int which = varying.front();
  TSweep sweep;
  sweep.Parameter = Named(which).Long;
  sweep.Short = Named(which).Short;
  // Setting 0 can speak for the whole sweep, because the parameters described here are those that
  // do not vary.
  sweep.Fixed = Describe(experiment, experiment.SettingAt(0), Others(varying), false);
  sweep.Repeat = experiment.Repeat;
  sweep.Budget = experiment.Budget();
  sweep.AcrossProblems = experiment.ProblemCount() > 1;
  // Must come before EachSetting, whose callback looks up its setting's result by index. Across
  // several problems the points are not rivals, so the reference and alike marks stay off below.
  const std::vector<TSettingComparison> compared =
      CompareSettings(experiment, runs, !sweep.AcrossProblems);
  // One parameter varies: at most 100 settings, each read on its own.
  std::vector<std::size_t> all(experiment.SettingCount());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  EachSetting(experiment, runs, all, [&](std::size_t i, const std::vector<TRunResult>& held) {
    TSettingRuns p;
    for (const TRunResult& r : held) p.Add(r);
    p.Sort();
    const TSetting setting = experiment.SettingAt(i);
    TSweep::TPoint point;
    point.Value = Get(setting, which);
    const TShare share =
        WilsonInterval(p.Finished, static_cast<std::int64_t>(p.GenerationsAll.size()));
    point.SuccessPercent = 100 * share.Rate;
    point.SuccessLowPercent = 100 * share.Low;
    point.SuccessHighPercent = 100 * share.High;
    point.Ert = compared[i].Ert;
    // The same call as in Summarize, so both start from the same interval for a setting.
    const TInterval ert =
        SettingErtInterval(experiment, setting, p.FinishedGenerations(), p.UnfinishedGenerations);
    point.ErtLow = ert.Low;
    point.ErtHigh = ert.High;
    point.MedianAll = compared[i].Median;
    point.MedianInterval = MedianInterval(p.GenerationsAll);
    point.Reference = !sweep.AcrossProblems && compared[i].Reference;
    point.Indistinguishable = !sweep.AcrossProblems && compared[i].Indistinguishable;
    point.A12 = compared[i].A12;
    point.Ratio = compared[i].Ratio;
    const double reference = compared[experiment.ReferenceIndex(0)].Ert;
    // Where a ratio to the reference exists, its interval replaces the setting's own, scaled to
    // generations: 0.8 to 1.1 times a reference ERT of 2000 draws a bar from 1600 to 2200. The
    // reference keeps its own interval, and an infinite one would give no usable product.
    if (!point.Reference && point.Ratio && std::isfinite(reference)) {
      point.ErtLow = point.Ratio->Interval.Low * reference;
      point.ErtHigh = point.Ratio->Interval.High * reference;
      point.RatioBar = true;
    }
    sweep.Points.push_back(point);
  });
  // A shard may hold no run of any setting: nothing to sweep.
  if (sweep.Points.empty()) return std::nullopt;
  return sweep;
}

std::optional<TGrid> Grid(const TExperiment& experiment, const std::vector<TRunResult>& runs) {
  TRunsInMemory source(runs);
  return Grid(experiment, source);
}

std::optional<TGrid> Grid(const TExperiment& experiment, TRunSource& runs) {
  const std::vector<int> varying = Varying(experiment);
  if (varying.size() != 2 || experiment.Algorithms.size() != 1) return std::nullopt;
  // With a single setting per problem there is no other setting to form a ratio with.
  const bool ratios = experiment.SettingsPerProblem() > 1;
  const std::vector<TSettingComparison> compared = CompareSettings(experiment, runs, ratios);
  TGrid grid;
  // The inner parameter across, the outer one down.
  const int across = varying[1], down = varying[0];
  grid.Across = Named(across).Long;
  grid.Down = Named(down).Long;
  grid.Fixed = FixedParameters(experiment);
  if (experiment.InEvaluations()) grid.Costs = "evaluations";
  grid.Ratios = ratios;
  // A first pass collects the values of both axes in order of first appearance, so that the cells
  // can be sized before the second pass fills them.
  for (std::size_t i = 0; i < experiment.SettingCount(); ++i) {
    const TSetting s = experiment.SettingAt(i);
    const std::int32_t c = Get(s, across), r = Get(s, down);
    if (std::find(grid.Columns.begin(), grid.Columns.end(), c) == grid.Columns.end())
      grid.Columns.push_back(c);
    if (std::find(grid.Rows.begin(), grid.Rows.end(), r) == grid.Rows.end()) grid.Rows.push_back(r);
  }
  grid.Cells.assign(grid.Rows.size(), std::vector<TGrid::TCell>(grid.Columns.size()));
  for (std::size_t i = 0; i < experiment.SettingCount(); ++i) {
    // A setting without runs leaves its cell at the defaults, with HasRuns unset.
    if (!compared[i].HasRuns) continue;
    const TSetting s = experiment.SettingAt(i);
    const auto c =
        std::find(grid.Columns.begin(), grid.Columns.end(), Get(s, across)) - grid.Columns.begin();
    const auto r = std::find(grid.Rows.begin(), grid.Rows.end(), Get(s, down)) - grid.Rows.begin();
    TGrid::TCell& cell = grid.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    cell.HasRuns = true;
    cell.Ert = compared[i].Ert;
    cell.Finished = compared[i].Finished;
    cell.Runs = compared[i].Runs;
    cell.Reference = compared[i].Reference;
    cell.ToldApart = grid.Ratios && !compared[i].Reference && !compared[i].Indistinguishable;
    // The settings of a problem lie next to each other, so the division gives the problem: with 6
    // per problem, setting 8 belongs to problem 1.
    const TSettingComparison& reference =
        compared[experiment.ReferenceIndex(i / experiment.SettingsPerProblem())];
    // Two infinite ERTs have no ratio. If just one is infinite the division still tells something:
    // 0 for an infinite reference, infinity for an infinite cell.
    cell.Ratio = !reference.HasRuns || (std::isinf(cell.Ert) && std::isinf(reference.Ert))
                     ? std::nan("")
                     : cell.Ert / reference.Ert;
    // The same contradiction as in TPoint::Opposite; a NaN ratio fails both comparisons and so
    // gives false.
    if (cell.ToldApart && compared[i].A12) {
      cell.Opposite = *compared[i].A12 < 0.5 ? cell.Ratio > 1 : cell.Ratio < 1;
    }
  }
  return grid;
}

}  // namespace rechtecke
