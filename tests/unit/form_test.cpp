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
  // In the order of kParameters, because Position returns the entry at the index where it finds
  // the parameter. Link changes number the bars the same way, so 1 is size and 3 is mutate.
  std::array<std::int32_t, 4> Positions{kNumbers.Start, kSize.Start, kVariation.Start,
                                        kMutate.Start};
  // Indexed by the numeric value of TFormLabel. The placeholders differ from what FormCreate
  // writes, so a caption it failed to set would show in the first test.
  std::array<std::string, 6> Captions{"___",       "___", "___", "___", "_________________",
                                      kStatusReady};
  TColor Status = clWhite;
  TBitmap Picture{kPictureWidth, kPictureHeight};

  // Parameters are recognised by address, so a copy of one of them would match nothing and read as
  // 0.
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
  EXPECT_EQ(rules.Status(), TSearchStatus::kRunning);
  EXPECT_EQ(surface.Status, clRed);
  EXPECT_EQ(rules.StartState(), 0u);
  while (!rules.Idle()) {
  }
  // The start values finish at 48 in generation 40, as the trace says.
  EXPECT_EQ(Text(surface, TFormLabel::kLabelArea), "48");
  EXPECT_EQ(rules.Generations(), 40);
  EXPECT_EQ(Text(surface, TFormLabel::kLabelReady), kStatusReady);
  EXPECT_EQ(rules.Status(), TSearchStatus::kReady);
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
  EXPECT_EQ(Text(surface, TFormLabel::kLabelReady), kStatusStopped)
      << "the status says that the search stopped";
  EXPECT_EQ(rules.Status(), TSearchStatus::kStopped);
  EXPECT_EQ(surface.Status, clWhite);

  rules.CreateClick();
  EXPECT_FALSE(rules.OverBudget());
  EXPECT_TRUE(rules.Running());
  rules.DeleteClick();
  EXPECT_FALSE(rules.OverBudget());
  EXPECT_FALSE(rules.Running());
}

// The model of the whole population follows a search generation by
// generation: the layouts as they were scored with their totals (held
// against the literal overlap records), the best as selection names it, the
// parent as the last breeding kept it, the children's squares as bred from
// it; and the search runs as it runs without the model.
TEST(PopulationModel, ShowsEveryLayoutAsScoredAndHowItWasBred) {
  constexpr std::int32_t kGenerations = 60;
  const TOffspringParams params{20, 10, 25, kPictureWidth, kPictureHeight};
  const auto run = [&](TPopulationModel* model, auto each) {
    TSearch search;
    if (model != nullptr) search.AddObserver(model);
    TRecordingView view(params);
    std::vector<TGenerationRecord> records;
    RunSearch(search, {.Numbers = 30, .Size = 25}, kPictureWidth, kPictureHeight, kGenerations,
              view, [&](std::int32_t g, const TGenerationRecord& record) {
                records.push_back(record);
                each(g, record);
                return true;
              });
    if (model != nullptr) search.RemoveObserver(model);
    return std::pair(records, search.Random().State());
  };

  TPopulationModel model;
  std::vector<TRect> parentSquares;
  std::int32_t previousBest = -1;
  const auto followed = run(&model, [&](std::int32_t g, const TGenerationRecord& record) {
    ASSERT_EQ(model.Generation(), g);
    ASSERT_EQ(model.Layouts().size(), 10u);
    EXPECT_EQ(model.Best(), record.BestIndex);
    EXPECT_EQ(model.Parent(), previousBest);
    std::int64_t sum = 0;
    std::int32_t worst = 0;
    for (std::size_t i = 0; i < 10; ++i) {
      const TPopulationModel::TLayout& layout = model.Layouts()[i];
      ASSERT_EQ(layout.Squares.size(), 30u);
      TRechtList squares, overlaps;
      for (const TRect& r : layout.Squares) {
        TBaseRecht square;
        square.SetLeft(r.Left);
        square.SetTop(r.Top);
        square.SetRight(r.Right);
        square.SetBottom(r.Bottom);
        squares.Add(square);
      }
      FindLayoutOverlaps(squares, overlaps);
      std::int32_t total = 0;
      for (const TBaseRecht& o : overlaps.Items()) {
        total += (o.Right() - o.Left()) * (o.Bottom() - o.Top());
      }
      EXPECT_EQ(layout.Total, total) << g << " " << i;
      EXPECT_GE(layout.Total, record.BestTotal);
      sum += layout.Total;
      worst = std::max(worst, layout.Total);
      for (std::size_t k = 0; k < 30; ++k) {
        const TSquareMove move = layout.Moves[k];
        if (previousBest < 0 || static_cast<std::int32_t>(i) == previousBest) {
          EXPECT_EQ(move, TSquareMove::kKept);
        } else if (move == TSquareMove::kShifted) {
          // A shift moves the centre by at most V on each axis.
          const TRect& from = parentSquares[k];
          EXPECT_LE(std::abs(layout.Squares[k].Left - from.Left), params.V) << g << " " << i;
          EXPECT_LE(std::abs(layout.Squares[k].Top - from.Top), params.V);
        } else {
          EXPECT_EQ(move, TSquareMove::kReplaced);
        }
      }
    }
    EXPECT_EQ(model.Means().Points().back(),
              (THistoryPoint{g, static_cast<std::int32_t>(sum / 10)}));
    EXPECT_EQ(model.Worsts().Points().back(), (THistoryPoint{g, worst}));
    previousBest = record.BestIndex;
    parentSquares = model.Layouts()[static_cast<std::size_t>(record.BestIndex)].Squares;
  });
  const auto alone = run(nullptr, [](std::int32_t, const TGenerationRecord&) {});
  EXPECT_EQ(followed, alone);
  EXPECT_EQ(model.Means().Points().size(), static_cast<std::size_t>(kGenerations));
}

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

