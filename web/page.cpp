// The page's side of the search: the window's rules on a recorded form of
// plain values (TRecordedForm), the experiment library for repetitions, and
// the typed interface (embind) that the page's scripts call, in the
// search's workers and on the page. Everything crosses by name: objects with
// named fields, an enumeration, typed arrays of numbers. The scripts only
// draw, forward input and schedule; every rule is here or below.

#include "page_window.h"
#include "repetitions.h"
#include "texts.h"
#include "views.h"

namespace rechtecke::web {

namespace {

// Starts the page as the window starts and opens the link `address` (the
// page's whole address). Returns "" or why the link was refused; a refused link
// leaves the page at its start.
std::string Open(const std::string& address) {
  NewPage();
  std::string refused;
  try {
    Page().Form().Open(ParseLink(address));
    // A link paused past the first generation opens where it waited.
    Page().Form().MakeToPause();
  } catch (const std::invalid_argument& e) {
    NewPage();
    refused = e.what();
  }
  // The create made generation 1: the next is one step of the pace away.
  Page().Pace().Set(Page().Form().Speed(), Page().Form().Paused(), emscripten_get_now());
  if (Page().Rules().Generations() > 0) Page().Pace().Made(1);
  return refused;
}

// The time control: generations a second (one of kLinkSpeeds, 0: as fast
// as possible) and whether the search waits; what the link keeps. Returns
// false, and changes nothing, for a speed the link does not know.
bool SetTimeControl(std::int32_t speed, bool paused) {
  if (std::find(kLinkSpeeds.begin(), kLinkSpeeds.end(), speed) == kLinkSpeeds.end()) return false;
  Page().Form().SetTimeControl(speed, paused);
  Page().Pace().Set(speed, paused, emscripten_get_now());
  return true;
}

// Exactly one generation of a running search, which then waits: the
// button and the key that step. Returns whether one was made.
bool Step() {
  SetTimeControl(Page().Form().Speed(), true);
  return !Page().Form().Idle();
}

// Milliseconds until the search's next generation is due; negative when
// none will come (paused, at rest).
double Wait() {
  return Page().Rules().Running() ? Page().Pace().Wait(emscripten_get_now()) : -1;
}

// The link of what the page shows, as a query without its '?'.
std::string Link() {
  return LinkQuery(Page().Form().Link());
}

// The language chosen on the page, for its link.
void SetLanguage(const std::string& language) {
  Page().Form().SetLanguage(language == "de" || language == "en" ? language : "");
}

// What the status line says, by the key of its text in the words' table.
const char* StatusKey(TSearchStatus status) {
  switch (status) {
    case TSearchStatus::kRunning:
      return "statusRunning";
    case TSearchStatus::kStopped:
      return "statusStopped";
    case TSearchStatus::kReady:
      break;
  }
  return "statusReady";
}

// A user's input on a bar; whether its position changed.
bool Scroll(std::int32_t bar, TBarAction action, std::int32_t value) {
  return Page().Form().Move(static_cast<std::size_t>(bar),
                            [&](TScrollPosition& b) { return b.Apply(action, value); });
}

// Idle time: generations until the search rests or `milliseconds` have
// passed. Returns the generations made. The clock is read every eight
// generations, a call out of the module that cost a fifteenth of a fast
// search's time when read after each.
std::int32_t Idle(double milliseconds) {
  constexpr std::int32_t kClockEvery = 8;
  const double now = emscripten_get_now();
  const double end = now + milliseconds;
  const std::int64_t due = Page().Pace().Due(now);
  std::int32_t made = 0;
  while (made < due && !Page().Form().Idle()) {
    ++made;
    if (made % kClockEvery == 0 && emscripten_get_now() >= end) break;
  }
  Page().Pace().Made(made);
  return made;
}

// What the page shows besides the picture: the bars with their labels, the
// total, the status, the search's place and its link.
TPageState State() {
  const TFormRules& rules = Page().Rules();
  TPageState s;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(kParameters.size()); ++i) {
    const TScrollPosition& b = Page().Bar(i);
    s.Bars[static_cast<std::size_t>(i)] = {b.Position(),
                                           b.Min(),
                                           b.Max(),
                                           b.ThumbPlace(),
                                           b.LastThumbPlace(),
                                           Page().Text(static_cast<TFormLabel>(i))};
  }
  s.Area = Page().Text(TFormLabel::kLabelArea);
  // A search that waits for the time control says so; the window, which
  // cannot pause, says only its own three.
  const bool waiting = rules.Running() && Page().Form().Paused();
  s.Status = waiting ? std::string("statusPaused") : StatusKey(rules.Status());
  s.Red = Page().StatusRed();
  s.Running = rules.Running();
  s.OverBudget = rules.OverBudget();
  s.Budget = rules.Budget();
  s.Generations = rules.Generations();
  s.StartState = static_cast<double>(rules.StartState());
  s.Shown = Page().Form().Shown();
  s.RandomState = static_cast<double>(rules.Search().Random().State());
  s.Link = Link();
  s.Speed = Page().Form().Speed();
  s.Paused = Page().Form().Paused();
  s.Lesson = Page().Form().Lesson();
  // What the bars' problem allows, from its geometry alone: which of the
  // words says it, and whether the target is out of reach.
  const TParameters setting = Page().Form().Form().Setting();
  const TProblemBounds bounds =
      ProblemBounds(setting.Numbers, setting.Size, kPictureWidth, kPictureHeight);
  s.Problem = {bounds.OverlapFree         ? "problemFree"
               : bounds.TotalAtLeast <= 0 ? "problemOverlaps"
                                          : "problemAtLeast",
               static_cast<double>(bounds.TotalAtLeast), bounds.TotalAtLeast > kReached,
               setting.Numbers, setting.Size};
  // The method chosen ("ea": the window's search), the one shown ("" for
  // none) and the layouts scored so far.
  const TMethodRun* shown = Page().Form().ShownMethod();
  s.Method = Page().Form().Method().empty() ? std::string("ea") : Page().Form().Method();
  s.ShownMethod = shown != nullptr        ? shown->Name()
                  : Page().Form().Shown() ? std::string("ea")
                                          : std::string();
  s.Evaluations =
      static_cast<double>(shown != nullptr ? shown->Algorithm().Evaluations()
                                           : std::int64_t{rules.Generations()} * kPopulationSize);
  return s;
}

// The unit of a wheel's turn, with the values of the browser's
// WheelEvent.deltaMode.
enum class TWheelUnit { kPixel = 0, kLine = 1, kPage = 2 };

// A wheel's turn on a bar as the browser gives it: in pixels (100 a notch),
// lines (3 a notch) or pages (1 a notch), positive towards the user, where
// Qt counts away from the user. Returns whether the position changed.
bool Wheel(std::int32_t bar, double delta, TWheelUnit unit) {
  const double pixels = unit == TWheelUnit::kPixel  ? delta
                        : unit == TWheelUnit::kLine ? delta * 100 / 3
                                                    : delta * 100;
  const std::int32_t notches = Page().WheelNotches(bar).Add(-static_cast<std::int32_t>(pixels));
  return notches != 0 && Page().Form().Move(static_cast<std::size_t>(bar),
                                            [&](TScrollPosition& b) { return b.Wheel(notches); });
}

bool Running() {
  return Page().Rules().Running();
}
void Create() {
  Page().Form().Create();
  Page().Pace().Set(Page().Form().Speed(), Page().Form().Paused(), emscripten_get_now());
  Page().Pace().Made(1);
}
void Remove() {
  Page().Form().Delete();
}
// "Gleicher Lauf noch einmal": the search shown, made again from its start.
void Again() {
  if (!Page().Form().Again()) return;
  Page().Pace().Set(Page().Form().Speed(), Page().Form().Paused(), emscripten_get_now());
  Page().Pace().Made(1);
}
// A new search from the seed typed: the bars' setting from that random
// state.
void CreateFrom(double seed) {
  Page().Form().CreateFrom(static_cast<std::uint32_t>(seed));
  Page().Pace().Set(Page().Form().Speed(), Page().Form().Paused(), emscripten_get_now());
  Page().Pace().Made(1);
}
// The method chosen beside the picture ("ea" for the window's search): the
// next create's, and the search shown is made again by it from its start,
// on the same problem. Returns false, and changes nothing, for a name the
// page does not run.
bool ChooseMethod(const std::string& name) {
  try {
    Page().Form().SetMethod(name == "ea" ? std::string() : name);
  } catch (const std::invalid_argument&) {
    return false;
  }
  Again();
  return true;
}

// Step `step` of the lesson, opened as its link opens it, in the page's
// language; 0 leaves the lesson and keeps what the page shows. Returns
// false, and changes nothing, for a step there is not.
bool Lesson(std::int32_t step) {
  if (step < 0 || step > static_cast<std::int32_t>(kLessonSteps.size())) return false;
  if (step == 0) {
    Page().Form().SetLesson(0);
    return true;
  }
  TLink link;
  link.Lesson = step;
  link.Language = Page().Form().Link().Language;
  Open(LinkQuery(link));
  return true;
}

// What the seed field holds: {seed}, or {error} (FieldError).
val SeedField(const std::string& text) {
  val v = val::object();
  if (const auto seed =
          Field<std::int64_t>(v, "seedLabel", text, 0, std::numeric_limits<std::uint32_t>::max())) {
    v.set("seed", static_cast<double>(*seed));
  }
  return v;
}
// The repetitions' time left and their shards, as the experiment library
// counts them (in numbers the scripts have).
double SecondsLeftOf(double made, double left, double elapsed) {
  return SecondsLeft(static_cast<std::int64_t>(made), static_cast<std::int64_t>(left), elapsed);
}
std::int32_t ShardsOf(std::int32_t processors, std::int32_t repeat) {
  return static_cast<std::int32_t>(ShardsFor(processors, repeat));
}

std::string HistoryCsvText() {
  return Page().HistoryText();
}

}  // namespace

}  // namespace rechtecke::web

