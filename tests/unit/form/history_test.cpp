#include "form/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "algorithms/algorithm.h"
#include "experiment/experiment.h"
#include "experiment/folder_reader.h"
#include "experiment/run.h"
#include "experiment/run_experiment.h"
#include "experiment/sliced_runs.h"
#include "form/form_rules.h"
#include "form/lesson.h"
#include "form/link.h"
#include "form/pace.h"
#include "form/population_model.h"
#include "form/recorded_form.h"
#include "form/scroll_position.h"
#include "form/words.h"
#include "support/overlap_records.h"
#include "support/recording_view.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {
namespace {

// The time control: the first generation at once, then one every
// 1 / speed seconds; nothing while paused; no burst after a pause or when
// the host fell far behind.
// The live curve's best: a staircase from the falls that never rises, each
// step held to the next fall and the last to the latest generation; with
// more falls than room, evenly chosen ones, the first and the latest kept.
TEST(History, TheBestIsAStaircaseFromItsFalls) {
  const std::vector<THistoryPoint> falls{{1, 900}, {5, 700}, {9, 300}, {12, 250}, {30, 90}};
  const TStaircase all = Staircase(falls, 40, 10);
  EXPECT_EQ(all.Falls, falls);
  EXPECT_EQ(all.Line, (std::vector<THistoryPoint>{{1, 900},
                                                  {5, 900},
                                                  {5, 700},
                                                  {9, 700},
                                                  {9, 300},
                                                  {12, 300},
                                                  {12, 250},
                                                  {30, 250},
                                                  {30, 90},
                                                  {40, 90}}));
  const TStaircase few = Staircase(falls, 30, 3);
  EXPECT_EQ(few.Falls, (std::vector<THistoryPoint>{{1, 900}, {9, 300}, {30, 90}}));
  EXPECT_EQ(few.Line,
            (std::vector<THistoryPoint>{{1, 900}, {9, 900}, {9, 300}, {30, 300}, {30, 90}}));
  for (std::size_t i = 1; i < few.Line.size(); ++i) {
    EXPECT_LE(few.Line[i].BestTotal, few.Line[i - 1].BestTotal);
    EXPECT_GE(few.Line[i].Generation, few.Line[i - 1].Generation);
  }
  EXPECT_TRUE(Staircase({}, 5, 10).Line.empty());
}

// The curve's axes end at 1, 2 or 5 times a power of ten past the latest
// generation (10 at least) and at the power of ten past the highest total
// (1000 at least), so that they change in steps.
TEST(History, TheCurvesAxesGrowInSteps) {
  struct Case {
    std::int32_t Latest;
    double Highest, XMax, YMax;
  };
  const Case cases[] = {{0, 0, 10, 1000},           {10, 1000, 10, 1000}, {11, 1001, 20, 10000},
                        {40, 6637, 50, 10000},      {51, 999, 100, 1000}, {100, 10000, 100, 10000},
                        {100001, 5e9, 200000, 1e10}};
  for (const Case& c : cases) {
    const TCurveAxes axes = CurveAxes(c.Latest, c.Highest);
    EXPECT_EQ(axes.XMax, c.XMax) << c.Latest;
    EXPECT_EQ(axes.YMax, c.YMax) << c.Highest;
  }
}

}  // namespace
}  // namespace rechtecke
