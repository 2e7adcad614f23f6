#include "engine/search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/pixels.h"
#include "support/recording_view.h"
#include "toolkit/raster/tbitmap.h"

using namespace rechtecke;

namespace {

constexpr std::int32_t kW = 409, kH = 393;

struct RunRecord {
  std::vector<TGenerationRecord> records;
  std::uint32_t finalState = 0;
};

// One press of the create command, then steps until finished or maxSteps.
RunRecord Press(TSearch& search, TRecordingView& view, std::int32_t n, std::int32_t s,
                int maxSteps) {
  RunRecord run;
  RunSearch(search, {.Numbers = n, .Size = s}, kW, kH, maxSteps, view,
            [&run](std::int32_t, const TGenerationRecord& record) {
              run.records.push_back(record);
              return true;
            });
  run.finalState = search.Random().State();
  return run;
}

void Prepare(TSearch& search) {
  search.CreatePopulation();
  search.CreateBackBuffer(kW, kH);
}

}  // namespace

TEST(Search, StartValuesRunToTheEndReproduciblyWithoutTheTotalEverRising) {
  const TOffspringParams params{1, 10, 30, kW, kH};
  TSearch first;
  Prepare(first);
  TRecordingView view(params);
  const RunRecord a = Press(first, view, 20, 30, 100000);

  ASSERT_TRUE(a.records.back().Finished());
  ASSERT_GT(a.records.size(), 1u);
  for (std::size_t g = 1; g < a.records.size(); ++g) {
    EXPECT_LE(a.records[g].BestTotal, a.records[g - 1].BestTotal) << g;
    EXPECT_GT(a.records[g - 1].BestTotal, DoneThreshold);
  }
  // Every step showed its total; only the last showed the end, and breeding
  // read its parameters in every step but the last.
  ASSERT_EQ(view.Events.size(), 2 * a.records.size());
  EXPECT_EQ(view.Events.back(), "finished");
  EXPECT_EQ(view.Events[view.Events.size() - 2],
            "total " + std::to_string(a.records.back().BestTotal));
  EXPECT_EQ(view.Events[1], "params");

  // A second program start with the same inputs gives the same run, drawing
  // or not; a second press in the same session continues the sequence.
  TSearch second;
  second.CreatePopulation();
  TRecordingView headless(params, false);
  const RunRecord b = Press(second, headless, 20, 30, 100000);
  EXPECT_EQ(a.records, b.records);
  EXPECT_EQ(a.finalState, b.finalState);
  const RunRecord c = Press(first, view, 20, 30, 100000);
  EXPECT_NE(a.records, c.records);
}

TEST(Search, OneSquarePerLayoutFinishesInTheFirstStepWithoutBreeding) {
  TSearch search;
  Prepare(search);
  TRecordingView view({1, 10, 30, kW, kH});
  const RunRecord run = Press(search, view, 1, 30, 10);
  ASSERT_EQ(run.records.size(), 1u);
  EXPECT_EQ(run.records[0], (TGenerationRecord{0, 0}));
  EXPECT_EQ(view.Events, (std::vector<std::string>{"total 0", "finished"}));
  TRandom seedingOnly;
  for (int i = 0; i < 20; ++i) seedingOnly.Random(2);
  EXPECT_EQ(run.finalState, seedingOnly.State());
}

TEST(Search, LargestSquaresNeverFinishAndTheBestLayoutIsCarriedOver) {
  TSearch search;
  Prepare(search);
  TRecordingView view({1, 10, 100, kW, kH});
  const RunRecord run = Press(search, view, 100, 100, 30);
  ASSERT_EQ(run.records.size(), 30u);
  for (const TGenerationRecord& r : run.records) EXPECT_GT(r.BestTotal, DoneThreshold);
  // The layout that was best last time is scored again with the same total,
  // so a step never shows more than the one before.
  for (std::size_t g = 1; g < run.records.size(); ++g) {
    EXPECT_LE(run.records[g].BestTotal, run.records[g - 1].BestTotal);
  }
  // The picture shows what the back buffer holds.
  const TBitmap& back = *search.BackBuffer();
  for (std::int32_t y = 0; y < kH; y += 7) {
    for (std::int32_t x = 0; x < kW; x += 5) {
      ASSERT_EQ(PixelAt(*view.Picture, x, y), PixelAt(back, x, y));
    }
  }
}

// A search is usable from construction: a step before any seeding finds ten
// empty layouts and a total of 0, and draws the empty layout.
TEST(Search, AFreshSearchStepsOnAnEmptyPopulation) {
  TSearch search;
  TRecordingView view({});
  EXPECT_EQ(search.Population().PopulationSize(), 10);
  const TGenerationRecord record = search.Evolve(view);
  EXPECT_EQ(record.BestIndex, 0);
  EXPECT_EQ(record.BestTotal, 0);
  EXPECT_EQ(PixelAt(*view.Picture, 0, 0), ToPixel(clGreen));  // the frame
}

// Preconditions are asserts, on wherever NDEBUG is not defined (the
// sanitizer build): a draw needs a positive range, seeding room for the
// squares, breeding a best layout that exists.
TEST(SearchDeathTest, BrokenPreconditionsStopTheProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are off in this build";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TSearch search;
  TRandom random;
  EXPECT_DEATH(random.Random(0), "positive n");
  EXPECT_DEATH(search.SeedLayouts(5, 30, 60, 60), "width - 2 \\* s >= 1");
  EXPECT_DEATH(Reproduce(search.Population().Layouts, 10, {}, random), "layouts.size");
#endif
}
