#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "experiment/comparison.h"
#include "experiment/ert_intervals.h"
#include "experiment/experiment.h"
#include "experiment/run.h"
#include "experiment/statistics.h"

namespace rechtecke {

// What the plots of an experiment show, computed from its runs: from a
// TRunSource read a setting (or, for the comparisons, a problem) at a time,
// in run order, so that memory holds one setting's runs, never all of them;
// or from runs in memory, in run order.

// The settings with runs (all, or a shard's own), or, when they are more
// than `most`, `most` of them spread evenly (the first and the last among
// them), ascending; *withRuns gets how many have runs.
std::vector<std::size_t> ShownSettings(const TExperiment& experiment, std::size_t most,
                                       std::size_t* withRuns = nullptr);

// Per setting, the best total over the repetitions at each generation that
// the runs' histories hold, up to where the median run ended: median and
// quartiles. A run that ended earlier counts with its last total.
struct TConvergenceCurve {
  std::string Name;         // the parameters that vary, e.g. "M 2"; all four when none does
  std::size_t Setting = 0;  // the experiment's index of the setting
  struct TPoint {
    std::int32_t Generation;
    double Q1, Median, Q3;
  };
  std::vector<TPoint> Points;
};
// Curves for the settings given (ascending).
std::vector<TConvergenceCurve> ConvergenceCurves(const TExperiment& experiment, TRunSource& runs,
                                                 const std::vector<std::size_t>& settings);
// Every setting with runs.
std::vector<TConvergenceCurve> ConvergenceCurves(const TExperiment& experiment,
                                                 const std::vector<TRunResult>& runs);

// The runtime distribution per setting: the share of (run, target) pairs
// whose run had reached the target by generation g, as steps.
struct TEcdf {
  std::string Name;
  std::size_t Setting = 0;  // the experiment's index (aggregated: the first problem's)
  struct TStep {
    std::int32_t Generation;
    double Share;  // 0..1, after this generation
  };
  std::vector<TStep> Steps;
};
// A runtime distribution as the line that draws it: from (1, 0) up each
// step, then flat to `last` (the budget, which no run passes). The plots and
// the page draw these.
struct TStepLine {
  std::vector<double> Generations, Shares;
};
TStepLine StepLine(const TEcdf& curve, std::int32_t last);
std::vector<TEcdf> RuntimeDistributions(const TExperiment& experiment, TRunSource& runs,
                                        const std::vector<std::int32_t>& targets,
                                        const std::vector<std::size_t>& settings);
std::vector<TEcdf> RuntimeDistributions(const TExperiment& experiment,
                                        const std::vector<TRunResult>& runs,
                                        const std::vector<std::int32_t>& targets);

// The targets that the pooled runtime distribution counts: those of the
// ladder from 100 up to the median best total of the runs' first
// generations (a target above it is reached by most runs at the start and
// would lift every curve alike); 100 alone when none is left.
// Read in one pass, holding a few figures a target of the ladder.
std::vector<std::int32_t> EcdfTargets(const TExperiment& experiment, TRunSource& runs,
                                      const std::vector<std::int32_t>& ladder);
std::vector<std::int32_t> EcdfTargets(const std::vector<TRunResult>& runs,
                                      const std::vector<std::int32_t>& ladder);
// The same for each problem from its own runs alone, in one pass.
std::vector<std::vector<std::int32_t>> ProblemEcdfTargets(const TExperiment& experiment,
                                                          TRunSource& runs,
                                                          const std::vector<std::int32_t>& ladder);

// The fixed-budget view per setting: the best total after each budget of
// BudgetLadder (as TConvergenceCurve's generations), median and quartiles
// over the runs, as budgets.csv holds them.
std::vector<TConvergenceCurve> FixedBudgetCurves(const TExperiment& experiment, TRunSource& runs,
                                                 const std::vector<std::size_t>& settings);

// The runtime distribution of each search setting (variation and mutate)
// aggregated over the problems: the mean over the problems with its runs of
// the share of (run, target) pairs reached by generation g, each problem
// with its own targets (EcdfTargets of its runs). For the search settings
// given, as indices within a problem (ascending); named by the search
// parameters that vary.
std::vector<TEcdf> AggregatedDistributions(const TExperiment& experiment, TRunSource& runs,
                                           const std::vector<std::int32_t>& ladder,
                                           const std::vector<std::size_t>& searchSettings);

// The critical-difference diagram: after a Friedman test of the search
// settings' ERT ranks over the problems where all have runs, with p below
// 0.05 and at most kMaxPairwiseSettings settings, each setting's mean rank,
// Nemenyi's critical difference at 5 %, and the groups that cannot be told
// apart: maximal runs of settings, in the order of their mean ranks, whose
// ranks lie within the critical difference (Demšar 2006). Nothing
// otherwise.
struct TRankDiagram {
  std::vector<std::string> Names;
  std::vector<double> MeanRanks;  // by setting, 1 is best (least ERT)
  double CriticalDifference = 0;
  double P = 1;
  std::size_t Problems = 0;
  // Each group as the first and last of the settings sorted by mean rank.
  std::vector<std::pair<std::size_t, std::size_t>> Groups;
  std::vector<std::size_t> Order;  // the settings by mean rank, best first
};
std::optional<TRankDiagram> RankDiagram(const TExperiment& experiment, TRunSource& runs);

// When exactly one parameter has more than one value: per value, the ERT
// with its bootstrap interval, the median generations over all runs (an
// unfinished run counting as infinite) with its interval, the success rate
// with its Wilson interval, and, when the parameter is the search's own
// (variation or mutate), how the value compares with the reference. Values
// of numbers or size are problems of their own and are not compared.
struct TSweep {
  std::string Parameter;  // e.g. "mutation rate M (%)"
  std::string Short;      // e.g. "M"
  std::string Fixed;      // the other parameters, e.g. "N 22, S 30, V 10"
  std::int32_t Repeat = 0;
  std::int32_t Budget = 0;  // generations at most per run
  bool AcrossProblems = false;
  // What a point's mark says of the comparison with the reference
  // (comparison.csv's test): the reference itself, nothing compared (each
  // value a problem of its own), not told apart (Holm-adjusted p >= 0.05),
  // told apart with fewer generations (A12 below 0.5) or with more.
  enum class TVerdict { kReference, kNotCompared, kAlike, kFewer, kMore };
  struct TPoint {
    std::int32_t Value = 0;
    // The ERT and its bar, which may be infinite: for a point compared with
    // the reference the ERT ratio's interval times the reference's ERT
    // (where both are known), else the ERT's own interval.
    double Ert = 0, ErtLow = 0, ErtHigh = 0;
    bool RatioBar = false;                    // the bar is the ratio's
    double MedianAll = 0;                     // may be infinite
    std::optional<TInterval> MedianInterval;  // none below six runs
    double SuccessPercent = 0, SuccessLowPercent = 0, SuccessHighPercent = 0;
    bool Reference = false;
    bool Indistinguishable = false;  // from the reference (Holm-corrected p >= 0.05)
    std::optional<double> A12;       // against the reference, as comparison.csv
    std::optional<TErtRatio> Ratio;  // its ERT over the reference's
    TVerdict Verdict(bool compared) const;
    // Told apart, but the ERT lies on the other side of the reference's
    // from what the test found: the test compares all runs, the ERT their
    // mean cost, so the two may disagree.
    bool Opposite() const;
  };
  std::vector<TPoint> Points;
};
std::optional<TSweep> Sweep(const TExperiment& experiment, TRunSource& runs);
std::optional<TSweep> Sweep(const TExperiment& experiment, const std::vector<TRunResult>& runs);

// Where the sweep's chart of generations puts each figure, in axis units
// (log10 of generations on a log scale). The axis fits the measured
// (finite) values; what is unknown, an infinite ERT or median (too few runs
// finished), goes in a band above it, so that no point is ever drawn below a
// value that it exceeds, and an interval without an upper bound runs to the
// band's top and leaves the chart as an arrow.
struct TSweepLayout {
  bool LogScale = false;
  double AxisLow = 0, AxisHigh = 0;  // the measured values' part of the axis
  double BandHigh = 0;               // the band of the unknown: AxisHigh to here (AxisHigh: none)
  double Budget = 0;                 // where the budget is, or NaN past AxisHigh
  struct TTick {
    double At;
    std::string Text;
  };
  std::vector<TTick> Ticks;  // the axis labels, the band's among them
  struct TMark {
    double Y;
    bool Unknown;  // in the band
  };
  struct TBar {
    double Low, High;
    bool OpenAbove;  // no upper bound: an arrow at High
  };
  // By point, in the order of the sweep's points; no bar where nothing
  // bounds the value (an unknown point with an unknown lower bound).
  std::vector<TMark> Erts, Medians;
  std::vector<std::optional<TBar>> ErtBars, MedianBars;
};
TSweepLayout LayOutSweep(const TSweep& sweep);

// When exactly two parameters vary: per pair of their values the ERT, the
// finished runs, and the ratio of the ERT to the reference of the cell's
// problem. When both parameters define problems (numbers and size), every
// cell is a problem of its own and has no ratio.
struct TGrid {
  std::string Across, Down;  // the two parameters' long names: columns, rows
  std::string Fixed;
  std::string Costs = "generations";  // or "evaluations", what the ERTs count
  std::vector<std::int32_t> Columns, Rows;
  bool Ratios = false;  // whether cells are compared with a reference
  struct TCell {
    bool HasRuns = false;
    double Ert = kInfinite;
    std::int64_t Finished = 0, Runs = 0;
    double Ratio = 0;  // ERT over the reference's ERT; NaN when both are infinite
    bool Reference = false;
    bool ToldApart = false;  // from the reference (Holm-corrected p < 0.05)
    // Told apart, but the colour (the ERT ratio) lies on the other side of
    // the reference's from what the test found (A12).
    bool Opposite = false;
  };
  std::vector<std::vector<TCell>> Cells;  // [row][column]
};
std::optional<TGrid> Grid(const TExperiment& experiment, TRunSource& runs);
std::optional<TGrid> Grid(const TExperiment& experiment, const std::vector<TRunResult>& runs);

// What every plot's title names: the parameters that do not vary, and the
// runs per setting.
std::string FixedParameters(const TExperiment& experiment);

}  // namespace rechtecke