TEST(Pace, MakesTheGenerationsOfItsSpeedAndNoneWhilePaused) {
  TPace pace;
  pace.Set(10, false, 1000);
  EXPECT_EQ(pace.Due(1000), 1);
  pace.Made(1);
  EXPECT_EQ(pace.Due(1050), 0);
  EXPECT_DOUBLE_EQ(pace.Wait(1050), 50);
  EXPECT_EQ(pace.Due(1100), 1);
  EXPECT_EQ(pace.Due(1350), 3);
  pace.Made(3);
  EXPECT_DOUBLE_EQ(pace.Wait(1350), 50);
  // Two seconds behind: counted anew from now.
  EXPECT_EQ(pace.Due(3400), 1);
  pace.Made(1);
  EXPECT_DOUBLE_EQ(pace.Wait(3400), 100);

  pace.Set(10, true, 4000);
  EXPECT_EQ(pace.Due(9000), 0);
  EXPECT_LT(pace.Wait(9000), 0);
  pace.Set(0, false, 9000);
  EXPECT_GT(pace.Due(9000), std::int64_t{1} << 40);
  EXPECT_DOUBLE_EQ(pace.Wait(9000), 0);
}

// The places {name} of a text, sorted.
std::vector<std::string> Places(std::string_view text) {
  std::vector<std::string> places;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    places.emplace_back(text.substr(open, text.find('}', open) - open + 1));
  }
  std::sort(places.begin(), places.end());
  return places;
}

