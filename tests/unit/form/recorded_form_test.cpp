#include "form/recorded_form.h"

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
#include "form/scroll_position.h"
#include "form/words.h"
#include "support/overlap_records.h"
#include "support/recording_view.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {
namespace {

// A search whose bars move while it runs, recorded as a link and replayed
// from it in a new form: the same generations, totals and pixels.
TEST(RecordedForm, ALinkReplaysItsSearchWithTheBarChangesMadeDuringIt) {
  struct TTotals final : TSearchObserver {
    std::vector<std::int32_t> Totals;
    void SearchStarted() override { Totals.clear(); }
    void GenerationDone(const TGenerationRecord& record) override {
      Totals.push_back(record.BestTotal);
    }
  };
  TRecordedForm original;
  TTotals seen;
  original.Rules().Search().AddObserver(&seen);
  original.Open(ParseLink("numbers=30&seed=777"));
  EXPECT_EQ(LinkQuery(original.Link()), "numbers=30&size=30&variation=10&mutate=1&seed=777");
  original.Create();
  for (int i = 0; i < 10; ++i) original.Idle();
  original.Move(3,
                [](TScrollPosition& bar) { return bar.Apply(TScrollPosition::TAction::kPageAdd); });
  original.Move(2, [](TScrollPosition& bar) { return bar.DragTo(40); });
  for (int i = 0; i < 25; ++i) original.Idle();
  EXPECT_TRUE(original.Move(1, [](TScrollPosition& bar) { return bar.MoveTo(20); }));
  EXPECT_FALSE(original.Move(1, [](TScrollPosition& bar) { return bar.MoveTo(20); }));
  while (!original.Idle()) {
  }
  original.Rules().Search().RemoveObserver(&seen);
  const TLink link = original.Link();
  EXPECT_EQ(LinkQuery(link),
            "numbers=30&size=30&variation=10&mutate=1&seed=777&start&at=12:mutate=6&at=12:"
            "variation=40&at=37:size=20");

  TRecordedForm replay;
  TTotals replayed;
  replay.Rules().Search().AddObserver(&replayed);
  replay.Open(ParseLink(LinkQuery(link)));
  while (!replay.Idle()) {
  }
  replay.Rules().Search().RemoveObserver(&replayed);
  EXPECT_EQ(replayed.Totals, seen.Totals);
  EXPECT_GT(seen.Totals.size(), 37u);
  EXPECT_EQ(replay.Link(), link);
  EXPECT_EQ(replay.Form().Setting(), original.Form().Setting());
  const auto pixels = [](const TRecordedForm& form) {
    const TBitmap& picture = form.Form().Picture();
    return std::vector<TPixel>(picture.Bits(), picture.Bits() + picture.Width() * picture.Height());
  };
  EXPECT_EQ(pixels(replay), pixels(original));

  // Bars moved once the search has ended are not part of it; after a delete
  // the link is the bars and the state the next create starts from.
  original.Move(0, [](TScrollPosition& bar) { return bar.MoveTo(5); });
  EXPECT_EQ(original.Link(), link);
  original.Delete();
  EXPECT_EQ(LinkQuery(original.Link()),
            "numbers=5&size=20&variation=40&mutate=6&seed=" +
                std::to_string(original.Rules().Search().Random().State()));
}

// What a link holds beyond the search: changes after its end, and two at
// one generation.
// A search paused at a generation, with a bar change before it: its link
// opens made to that generation and waiting there, with the same totals,
// pixels and link; stepped on, both go on alike. A paused link of the first
// generation writes no generation.
TEST(RecordedForm, ALinkPausedAtAGenerationOpensThere) {
  TRecordedForm original;
  original.Open(ParseLink("numbers=40&size=25&seed=4242&start&speed=100"));
  for (int i = 0; i < 20; ++i) original.Idle();
  original.Move(3, [](TScrollPosition& bar) { return bar.MoveTo(4); });
  while (original.Rules().Generations() < 205) original.Idle();
  original.SetTimeControl(100, true);
  const TLink link = original.Link();
  EXPECT_EQ(LinkQuery(link),
            "numbers=40&size=25&variation=10&mutate=1&seed=4242&start&at=22:mutate=4&speed=100"
            "&paused=205");

  TRecordedForm opened;
  opened.Open(ParseLink(LinkQuery(link)));
  EXPECT_FALSE(opened.AtPause());
  opened.MakeToPause();
  EXPECT_TRUE(opened.AtPause());
  EXPECT_EQ(opened.Rules().Generations(), 205);
  EXPECT_EQ(opened.Link(), link);
  EXPECT_EQ(opened.Form().Caption(TFormLabel::kLabelArea),
            original.Form().Caption(TFormLabel::kLabelArea));
  const auto pixels = [](const TRecordedForm& form) {
    const TBitmap& picture = form.Form().Picture();
    return std::vector<TPixel>(picture.Bits(), picture.Bits() + picture.Width() * picture.Height());
  };
  EXPECT_EQ(pixels(opened), pixels(original));
  for (int i = 0; i < 3; ++i) {
    original.Idle();
    opened.Idle();
  }
  EXPECT_EQ(pixels(opened), pixels(original));
  EXPECT_EQ(LinkQuery(opened.Link()), LinkQuery(original.Link()));

  TRecordedForm first;
  first.Open(ParseLink("numbers=40&seed=1&start&paused"));
  first.MakeToPause();  // nothing to make: it waits at the first
  EXPECT_EQ(first.Rules().Generations(), 1);
  EXPECT_EQ(LinkQuery(first.Link()),
            "numbers=40&size=30&variation=10&mutate=1&seed=1&start&paused");
}

// A method's run in the page's form is its algorithm's own run from the
// same random state, as rechtecke-trace --algorithm makes it: the same
// evaluations, total and picture. Bars moved during it wait for the next
// create and are not recorded; its link and "the same run again" replay
// it, and the next create goes on in the random sequence where it ended.
TEST(RecordedForm, AMethodRunsItsAlgorithmTenEvaluationsAStep) {
  const auto pixels = [](const TBitmap& picture) {
    return std::vector<TPixel>(picture.Bits(), picture.Bits() + picture.Width() * picture.Height());
  };
  for (const std::string_view method : kLinkMethods) {
    SCOPED_TRACE(method);
    const TParameters setting{12, 22, 10, 1};
    const std::unique_ptr<TAlgorithm> own = MakeAlgorithm(ParseAlgorithm(method));
    own->Start({setting, kPictureWidth, kPictureHeight}, 31337);
    own->Advance(2'000'000, DoneThreshold);
    ASSERT_LE(own->BestTotal(), DoneThreshold);
    TBitmap drawn(kPictureWidth, kPictureHeight);
    TRechtList best = own->BestLayout();
    TLayoutPainter painter;
    DrawLayout(*CreateBackBuffer(kPictureWidth, kPictureHeight), best, drawn.Canvas(), painter);

    TRecordedForm form;
    std::vector<std::int32_t> falls;
    form.OnMethodImproved([&](std::int64_t, std::int32_t total) { falls.push_back(total); });
    form.Open(ParseLink("numbers=12&size=22&seed=31337&start&method=" + std::string(method)));
    ASSERT_NE(form.ShownMethod(), nullptr);
    EXPECT_EQ(form.Form().Caption(TFormLabel::kLabelReady), kStatusRunning);
    EXPECT_EQ(form.Form().StatusColor(), clRed);
    EXPECT_EQ(form.ShownMethod()->Algorithm().Evaluations(), kPopulationSize);
    // A bar moved while it runs changes its label only.
    EXPECT_TRUE(form.Move(0, [](TScrollPosition& bar) { return bar.MoveTo(50); }));
    EXPECT_EQ(form.Form().Caption(TFormLabel::kLabelNumbers), "50");
    while (!form.Idle()) {
    }
    const TAlgorithm& run = form.ShownMethod()->Algorithm();
    EXPECT_EQ(run.Evaluations(), own->Evaluations());
    EXPECT_EQ(run.BestTotal(), own->BestTotal());
    EXPECT_EQ(form.Rules().Generations(), (own->Evaluations() + 9) / 10);
    EXPECT_EQ(form.Form().Caption(TFormLabel::kLabelArea), std::to_string(own->BestTotal()));
    EXPECT_EQ(form.Form().Caption(TFormLabel::kLabelReady), kStatusReady);
    EXPECT_EQ(pixels(form.Form().Picture()), pixels(drawn));
    EXPECT_FALSE(falls.empty());
    EXPECT_EQ(falls.back(), own->BestTotal());
    EXPECT_EQ(LinkQuery(form.Link()),
              "numbers=12&size=22&variation=10&mutate=1&seed=31337&start"
              "&method=" +
                  std::string(method));

    ASSERT_TRUE(form.Again());
    while (!form.Idle()) {
    }
    EXPECT_EQ(form.ShownMethod()->Algorithm().Evaluations(), own->Evaluations());
    EXPECT_EQ(pixels(form.Form().Picture()), pixels(drawn));

    // The next create, of the bars now, starts where the run left the
    // random source; back with the window's search it is its own again.
    form.Delete();
    EXPECT_EQ(form.ShownMethod(), nullptr);
    EXPECT_EQ(form.Link().Seed, own->RandomState());
    EXPECT_EQ(form.Link().Method, method);
    form.SetMethod("");
    form.Move(0, [](TScrollPosition& bar) { return bar.MoveTo(50); });
    form.Create();
    EXPECT_EQ(form.ShownMethod(), nullptr);
    EXPECT_EQ(form.Rules().StartState(), own->RandomState());
    EXPECT_EQ(form.Rules().Search().Population().Layouts[0].Count(), 50);
  }
  TRecordedForm form;
  EXPECT_THROW(form.SetMethod("cmaes"), std::invalid_argument);
}

// A lesson's link opens its step's search, and is the page's link while
// the step is shown, also after the same run again; ended, the link is the
// search's.
TEST(RecordedForm, ALessonsLinkOpensItsStep) {
  TRecordedForm step;
  step.Open(ParseLink(kLessonSteps[1].Link));
  TRecordedForm lesson;
  lesson.Open(ParseLink("lesson=2&lang=en"));
  EXPECT_EQ(lesson.Lesson(), 2);
  EXPECT_EQ(lesson.Method(), "random");
  EXPECT_EQ(lesson.Form().Setting(), step.Form().Setting());
  EXPECT_EQ(lesson.Speed(), 100);
  EXPECT_EQ(LinkQuery(lesson.Link()), "lesson=2&lang=en");
  for (int i = 0; i < 5; ++i) {
    step.Idle();
    lesson.Idle();
  }
  EXPECT_EQ(lesson.Form().Caption(TFormLabel::kLabelArea),
            step.Form().Caption(TFormLabel::kLabelArea));
  ASSERT_TRUE(lesson.Again());
  EXPECT_EQ(LinkQuery(lesson.Link()), "lesson=2&lang=en");
  lesson.SetLesson(0);
  EXPECT_EQ(
      LinkQuery(lesson.Link()),
      "numbers=20&size=30&variation=10&mutate=1&seed=3&start&speed=100&lang=en&method=random");
}

TEST(RecordedForm, ChangesAfterTheEndAreMadeThenAndTwoAtOneGenerationInTheirOrder) {
  const auto replay = [](const std::string& query, std::vector<std::int32_t>* totals = nullptr) {
    struct TTotals final : TSearchObserver {
      std::vector<std::int32_t>* Totals = nullptr;
      void SearchStarted() override {}
      void GenerationDone(const TGenerationRecord& record) override {
        if (Totals != nullptr) Totals->push_back(record.BestTotal);
      }
    } seen;
    seen.Totals = totals;
    auto form = std::make_unique<TRecordedForm>();
    form->Rules().Search().AddObserver(&seen);
    form->Open(ParseLink(query));
    while (!form->Idle()) {
    }
    form->Rules().Search().RemoveObserver(&seen);
    return form;
  };
  // The start values' search ends at generation 40: a change at 50 moves
  // the bar then, leaves the search alone, and stays in the link.
  std::vector<std::int32_t> plain, late;
  replay("start", &plain);
  const auto ended = replay("start&at=50:size=5", &late);
  EXPECT_EQ(late, plain);
  EXPECT_EQ(plain.size(), 40u);
  EXPECT_EQ(ended->Form().Bar(1).Position(), 5);
  EXPECT_EQ(ended->Form().Setting(), (TParameters{20, 5, 10, 1}));
  EXPECT_EQ(LinkQuery(ended->Link()),
            "numbers=20&size=30&variation=10&mutate=1&seed=0&start&at=50:size=5");

  // Two changes of one bar before generation 5: the second holds, and the
  // link keeps both, as the page made them.
  std::vector<std::int32_t> both, last;
  const auto twice = replay("numbers=30&seed=5&start&at=5:size=20&at=5:size=25", &both);
  replay("numbers=30&seed=5&start&at=5:size=25", &last);
  EXPECT_EQ(both, last);
  EXPECT_GT(both.size(), 5u);
  EXPECT_EQ(twice->Link().Changes, (std::vector<TBarChange>{{5, 1, 20}, {5, 1, 25}}));
  // A change to the value a bar has already is kept too.
  EXPECT_EQ(replay("start&at=3:size=30")->Link().Changes, (std::vector<TBarChange>{{3, 1, 30}}));
}

}  // namespace
}  // namespace rechtecke