EMSCRIPTEN_BINDINGS(rechtecke) {
  using namespace rechtecke::web;
  using namespace emscripten;
  enum_<rechtecke::TTimeKey>("TimeKey")
      .value("pauseOrGoOn", rechtecke::TTimeKey::kPauseOrGoOn)
      .value("step", rechtecke::TTimeKey::kStep);
  enum_<TWheelUnit>("WheelUnit")
      .value("pixel", TWheelUnit::kPixel)
      .value("line", TWheelUnit::kLine)
      .value("page", TWheelUnit::kPage);
  enum_<TBarAction> actions("BarAction");
  for (const auto& [name, action] : kBarActions) actions.value(name, action);
  function("open", &Open);
  function("link", &Link);
  function("facts", &Facts);
  function("scroll", &Scroll);
  function("create", &Create);
  function("remove", &Remove);
  function("again", &Again);
  function("createFrom", &CreateFrom);
  function("chooseMethod", &ChooseMethod);
  function("lesson", &Lesson);
  function("seedField", &SeedField);
  function("idle", &Idle);
  function("running", &Running);
  function("state", &State);
  function("pixels", &Pixels);
  function("curve", &Curve);
  function("population", &Population);
  function("setTimeControl", &SetTimeControl);
  function("step", &Step);
  function("wait", &Wait);
  function("historyCsv", &HistoryCsvText);
  function("barKey", &BarKey);
  function("timeKey", &TimeKey);
  function("words", &Words);
  function("language", &Language);
  function("setLanguage", &SetLanguage);
  function("repetitions", &Repetitions);
  function("compareFields", &CompareFields);
  function("compare", &Compare);
  function("wheel", &Wheel);
  function("thumb", &Thumb);
  function("dragPlace", &DragPlace);
  function("secondsLeft", &SecondsLeftOf);
  function("shardsFor", &ShardsOf);
  class_<TRepetitionShard>("RepetitionShard")
      .constructor<val, std::int32_t, double, std::int32_t, std::int32_t>()
      .function("advance", &TRepetitionShard::Advance)
      .function("takeRuns", &TRepetitionShard::TakeRuns);
  class_<TRepetitionResults>("RepetitionResults")
      .constructor<val, std::int32_t, double>()
      .function("add", &TRepetitionResults::Add)
      .function("made", &TRepetitionResults::Made)
      .function("summary", &TRepetitionResults::Summary)
      .function("ecdf", &TRepetitionResults::Ecdf)
      .function("iohProfiler", &TRepetitionResults::IohProfiler);
}