// Every text of the page in both languages, each key once, both naming the
// same places; the German column holds the window's own texts.
TEST(Words, EveryKeyInBothLanguagesWithTheSamePlaces) {
  std::vector<std::string_view> keys;
  for (const TWord& word : PageWords()) {
    EXPECT_FALSE(word.German.empty()) << word.Key;
    EXPECT_FALSE(word.English.empty()) << word.Key;
    EXPECT_EQ(Places(word.German), Places(word.English)) << word.Key;
    EXPECT_EQ(std::count(keys.begin(), keys.end(), word.Key), 0) << word.Key << " twice";
    keys.push_back(word.Key);
  }
  EXPECT_EQ(Word("create", TLanguage::kGerman), kCreateCaption);
  EXPECT_EQ(Word("statusRunning", TLanguage::kGerman), kStatusRunning);
  EXPECT_EQ(Word("bar0Caption", TLanguage::kGerman), "generate per Click: ");
  EXPECT_EQ(Word("bar0Name", TLanguage::kGerman), ParameterName(kNumbers));
  EXPECT_EQ(Word("bar3Name", TLanguage::kEnglish), "Mutation rate");
  EXPECT_EQ(Word("no such key", TLanguage::kEnglish), "");

  const std::tuple<const char*, const char*, TLanguage> cases[] = {
      {"de", "en-US", TLanguage::kGerman}, {"en", "de-DE", TLanguage::kEnglish},
      {"", "de", TLanguage::kGerman},      {"", "de-AT", TLanguage::kGerman},
      {"", "dex", TLanguage::kEnglish},    {"", "fr-FR", TLanguage::kEnglish},
      {"", "", TLanguage::kEnglish},
  };
  for (const auto& [lang, browser, expected] : cases) {
    EXPECT_EQ(PageLanguage(lang, browser), expected) << lang << " " << browser;
  }
  EXPECT_EQ(ParseLink("lang=en").Language, "en");
  EXPECT_EQ(FillPlaces(Word("layoutName", TLanguage::kEnglish),
                       {{"number", "3"}, {"total", GroupedNumber(16532, TLanguage::kEnglish)}}),
            "Layout 3: total 16,532, {role}");
  EXPECT_EQ(GroupedNumber(100000, TLanguage::kGerman), "100.000");
  EXPECT_EQ(GroupedNumber(999, TLanguage::kGerman), "999");
  EXPECT_EQ(GroupedNumber(1234567, TLanguage::kEnglish), "1,234,567");
  EXPECT_EQ(LinkQuery(ParseLink("lang=de&speed=100")),
            "numbers=20&size=30&variation=10&mutate=1&speed=100&lang=de");
}

TEST(Link, ReadsAddressesAndQueriesAndWritesWhatItReads) {
  const TLink link = ParseLink(
      "file:///usr/share/rechtecke/rechtecke.html?numbers=30&size=25&variation=12&mutate=2&seed="
      "12345&start&at=3512:size=20&at=3512:mutate=5&at=4000%3Anumbers%3D7#top");
  EXPECT_EQ(link.Setting, (TParameters{30, 25, 12, 2}));
  EXPECT_EQ(link.Seed, 12345u);
  EXPECT_TRUE(link.Start);
  EXPECT_EQ(link.Changes, (std::vector<TBarChange>{{3512, 1, 20}, {3512, 3, 5}, {4000, 0, 7}}));
  EXPECT_EQ(LinkQuery(link),
            "numbers=30&size=25&variation=12&mutate=2&seed=12345&start&at=3512:size=20&at=3512:"
            "mutate=5&at=4000:numbers=7");
  EXPECT_EQ(ParseLink(LinkQuery(link)), link);
  // The time control rides along; as fast as possible is the default and
  // is not written.
  for (const auto& [query, speed, paused] :
       {std::tuple("start&speed=10&paused", 10, true), std::tuple("speed=1", 1, false),
        std::tuple("paused&speed=100", 100, true), std::tuple("speed=max", 0, false)}) {
    const TLink timed = ParseLink(query);
    EXPECT_EQ(timed.Speed, speed) << query;
    EXPECT_EQ(timed.Paused, paused) << query;
    EXPECT_EQ(ParseLink(LinkQuery(timed)), timed) << query;
  }
  EXPECT_EQ(LinkQuery(ParseLink("speed=max")), LinkQuery(TLink{}));
  EXPECT_EQ(LinkQuery(ParseLink("paused&speed=10")),
            "numbers=20&size=30&variation=10&mutate=1&speed=10&paused");
  EXPECT_EQ(ParseLink("start&paused=205").PausedAt, 205);
  EXPECT_EQ(LinkQuery(ParseLink("start&paused=205&speed=10")),
            "numbers=20&size=30&variation=10&mutate=1&start&speed=10&paused=205");
  EXPECT_EQ(ParseLink("start&method=anneal").Method, "anneal");
  EXPECT_EQ(ParseLink("lang=en&lesson=3").Lesson, 3);
  EXPECT_EQ(LinkQuery(ParseLink("lesson=6&lang=en")), "lesson=6&lang=en");
  // Every step of the lesson sets up a search the page can open.
  for (const TLessonStep& step : kLessonSteps) {
    EXPECT_NO_THROW(ParseLink(step.Link)) << step.Link;
    EXPECT_EQ(ParseLink(step.Link).Lesson, 0) << step.Link;
  }
  EXPECT_EQ(LinkQuery(ParseLink("method=climb&lang=en&start")),
            "numbers=20&size=30&variation=10&mutate=1&start&lang=en&method=climb");
  // No query at all: the start values, the page's own sequence, no search.
  EXPECT_EQ(ParseLink("file:///tmp/rechtecke.html"), TLink{});
  EXPECT_EQ(ParseLink("https://example.org/rechtecke.html#numbers=30"), TLink{});
  EXPECT_EQ(ParseLink(""), TLink{});
  // The query ends at the first '#', whatever follows it; the longest link
  // is taken.
  EXPECT_EQ(ParseLink("?numbers=30#top/x?y=1").Setting.Numbers, 30);
  EXPECT_EQ(ParseLink(std::string(kLinkLongest, '&')), TLink{});
}

