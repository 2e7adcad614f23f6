/*
 * Walks one TPace through times given by hand in milliseconds: Due says how many generations to
 * make now, Made reports them as done, and Wait gives the time until the next.
 */
#include "form/pace.h"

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
#include "form/population_model.h"
#include "form/recorded_form.h"
#include "form/scroll_position.h"
#include "form/words.h"
#include "support/overlap_records.h"
#include "support/recording_view.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {
namespace {

TEST(Pace, MakesTheGenerationsOfItsSpeedAndNoneWhilePaused) {
  TPace pace;
  pace.Set(10, false, 1000);
  EXPECT_EQ(pace.Due(1000), 1);
  pace.Made(1);
  EXPECT_EQ(pace.Due(1050), 0);
  EXPECT_DOUBLE_EQ(pace.Wait(1050), 50);
  EXPECT_EQ(pace.Due(1100), 1);
  // At speed 10 one falls due every 100 ms. The one of 1100 was never reported with Made, so 1100,
  // 1200 and 1300 are due, and the next is at 1400.
  EXPECT_EQ(pace.Due(1350), 3);
  pace.Made(3);
  EXPECT_DOUBLE_EQ(pace.Wait(1350), 50);
  // Two seconds behind: counted anew from now.
  EXPECT_EQ(pace.Due(3400), 1);
  pace.Made(1);
  EXPECT_DOUBLE_EQ(pace.Wait(3400), 100);

  pace.Set(10, true, 4000);
  EXPECT_EQ(pace.Due(9000), 0);
  // A negative wait means that no generation is coming.
  EXPECT_LT(pace.Wait(9000), 0);
  // Speed 0 sets no limit.
  pace.Set(0, false, 9000);
  EXPECT_GT(pace.Due(9000), std::int64_t{1} << 40);
  EXPECT_DOUBLE_EQ(pace.Wait(9000), 0);
}

}  // namespace
}  // namespace rechtecke
