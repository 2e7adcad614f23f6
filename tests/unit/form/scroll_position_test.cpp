#include "form/scroll_position.h"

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
#include "form/history.h"
#include "form/lesson.h"
#include "form/link.h"
#include "form/pace.h"
#include "form/population_model.h"
#include "form/recorded_form.h"
#include "form/words.h"
#include "support/overlap_records.h"
#include "support/recording_view.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {
namespace {

TEST(ScrollPosition, StepsPagesEndsAndTheThumbsShorterWay) {
  using A = TScrollPosition::TAction;
  TScrollPosition bar;
  bar.SetSmallChange(1);
  bar.SetLargeChange(5);
  bar.SetPageSize(3);
  bar.SetParams(98, 1, 100);
  struct Case {
    A Action;
    std::int32_t Position;
    bool Changed;
    std::int64_t Value = 0;  // a drag's place, a set's position
  };
  const Case cases[] = {
      {A::kStepAdd, 99, true}, {A::kStepAdd, 100, true}, {A::kStepAdd, 100, false},
      {A::kPageSub, 95, true}, {A::kToMin, 1, true},     {A::kStepSub, 1, false},
      {A::kPageAdd, 6, true},  {A::kSet, 50, true, 50},  {A::kDrag, 98, true, 1000},
      {A::kSet, 1, true, -7},  {A::kToMax, 100, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(bar.Apply(c.Action, c.Value), c.Changed);
    EXPECT_EQ(bar.Position(), c.Position);
  }
  EXPECT_EQ(bar.ThumbPlace(), 98) << "above Max - 2 the thumb stays at the right end";
  EXPECT_TRUE(bar.DragTo(1000));
  EXPECT_EQ(bar.Position(), 98) << "dragging reaches Max - 2 only";
  EXPECT_TRUE(bar.Wheel(2));
  EXPECT_EQ(bar.Position(), 96) << "a notch away from the user moves towards Min";
}

// The thumb on a way of pixels, and a drag's place from its left edge:
// the thumb covers PageSize of the positions, never less than the least
// width, and a drag across the way reaches every place from Min to the
// last, halves rounding up.
TEST(ScrollPosition, TheThumbOnItsWayAndADragsPlace) {
  struct Case {
    std::int32_t Position, Min, Max, PageSize, Way, Least;
    std::int32_t Width, Left;
  };
  const Case cases[] = {
      {1, 1, 100, 1, 100, 8, 8, 0},     // one position of a hundred: the least width
      {100, 1, 100, 1, 100, 8, 8, 92},  // at Max, the thumb at the way's end
      {45, 0, 99, 10, 100, 8, 10, 45},  // a tenth of the positions: a tenth of the way
      {99, 0, 99, 10, 100, 8, 10, 90},  // above the last place the thumb stays at the end
      {5, 5, 5, 1, 100, 8, 100, 0},     // one position: the whole way
      {3, 1, 100, 3, 50, 44, 44, 0},    // a finger's width on a short way
  };
  for (const Case& c : cases) {
    TScrollPosition bar;
    bar.SetParams(c.Position, c.Min, c.Max);
    bar.SetPageSize(c.PageSize);
    const TScrollPosition::TThumb thumb = bar.Thumb(c.Way, c.Least);
    EXPECT_EQ(thumb.Width, c.Width) << c.Position << " of " << c.Min << ".." << c.Max;
    EXPECT_EQ(thumb.Left, c.Left) << c.Position << " of " << c.Min << ".." << c.Max;
  }
  TScrollPosition bar;
  bar.SetParams(1, 1, 100);
  bar.SetPageSize(3);  // the last place is 98
  EXPECT_EQ(bar.DragPlace(-20, 100, 8), 1) << "left of the way: Min";
  EXPECT_EQ(bar.DragPlace(0, 100, 8), 1);
  EXPECT_EQ(bar.DragPlace(46, 100, 8), 50) << "half the way: 48.5 places on, rounded up";
  EXPECT_EQ(bar.DragPlace(92, 100, 8), 98) << "the way's end: the last place, not Max";
  EXPECT_EQ(bar.DragPlace(500, 100, 8), 98);
}

}  // namespace
}  // namespace rechtecke
