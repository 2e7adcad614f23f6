#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "experiment/curves.h"
#include "experiment/experiment.h"
#include "experiment/experiment_format.h"
#include "experiment/folder_reader.h"
#include "experiment/journal_format.h"
#include "experiment/journal_reader.h"
#include "experiment/numbers.h"
#include "experiment/results.h"
#include "experiment/run.h"
#include "experiment/run_experiment.h"
#include "experiment/value_list.h"
#include "support/journal_text.h"
#include "support/result_texts.h"
#include "toolkit/crc.h"

using namespace rechtecke;

// What is unknown is never drawn as if it were fast: an infinite ERT or
// median goes in the band above every measured value, an interval without
// an upper bound runs to the band's top, and a finite point lies within its
// own interval. The budget is marked only where the axis reaches it.
TEST(SweepLayout, TheUnknownIsDrawnAboveEverythingMeasured) {
  TSweep sweep;
  sweep.Budget = 3000;
  const auto point = [](std::int32_t value, double ert, double low, double high, double median,
                        std::optional<TInterval> interval) {
    TSweep::TPoint p;
    p.Value = value;
    p.Ert = ert;
    p.ErtLow = low;
    p.ErtHigh = high;
    p.MedianAll = median;
    p.MedianInterval = interval;
    return p;
  };
  sweep.Points = {
      point(0, 200, 150, 260, 180, TInterval{150, 210}),
      point(1, kInfinite, kInfinite, kInfinite, kInfinite, TInterval{kInfinite, kInfinite}),
      point(2, 28509, 8509, kInfinite, kInfinite, TInterval{2000, kInfinite}),
      point(3, 8185, 5000, 12000, 3000, std::nullopt),
  };
  const TSweepLayout layout = LayOutSweep(sweep);
  ASSERT_TRUE(layout.LogScale);  // 150 to 28,509
  double highestMeasured = -kInfinite;
  for (std::size_t i = 0; i < sweep.Points.size(); ++i) {
    for (const TSweepLayout::TMark& m : {layout.Erts[i], layout.Medians[i]}) {
      if (!m.Unknown) highestMeasured = std::max(highestMeasured, m.Y);
    }
    for (const auto& bar : {layout.ErtBars[i], layout.MedianBars[i]}) {
      if (bar && !bar->OpenAbove) highestMeasured = std::max(highestMeasured, bar->High);
    }
  }
  EXPECT_LE(highestMeasured, layout.AxisHigh);
  for (const auto& [mark, unknown] :
       {std::pair{layout.Erts[1], true}, std::pair{layout.Medians[1], true},
        std::pair{layout.Medians[2], true}, std::pair{layout.Erts[2], false},
        std::pair{layout.Erts[0], false}}) {
    EXPECT_EQ(mark.Unknown, unknown);
    if (unknown) {
      EXPECT_GT(mark.Y, layout.AxisHigh);
      EXPECT_LT(mark.Y, layout.BandHigh);
    }
  }
  // Nothing bounds point 1; point 2's ERT (28,509, [8,509, ∞]) lies on its
  // bar, which leaves the chart at the top, as does its median's.
  EXPECT_FALSE(layout.ErtBars[1]);
  ASSERT_TRUE(layout.ErtBars[2] && layout.MedianBars[2]);
  EXPECT_NEAR(layout.ErtBars[2]->Low, std::log10(8509), 1e-12);
  EXPECT_LE(layout.ErtBars[2]->Low, layout.Erts[2].Y);
  EXPECT_TRUE(layout.ErtBars[2]->OpenAbove);
  EXPECT_EQ(layout.ErtBars[2]->High, layout.BandHigh);
  EXPECT_TRUE(layout.MedianBars[2]->OpenAbove);
  EXPECT_FALSE(layout.MedianBars[3]);  // no interval below six runs
  EXPECT_NEAR(layout.Budget, std::log10(3000), 1e-12);
  EXPECT_EQ(layout.Ticks.back().Text, "too few finished");

  // Data far below a budget of a million: the axis fits the data.
  sweep.Budget = 1000000;
  sweep.Points = {point(0, 200, 150, 260, 180, std::nullopt),
                  point(1, 1100, 900, 1300, 1000, std::nullopt),
                  point(2, kInfinite, kInfinite, kInfinite, kInfinite, std::nullopt)};
  const TSweepLayout fitted = LayOutSweep(sweep);
  EXPECT_FALSE(fitted.LogScale);
  EXPECT_LT(fitted.AxisHigh, 2000);
  EXPECT_GE(fitted.AxisHigh, 1300);
  EXPECT_TRUE(std::isnan(fitted.Budget));
  EXPECT_EQ(fitted.Ticks.back().Text, "too few finished");
  EXPECT_TRUE(fitted.Erts[2].Unknown);
  EXPECT_GT(fitted.Erts[2].Y, fitted.AxisHigh);
  // Nothing unknown: no band.
  sweep.Points.pop_back();
  const TSweepLayout known = LayOutSweep(sweep);
  EXPECT_EQ(known.BandHigh, known.AxisHigh);
  EXPECT_NE(known.Ticks.back().Text, "too few finished");
}
