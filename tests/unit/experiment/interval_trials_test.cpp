#include "experiment/interval_trials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "experiment/ert_intervals.h"

using namespace rechtecke;

namespace {

constexpr TIntervalTrial kTrials[] = {TIntervalTrial::Bca, TIntervalTrial::DeltaSkew,
                                      TIntervalTrial::DoubleBootstrapT};

}  // namespace

// What every tried interval shares with the bootstrap-t: it holds the
// estimate and stays within the success rate's bounds, it depends on the
// seed alone, runs all alike give the point, and where no run (or one
// run) finished it is the bootstrap-t's own.
TEST(IntervalTrials, HoldTheEstimateWithinTheRateBounds) {
  const std::vector<double> finished = {10, 12, 15, 20, 40, 90, 300}, unfinished = {500, 500};
  const std::vector<double> none, alike = {30, 30, 30}, lost = {500, 500, 500};
  const double ert = (10 + 12 + 15 + 20 + 40 + 90 + 300 + 1000) / 7.0;
  const std::vector<double> single = {40};
  const TInterval bounds = BootstrapErtT(single, none, 500, 1);  // one run: the rate's bounds
  for (const TIntervalTrial trial : kTrials) {
    SCOPED_TRACE(IntervalTrialName(trial));
    const TInterval a = TrialErtInterval(trial, finished, unfinished, 500, 7, 400, 50);
    const TInterval b = TrialErtInterval(trial, finished, unfinished, 500, 7, 400, 50);
    EXPECT_EQ(a.Low, b.Low);
    EXPECT_EQ(a.High, b.High);
    EXPECT_LE(a.Low, ert);
    EXPECT_GE(a.High, ert);
    EXPECT_LT(a.Low, a.High);
    const TShare rate = WilsonInterval(7, 9);
    EXPECT_GE(a.Low, 500 * (1 - rate.High) / rate.High * (1 - 1e-12));
    EXPECT_LE(a.High, 500 / rate.Low * (1 + 1e-12));

    const TInterval point = TrialErtInterval(trial, alike, none, 30, 1, 100, 20);
    EXPECT_DOUBLE_EQ(point.Low, 30);
    EXPECT_DOUBLE_EQ(point.High, 30);
    const TInterval never = TrialErtInterval(trial, none, lost, 500, 1, 100, 20);
    const TInterval kept = BootstrapErtT(none, lost, 500, 1, 100);
    EXPECT_EQ(never.Low, kept.Low);
    EXPECT_TRUE(std::isinf(never.High));
    const TInterval one = TrialErtInterval(trial, single, none, 500, 1, 100, 20);
    EXPECT_EQ(one.Low, bounds.Low);
    EXPECT_EQ(one.High, bounds.High);

    // The ratio: A's runs against B's, and the cases without a finished run.
    const std::vector<double> other = {8, 9, 30, 31, 60};
    const std::optional<TErtRatio> ratio =
        TrialErtRatio(trial, finished, unfinished, other, none, 500, 3, 400, 50);
    ASSERT_TRUE(ratio);
    EXPECT_DOUBLE_EQ(ratio->Ratio, ert / (138 / 5.0));
    EXPECT_LE(ratio->Interval.Low, ratio->Ratio);
    EXPECT_GE(ratio->Interval.High, ratio->Ratio);
    EXPECT_LT(ratio->Interval.Low, ratio->Interval.High);
    const std::optional<TErtRatio> slower =
        TrialErtRatio(trial, none, lost, other, none, 500, 3, 100, 20);
    ASSERT_TRUE(slower);
    EXPECT_TRUE(std::isinf(slower->Ratio) && std::isinf(slower->Interval.High));
    EXPECT_FALSE(TrialErtRatio(trial, none, lost, none, lost, 500, 3, 100, 20));
  }
}

// The delta method's interval by hand. Runs 1, 2, 3 and 10, all finished:
// log ERT = log 4, each run's influence g / 4 - 1 = -0.75, -0.5, -0.25 and
// 1.5, se = sqrt(3.125 / 3 / 4) = 0.5103, skewness kappa = (2.8125 / 4^3) /
// se^3 = 0.3307, shift kappa (2 z^2 + 1) / 6 = 0.4786: [4 e^(-se (z -
// shift)), 4 e^(se (z + shift))] = [1.8782, 13.883]. Against runs 2, 2, 4
// and 4 (B's influences -1/3 and 1/3, the ratio 4 / 3): [0.56696, 4.8087].
TEST(IntervalTrials, DeltaSkewByHand) {
  const std::vector<double> a = {1, 2, 3, 10}, b = {2, 2, 4, 4}, none;
  const TInterval ert = TrialErtInterval(TIntervalTrial::DeltaSkew, a, none, 10, 1);
  EXPECT_NEAR(ert.Low, 1.8781955, 1e-6);
  EXPECT_NEAR(ert.High, 13.883365, 1e-5);
  const std::optional<TErtRatio> ratio =
      TrialErtRatio(TIntervalTrial::DeltaSkew, a, none, b, none, 10, 1);
  ASSERT_TRUE(ratio);
  EXPECT_NEAR(ratio->Interval.Low, 0.56695863, 1e-7);
  EXPECT_NEAR(ratio->Interval.High, 4.8087299, 1e-6);
}