TEST(Link, RefusesWhatItCannotReplayWithTheReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"seed=1&seed=2", "seed: given twice"},
      {"start&start", "start: given twice"},
      {"numbers=20&colour=red", "unknown key 'colour'"},
      {"start=0", "start: takes no value, got 'start=0'"},
      {"numbers=010",
       "numbers: expected an integer from 1 to 100 without leading zeros, got '010'"},
      {"mutate=51", "mutate: expected an integer from 0 to 50, got '51'"},
      {"size=-0", "size: expected an integer from 0 to 100, got '-0'"},
      {"seed=4294967296", "seed: expected an integer from 0 to 4294967295, got '4294967296'"},
      {"seed=123456789012345678901234567890",
       "seed: expected an integer from 0 to 4294967295, got '123456789012345678901234…'"},
      {"numbers", "numbers: expected an integer from 1 to 100, got ''"},
      {"at=5:size=20", "at: changes during a search need start"},
      {"start&at=1:size=20", "at generation: expected an integer from 2 to 100000, got '1'"},
      {"start&at=5size20", "at: expected GENERATION:NAME=VALUE"},
      {"start&at=5:colour=2",
       "at: expected a bar (numbers, size, variation or mutate), got "
       "'colour'"},
      {"start&at=5:size=101", "at size: expected an integer from 0 to 100, got '101'"},
      {"speed=5", "speed: expected 1, 10, 100 or max, got '5'"},
      {"speed", "speed: expected 1, 10, 100 or max, got ''"},
      {"start&paused=yes", "paused generation: expected an integer from 2 to 100000, got 'yes'"},
      {"start&paused=1", "paused generation: expected an integer from 2 to 100000, got '1'"},
      {"paused=205", "paused: a generation to wait at needs start"},
      {"lang=fr", "lang: expected de or en, got 'fr'"},
      {"lesson=7", "lesson: expected an integer from 1 to 6, got '7'"},
      {"lesson=0", "lesson: expected an integer from 1 to 6, got '0'"},
      {"lesson=2&numbers=20",
       "lesson: a lesson's step sets the search itself; give it alone (or with lang), not with "
       "'numbers'"},
      {"method=ea",
       "method: expected random, climb or anneal (none for the window's search), "
       "got 'ea'"},
      {"method=cmaes", "method: expected random, climb or anneal"},
      {"start&method=climb&at=5:size=20", "at: changes replay the window's search"},
      {"start&at=9:size=3&at=5:size=4",
       "at: changes come in the order of their generations, "
       "got 5 after 9"},
      // A '/' or a second '?' in the query is data, refused as any other.
      {"numbers=010&x=/",
       "numbers: expected an integer from 1 to 100 without leading zeros, got '010'"},
      {"?numbers=30&start/", "unknown key 'start/'"},
      {"https://x/r.html?junk/junk?numbers=30", "unknown key 'junk/junk?numbers'"},
      {"?seed=%3C/b%3E", "seed: expected an integer from 0 to 4294967295, got '</b>'"},
      {"x:y", "unknown key 'x:y'"},
      {"links.txt", "unknown key 'links.txt'"},
      // Keys and values are shown escaped.
      {"x%1B=1", "unknown key 'x\\u001b'"},
      {"seed=%00", "got '\\u0000'"},
  };
  const std::string longer(kLinkLongest + 1, '&');
  try {
    ParseLink(longer);
    ADD_FAILURE() << "a link longer than the longest was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "the link has 2097153 bytes, more than the 2097152 that a link may have");
  }
  for (const auto& [address, reason] : cases) {
    try {
      ParseLink(address);
      ADD_FAILURE() << address << " was taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos)
          << address << ": " << e.what();
    }
  }
}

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
