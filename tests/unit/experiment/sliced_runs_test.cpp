/*
 * Makes the runs of one sharded experiment twice, by RunExperiment into a folder and by repeated
 * Advance calls on TSlicedRuns, and expects the same runs in the same order.
 */
#include "experiment/sliced_runs.h"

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
#include "form/form_rules.h"
#include "form/history.h"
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

TEST(SlicedRuns, RunsMadeInSlicesAreTheExperimentsOwnRuns) {
  TExperiment e;
  e.Numbers = {24};
  e.Mutates = {0, 3};
  e.Repeat = 3;
  e.Seed = 11;
  e.MaxGenerations = 300;
  e.Shard = {1, 2};
  const std::string dir = ::testing::TempDir() + "rechtecke-sliced";
  std::filesystem::remove_all(dir);
  RunExperiment(e, dir, {.Jobs = 1, .Version = "test"});
  const std::vector<TRunResult> expected = ReadExperimentFolder(dir).Runs;
  std::filesystem::remove_all(dir);

  TSlicedRuns sliced(e);
  // Starts at 1 because the loop counts only the calls that return false, not the last one, which
  // returns true.
  int slices = 1;
  while (!sliced.Advance(7)) ++slices;
  // More calls than runs means that at least one call ended without completing a run, so work was
  // carried over between slices.
  EXPECT_GT(slices, static_cast<int>(expected.size()));
  ASSERT_EQ(sliced.Runs().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TRunResult& got = sliced.Runs()[i];
    // Microseconds is left out: it is measured time and differs between two executions of the same
    // run.
    EXPECT_EQ(got.Run, expected[i].Run);
    EXPECT_EQ(got.Generations, expected[i].Generations);
    EXPECT_EQ(got.BestTotal, expected[i].BestTotal);
    EXPECT_EQ(got.Finished, expected[i].Finished);
    EXPECT_EQ(got.History, expected[i].History);
  }
}

}  // namespace
}  // namespace rechtecke
