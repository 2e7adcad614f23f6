/*
 * Runs the form's rules against a surface that keeps bar positions, captions, status colour and
 * picture as plain members, so that a test can move a bar and read back what the rules wrote. The
 * calls come in the window's order: FormCreate fills the captions, CreateClick starts a search,
 * Idle is called until it returns true, and DeleteClick clears the result. One test lets the
 * search finish by itself, the other has a budget stop it.
 */
#include "form/form_rules.h"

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

// The window as plain values, as the page holds it.
class TPlainSurface final : public TFormSurface {
 public:
  // Position finds a bar by its index in kParameters, so these values must keep that array's
  // order.
  std::array<std::int32_t, 4> Positions{kNumbers.Start, kSize.Start, kVariation.Start,
                                        kMutate.Start};
  // Indexed by the value of TFormLabel. The first five placeholders differ from the texts expected
  // after FormCreate, so a caption left unwritten fails the comparison there.
  std::array<std::string, 6> Captions{"___",       "___", "___", "___", "_________________",
                                      kStatusReady};
  TColor Status = clWhite;
  TBitmap Picture{kPictureWidth, kPictureHeight};

  std::int32_t Position(const TParameter& p) const override {
    // Bars are matched by address, not by value: a copy of a TParameter is not found and reads as
    // 0.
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
  EXPECT_EQ(rules.Status(), TSearchStatus::kRunning);
  EXPECT_EQ(surface.Status, clRed);
  EXPECT_EQ(rules.StartState(), 0u);
  // The body is empty because Idle itself makes the generation; it returns false as long as there
  // may be more to do.
  while (!rules.Idle()) {
  }
  // The start values finish at 48 in generation 40, as the trace says.
  EXPECT_EQ(Text(surface, TFormLabel::kLabelArea), "48");
  EXPECT_EQ(rules.Generations(), 40);
  EXPECT_EQ(Text(surface, TFormLabel::kLabelReady), kStatusReady);
  EXPECT_EQ(rules.Status(), TSearchStatus::kReady);
  EXPECT_EQ(surface.Status, clWhite);
  EXPECT_FALSE(rules.OverBudget());

  // Setting the position alone tells the rules nothing; ParameterChange delivers the event that
  // makes them read the bar.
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
  // Counts only the calls that returned false: generation 1 from CreateClick plus 4 idles gives
  // the budget of 5, and the next call returns true.
  int idles = 0;
  while (!rules.Idle()) ++idles;
  EXPECT_EQ(idles, 4) << "the create made the first of five generations";
  EXPECT_EQ(rules.Generations(), 5);
  EXPECT_FALSE(rules.Running());
  EXPECT_TRUE(rules.OverBudget());
  EXPECT_EQ(Text(surface, TFormLabel::kLabelReady), kStatusStopped)
      << "the status says that the search stopped";
  EXPECT_EQ(rules.Status(), TSearchStatus::kStopped);
  EXPECT_EQ(surface.Status, clWhite);

  // A new create clears the over-budget mark; deleting during a running search ends it without
  // setting that mark.
  rules.CreateClick();
  EXPECT_FALSE(rules.OverBudget());
  EXPECT_TRUE(rules.Running());
  rules.DeleteClick();
  EXPECT_FALSE(rules.OverBudget());
  EXPECT_FALSE(rules.Running());
}

}  // namespace
}  // namespace rechtecke
