#include "experiment/curves.h"

#include <gtest/gtest.h>

#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

using namespace rechtecke;

namespace {

// Two settings (M 0 and M 3) of three runs each, made by hand: the first
// setting's runs end at 40, 20 and 60 (that one unfinished), the second's
// all at 100 without reaching 1500.
struct THandMadeRuns {
  TExperiment Experiment;
  std::vector<TRunResult> Runs;
  THandMadeRuns() {
    Experiment.Numbers = {20};
    Experiment.Mutates = {0, 3};
    Experiment.Repeat = 3;
    Experiment.MaxGenerations = 100;
    Runs = {{1, 40, 90, true, 0, {{1, 900}, {10, 300}, {40, 90}}},
            {2, 20, 100, true, 0, {{1, 800}, {20, 100}}},
            {3, 60, 150, false, 0, {{1, 1000}, {30, 400}, {60, 150}}}};
    for (std::int64_t run = 4; run <= 6; ++run) {
      Runs.push_back({run, 100, 1500, false, 0, {{1, 2000}, {100, 1500}}});
    }
  }
};

}  // namespace

// The median curve with its quartiles, counted by hand: it ends where the
// median run ended (40 of 20, 40 and 60), and holds each run's best total
// at every generation where one of them improved.
TEST(Curves, ConvergenceIsTheQuartilesOfTheBestTotalsUpToTheMedianRunsEnd) {
  const THandMadeRuns made;
  const std::vector<TConvergenceCurve> curves = ConvergenceCurves(made.Experiment, made.Runs);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].Name, "M 0");
  EXPECT_EQ(curves[1].Name, "M 3");
  struct Point {
    std::int32_t Generation;
    double Q1, Median, Q3;
  };
  const Point expected[] = {{1, 850, 900, 950},
                            {10, 550, 800, 900},
                            {20, 200, 300, 650},
                            {30, 200, 300, 350},
                            {40, 95, 100, 250}};
  ASSERT_EQ(curves[0].Points.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TConvergenceCurve::TPoint& p = curves[0].Points[i];
    EXPECT_EQ(p.Generation, expected[i].Generation);
    EXPECT_DOUBLE_EQ(p.Q1, expected[i].Q1) << "generation " << p.Generation;
    EXPECT_DOUBLE_EQ(p.Median, expected[i].Median) << "generation " << p.Generation;
    EXPECT_DOUBLE_EQ(p.Q3, expected[i].Q3) << "generation " << p.Generation;
  }
  ASSERT_EQ(curves[1].Points.size(), 2u);
  EXPECT_EQ(curves[1].Points.back().Generation, 100);
  EXPECT_DOUBLE_EQ(curves[1].Points.back().Median, 1500);
}

// The runtime distribution to the targets 100 and 500: of the six (run,
// target) pairs of M 0, one is reached at 10, two at 20, one at 30 and one
// at 40, and the unfinished run never reaches 100; M 3 reaches none. Its
// line climbs in steps from (1, 0) and runs flat to the budget.
TEST(Curves, RuntimeDistributionCountsTheRunTargetPairsReached) {
  const THandMadeRuns made;
  const std::vector<TEcdf> curves = RuntimeDistributions(made.Experiment, made.Runs, {100, 500});
  ASSERT_EQ(curves.size(), 2u);
  const std::vector<std::pair<std::int32_t, double>> steps = {
      {10, 1.0 / 6}, {20, 3.0 / 6}, {30, 4.0 / 6}, {40, 5.0 / 6}};
  ASSERT_EQ(curves[0].Steps.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(curves[0].Steps[i].Generation, steps[i].first);
    EXPECT_DOUBLE_EQ(curves[0].Steps[i].Share, steps[i].second);
  }
  EXPECT_TRUE(curves[1].Steps.empty());

  const TStepLine line = StepLine(curves[0], 100);
  EXPECT_EQ(line.Generations, (std::vector<double>{1, 10, 10, 20, 20, 30, 30, 40, 40, 100}));
  const std::vector<double> shares = {0,   0,       1.0 / 6, 1.0 / 6, 0.5,
                                      0.5, 4.0 / 6, 4.0 / 6, 5.0 / 6, 5.0 / 6};
  ASSERT_EQ(line.Shares.size(), shares.size());
  for (std::size_t i = 0; i < shares.size(); ++i) EXPECT_DOUBLE_EQ(line.Shares[i], shares[i]);
  const TStepLine none = StepLine(curves[1], 100);
  EXPECT_EQ(none.Generations, (std::vector<double>{1, 100}));
  EXPECT_EQ(none.Shares, (std::vector<double>{0, 0}));
}
