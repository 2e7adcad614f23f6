#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "experiment/experiment.h"
#include "experiment/folder_reader.h"
#include "experiment/run.h"
#include "experiment/run_experiment.h"
#include "form/form_rules.h"
#include "form/scroll_position.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {
namespace {

// The window as plain values, as the page holds it.
class TPlainSurface final : public TFormSurface {
 public:
  std::array<std::int32_t, 4> Positions{kNumbers.Start, kSize.Start, kVariation.Start,
                                        kMutate.Start};
  std::array<std::string, 6> Captions{"___",       "___", "___", "___", "_________________",
                                      kStatusReady};
  TColor Status = clWhite;
  TBitmap Picture{kPictureWidth, kPictureHeight};

  std::int32_t Position(const TParameter& p) const override {
    for (std::size_t i = 0; i < kParameters.size(); ++i) {
      if (kParameters[i].Parameter == &p) return Positions[i];
    }
    return 0;
  }
  std::string Caption(TFormLabel label) const override {
    return Captions[static_cast<std::size_t>(label)];
  }
  void SetCaption(TFormLabel label, const std::string& text) override {
    Captions[static_cast<std::size_t>(label)] = text;
  }
  void SetStatusColor(TColor color) override { Status = color; }
  TCanvas& PictureCanvas() override { return Picture.Canvas(); }
  std::int32_t PictureWidth() const override { return Picture.Width(); }
  std::int32_t PictureHeight() const override { return Picture.Height(); }
};

std::string Text(const TPlainSurface& s, TFormLabel label) {
  return s.Caption(label);
}

TEST(FormRules, StartCreateIdleAndDeleteAsTheWindowDoesThem) {
  TPlainSurface surface;
  TFormRules rules(surface);
  rules.FormCreate();
  EXPECT_EQ(surface.Captions,
            (std::array<std::string, 6>{"20", "30", "10", "1", "0", kStatusReady}));
  EXPECT_TRUE(rules.Idle()) << "no generation before a create";

  rules.CreateClick();
  EXPECT_EQ(Text(surface, TFormLabel::kLabelReady), kStatusRunning);
  EXPECT_EQ(surface.Status, clRed);
  EXPECT_EQ(rules.StartState(), 0u);
  while (!rules.Idle()) {
  }
  // The start values finish at 48 in generation 40, as the trace says.
  EXPECT_EQ(Text(surface, TFormLabel::kLabelArea), "48");
  EXPECT_EQ(rules.Generations(), 40);
  EXPECT_EQ(Text(surface, TFormLabel::kLabelReady), kStatusReady);
  EXPECT_EQ(surface.Status, clWhite);
  EXPECT_FALSE(rules.OverBudget());

  surface.Positions[0] = 7;
  rules.ParameterChange(kNumbers);
  EXPECT_EQ(Text(surface, TFormLabel::kLabelNumbers), "7");
  EXPECT_EQ(Text(surface, TFormLabel::kLabelSize), "30") << "only the bar's own label follows";

  rules.DeleteClick();
  EXPECT_EQ(Text(surface, TFormLabel::kLabelArea), "0");
  EXPECT_EQ(rules.Generations(), 0);
}

TEST(FormRules, ABudgetStopsAnEndlessSearchUntilTheNextCreate) {
  TPlainSurface surface;
  surface.Positions = {100, 100, 10, 1};
  TFormRules rules(surface);
  rules.SetBudget(5);
  rules.FormCreate();
  rules.CreateClick();
  int idles = 0;
  while (!rules.Idle()) ++idles;
  EXPECT_EQ(idles, 4) << "the create made the first of five generations";
  EXPECT_EQ(rules.Generations(), 5);
  EXPECT_FALSE(rules.Running());
  EXPECT_TRUE(rules.OverBudget());
  EXPECT_EQ(Text(surface, TFormLabel::kLabelReady), kStatusRunning)
      << "the page says why it stopped";

  rules.CreateClick();
  EXPECT_FALSE(rules.OverBudget());
  EXPECT_TRUE(rules.Running());
  rules.DeleteClick();
  EXPECT_FALSE(rules.OverBudget());
  EXPECT_FALSE(rules.Running());
}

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
  };
  const Case cases[] = {{A::kStepAdd, 99, true},   {A::kStepAdd, 100, true},
                        {A::kStepAdd, 100, false}, {A::kPageSub, 95, true},
                        {A::kToMin, 1, true},      {A::kStepSub, 1, false},
                        {A::kPageAdd, 6, true},    {A::kToMax, 100, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(bar.Apply(c.Action), c.Changed);
    EXPECT_EQ(bar.Position(), c.Position);
  }
  EXPECT_EQ(bar.ThumbPlace(), 98) << "above Max - 2 the thumb stays at the right end";
  EXPECT_TRUE(bar.DragTo(1000));
  EXPECT_EQ(bar.Position(), 98) << "dragging reaches Max - 2 only";
  EXPECT_TRUE(bar.Wheel(2));
  EXPECT_EQ(bar.Position(), 96) << "a notch away from the user moves towards Min";
}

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
  RunExperiment(e, dir, 1, "test", [](const TProgress&) {});
  const std::vector<TRunResult> expected = ReadExperimentFolder(dir).Runs;
  std::filesystem::remove_all(dir);

  TSlicedRuns sliced(e);
  int slices = 1;
  while (!sliced.Advance(7)) ++slices;
  EXPECT_GT(slices, static_cast<int>(expected.size()));
  ASSERT_EQ(sliced.Runs().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TRunResult& got = sliced.Runs()[i];
    EXPECT_EQ(got.Run, expected[i].Run);
    EXPECT_EQ(got.Generations, expected[i].Generations);
    EXPECT_EQ(got.BestTotal, expected[i].BestTotal);
    EXPECT_EQ(got.Finished, expected[i].Finished);
    EXPECT_EQ(got.History, expected[i].History);
  }
}

}  // namespace
}  // namespace rechtecke
