// The page's side of the search: the window's rules on a recorded form of
// plain values (TRecordedForm), the experiment library for repetitions, and
// the typed interface (embind) that the page's scripts call, in the
// search's workers and on the page. Everything crosses by name: objects with
// named fields, an enumeration, typed arrays of numbers. The scripts only
// draw, forward input and schedule; every rule is here or below.

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/parameters.h"
#include "engine/scoring.h"
#include "experiment/comparison.h"
#include "experiment/curves.h"
#include "experiment/experiment.h"
#include "experiment/iohprofiler.h"
#include "experiment/run.h"
#include "experiment/summary.h"
#include "form/form_rules.h"
#include "form/history.h"
#include "form/lesson.h"
#include "form/link.h"
#include "form/pace.h"
#include "form/population_model.h"
#include "form/recorded_form.h"
#include "form/scroll_position.h"
#include "form/words.h"
#include "toolkit/integers.h"
#include "toolkit/quoting.h"
#include "toolkit/raster/tbitmap.h"

using namespace rechtecke;
using emscripten::val;

namespace {

constexpr std::int32_t kReached = DoneThreshold;  // the repetitions' target

// The page's window: the recorded form, the curve and the improvements of
// its search, and its picture as the canvas takes it.
class TPage final : private TSearchObserver {
 public:
  TPage() {
    form_.Rules().Search().AddObserver(this);
    form_.Rules().Search().AddObserver(&population_);
    // A method's steps stand in the curve as generations do, ten
    // evaluations each; its history counts evaluations.
    form_.OnMethodStep([this](std::int32_t step, const TAlgorithm& run) {
      if (step == 1) {
        SearchStarted();
        current_.Clear();
      }
      curve_.Add(step, run.BestTotal());
      current_.Add(step, run.CurrentTotal());
      Improve(improvements_, step, run.BestTotal());
      ++methodVersion_;
    });
    // A method's first evaluation is always its first best: a new run.
    form_.OnMethodImproved([this](std::int64_t evaluations, std::int32_t best) {
      if (evaluations == 1) methodImprovements_.clear();
      methodImprovements_.push_back({evaluations, best});
    });
  }
  TPage(const TPage&) = delete;
  TPage& operator=(const TPage&) = delete;
  ~TPage() override {
    form_.Rules().Search().RemoveObserver(&population_);
    form_.Rules().Search().RemoveObserver(this);
  }

  TRecordedForm& Form() { return form_; }
  const TFormRules& Rules() const { return form_.Rules(); }
  const TScrollPosition& Bar(std::int32_t i) const {
    return form_.Form().Bar(static_cast<std::size_t>(i));
  }
  std::string Text(TFormLabel label) const { return form_.Form().Caption(label); }
  bool StatusRed() const { return form_.Form().StatusColor() == clRed; }
  const THistory& Curve() const { return curve_; }
  const TPopulationModel& Population() const { return population_; }
  // The generations where the best total fell, the first generation's first.
  const std::vector<THistoryPoint>& Improvements() const { return improvements_; }
  TPace& Pace() { return pace_; }
  TWheelNotches& WheelNotches(std::int32_t bar) { return wheels_[static_cast<std::size_t>(bar)]; }

  // The picture as the canvas takes it: RGBA bytes, or nullptr when it has
  // not changed since the last call.
  const std::uint8_t* Rgba() {
    const TBitmap& picture = form_.Form().Picture();
    if (picture.Stamp() == shown_) return nullptr;
    shown_ = picture.Stamp();
    const TPixel* pixel = picture.Bits();
    for (std::size_t i = 0; i < rgba_.size(); i += 4, ++pixel) {
      rgba_[i] = static_cast<std::uint8_t>(*pixel >> 16);
      rgba_[i + 1] = static_cast<std::uint8_t>(*pixel >> 8);
      rgba_[i + 2] = static_cast<std::uint8_t>(*pixel);
      rgba_[i + 3] = 0xFF;
    }
    return rgba_.data();
  }

  // The current totals of a method's steps, and a count that changes with
  // every step.
  const THistory& Current() const { return current_; }
  std::uint64_t MethodVersion() const { return methodVersion_; }

  // The current search's improvements in the experiment's history.csv form;
  // a method's as rechtecke-trace writes its run, in evaluations.
  std::string HistoryText() const {
    if (form_.ShownMethod() != nullptr) {
      std::string csv = "run,evaluations,best_total\n";
      for (const auto& [evaluations, best] : methodImprovements_) {
        csv += "1,";
        csv += std::to_string(evaluations);
        csv += ',';
        csv += std::to_string(best);
        csv += '\n';
      }
      return csv;
    }
    TRunResult run;
    run.Run = 1;
    run.History = improvements_;
    // The curve always holds the latest generation.
    if (!curve_.Points().empty()) {
      Close(run.History, curve_.Points().back().Generation, curve_.Points().back().BestTotal);
    }
    return HistoryCsv({run});
  }

 private:
  // TSearchObserver
  void SearchStarted() override {
    curve_.Clear();
    improvements_.clear();
  }
  void GenerationDone(const TGenerationRecord& record) override {
    // The rules count the generation before it is made.
    const std::int32_t generation = form_.Rules().Generations();
    curve_.Add(generation, record.BestTotal);
    Improve(improvements_, generation, record.BestTotal);
  }

  TRecordedForm form_;
  TPopulationModel population_;
  TPace pace_;
  std::array<TWheelNotches, kParameters.size()> wheels_{TWheelNotches(100), TWheelNotches(100),
                                                        TWheelNotches(100), TWheelNotches(100)};
  std::vector<std::uint8_t> rgba_ =
      std::vector<std::uint8_t>(static_cast<std::size_t>(kPictureWidth * kPictureHeight) * 4);
  TBitmapStamp shown_{};
  THistory curve_;
  std::vector<THistoryPoint> improvements_;
  THistory current_;
  std::uint64_t methodVersion_ = 0;
  std::vector<std::pair<std::int64_t, std::int32_t>> methodImprovements_;
};

using TBarAction = TScrollPosition::TAction;

// The bars' actions by the names that the scripts give them (BarAction).
constexpr std::array<std::pair<const char*, TBarAction>, 8> kBarActions{{
    {"stepSub", TBarAction::kStepSub},
    {"stepAdd", TBarAction::kStepAdd},
    {"pageSub", TBarAction::kPageSub},
    {"pageAdd", TBarAction::kPageAdd},
    {"toMin", TBarAction::kToMin},
    {"toMax", TBarAction::kToMax},
    {"drag", TBarAction::kDrag},
    {"set", TBarAction::kSet},
}};

const char* TabName(TFormControl control) {
  switch (control) {
    case TFormControl::kCreateButton:
      return "create";
    case TFormControl::kDeleteButton:
      return "remove";
    case TFormControl::kNumbersBar:
      return "numbers";
    case TFormControl::kSizeBar:
      return "size";
    case TFormControl::kVariationBar:
      return "variation";
    case TFormControl::kMutateBar:
      break;
  }
  return "mutate";
}

// A typed array of its own, not a view into the module's memory.
template <typename T>
val Copied(const std::vector<T>& values) {
  const char* type = std::is_same_v<T, double> ? "Float64Array" : "Int32Array";
  return val::global(type).new_(emscripten::typed_memory_view(values.size(), values.data()));
}

val Optional(const std::optional<double>& value) {
  return value ? val(*value) : val::null();
}

TSetting SettingOf(const val& setting) {
  return {TParameters{.Numbers = setting["numbers"].as<std::int32_t>(),
                      .Size = setting["size"].as<std::int32_t>(),
                      .Variation = setting["variation"].as<std::int32_t>(),
                      .Mutate = setting["mutate"].as<std::int32_t>()}};
}

// A setting's algorithm ("ea" unless it names one), and whether its costs
// count evaluations (a comparison in which any algorithm but the window's
// search runs counts them on both sides).
TAlgorithmChoice AlgorithmOf(const val& setting) {
  return setting["algorithm"].isUndefined()
             ? TAlgorithmChoice{}
             : ParseAlgorithm(setting["algorithm"].as<std::string>());
}
bool InEvaluations(const val& setting) {
  return !setting["evaluations"].isUndefined() && setting["evaluations"].as<bool>();
}

TExperiment ExperimentOf(const val& setting, std::int32_t repeat, double seed, TShard shard = {}) {
  const TSetting s = SettingOf(setting);
  TExperiment e;
  e.Numbers = {s.Numbers};
  e.Sizes = {s.Size};
  e.Variations = {s.Variation};
  e.Mutates = {s.Mutate};
  e.Repeat = repeat;
  e.Seed = static_cast<std::uint32_t>(seed);
  e.Shard = shard;
  if (InEvaluations(setting)) {
    e.Algorithms = {AlgorithmOf(setting)};
    e.MaxEvaluations = e.MaxGenerations * kPopulationSize;
  }
  return e;
}

// A run as it crosses from a worker to the page.
val RunValue(const TRunResult& run) {
  std::vector<std::int32_t> history;
  history.reserve(run.History.size() * 2);
  for (const THistoryPoint& p : run.History) {
    history.push_back(p.Generation);
    history.push_back(p.BestTotal);
  }
  val v = val::object();
  v.set("run", static_cast<double>(run.Run));
  v.set("generations", run.Generations);
  v.set("bestTotal", run.BestTotal);
  v.set("finished", run.Finished);
  v.set("microseconds", static_cast<double>(run.Microseconds));
  v.set("history", Copied(history));
  return v;
}

TRunResult RunOf(const val& v) {
  TRunResult run;
  run.Run = static_cast<std::int64_t>(v["run"].as<double>());
  run.Generations = v["generations"].as<std::int32_t>();
  run.BestTotal = v["bestTotal"].as<std::int32_t>();
  run.Finished = v["finished"].as<bool>();
  run.Microseconds = static_cast<std::int64_t>(v["microseconds"].as<double>());
  const std::vector<std::int32_t> history =
      emscripten::convertJSArrayToNumberVector<std::int32_t>(v["history"]);
  for (std::size_t i = 0; i + 1 < history.size(); i += 2) {
    run.History.push_back({history[i], history[i + 1]});
  }
  return run;
}

// A setting's figures as summary.csv holds them; null where its cell is
// empty.
val SummaryValue(const TSettingSummary& s) {
  const auto interval = [](const std::optional<TInterval>& i, bool high) {
    return i ? val(high ? i->High : i->Low) : val::null();
  };
  val v = val::object();
  v.set("runs", static_cast<double>(s.Runs));
  v.set("finished", static_cast<double>(s.Finished));
  v.set("successRate", s.Success ? val(s.Success->Rate) : val::null());
  v.set("successLow", s.Success ? val(s.Success->Low) : val::null());
  v.set("successHigh", s.Success ? val(s.Success->High) : val::null());
  v.set("ert", Optional(s.Ert));
  v.set("ertLow", interval(s.ErtInterval, false));
  v.set("ertHigh", interval(s.ErtInterval, true));
  v.set("medianAll", Optional(s.GenerationsAllMedian));
  v.set("medianAllLow", interval(s.GenerationsAllInterval, false));
  v.set("medianAllHigh", interval(s.GenerationsAllInterval, true));
  return v;
}

// A shard of K runs of one setting, as rechtecke-experiment --repeat K
// --seed X --shard I/N makes them, a slice at a time: what one worker makes.
class TRepetitionShard {
 public:
  TRepetitionShard(val setting, std::int32_t repeat, double seed, std::int32_t index,
                   std::int32_t count)
      : experiment_(
            ExperimentOf(setting, repeat, seed,
                         {static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(count)})),
        runs_(experiment_) {}

  // Generation steps until `milliseconds` have passed; true when all runs
  // of the shard are made.
  bool Advance(double milliseconds) {
    const double end = emscripten_get_now() + milliseconds;
    constexpr std::int32_t kSlice = 64;
    while (!runs_.Done() && emscripten_get_now() < end) runs_.Advance(kSlice);
    return runs_.Done();
  }
  // The runs made since the last call.
  val TakeRuns() {
    val runs = val::array();
    for (; taken_ < runs_.Runs().size(); ++taken_) {
      runs.call<void>("push", RunValue(runs_.Runs()[taken_]));
    }
    return runs;
  }

 private:
  const TExperiment experiment_;
  TSlicedRuns runs_;
  std::size_t taken_ = 0;
};

// The runs of every shard, gathered on the page, in run order: the summary,
// the runtime distribution and the export of the experiment tool.
class TRepetitionResults {
 public:
  TRepetitionResults(val setting, std::int32_t repeat, double seed)
      : experiment_(ExperimentOf(setting, repeat, seed)) {}

  void Add(val run) {
    TRunResult r = RunOf(run);
    const auto at = std::lower_bound(runs_.begin(), runs_.end(), r.Run,
                                     [](const TRunResult& a, std::int64_t n) { return a.Run < n; });
    runs_.insert(at, std::move(r));
  }
  std::int32_t Made() const { return static_cast<std::int32_t>(runs_.size()); }

  // summary.csv's figures of the runs made; null where its cell is empty.
  val Summary() const { return SummaryValue(SettingSummaries(experiment_, runs_).front()); }
  // The runtime distribution to the target as the line that draws it, up
  // to the budget: {generations, shares}.
  val Ecdf() const {
    const std::vector<TEcdf> curves = RuntimeDistributions(experiment_, runs_, {kReached});
    const TStepLine line =
        StepLine(curves.empty() ? TEcdf{} : curves.front(), std::max(10, experiment_.Budget()));
    val v = val::object();
    v.set("generations", Copied(line.Generations));  // or evaluations, as the costs count
    v.set("shares", Copied(line.Shares));
    return v;
  }
  const TExperiment& Experiment() const { return experiment_; }
  const std::vector<TRunResult>& Runs() const { return runs_; }

  // The runs in IOHprofiler's format, as the experiment tool exports them.
  val IohProfiler() const {
    const std::string zip = IohProfilerZip(experiment_, runs_, RECHTECKE_VERSION);
    return val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(zip.size(),
                                            reinterpret_cast<const std::uint8_t*>(zip.data())));
  }

 private:
  const TExperiment experiment_;
  std::vector<TRunResult> runs_;
};

std::unique_ptr<TPage> page = std::make_unique<TPage>();

// Starts the page as the window starts and opens the link `address` (the
// page's whole address). Returns "" or why the link was refused; a refused link
// leaves the page at its start.
std::string Open(const std::string& address) {
  page = std::make_unique<TPage>();
  std::string refused;
  try {
    page->Form().Open(ParseLink(address));
    // A link paused past the first generation opens where it waited.
    page->Form().MakeToPause();
  } catch (const std::invalid_argument& e) {
    page = std::make_unique<TPage>();
    refused = e.what();
  }
  // The create made generation 1: the next is one step of the pace away.
  page->Pace().Set(page->Form().Speed(), page->Form().Paused(), emscripten_get_now());
  if (page->Rules().Generations() > 0) page->Pace().Made(1);
  return refused;
}

// The time control: generations a second (one of kLinkSpeeds, 0: as fast
// as possible) and whether the search waits; what the link keeps. Returns
// false, and changes nothing, for a speed the link does not know.
bool SetTimeControl(std::int32_t speed, bool paused) {
  if (std::find(kLinkSpeeds.begin(), kLinkSpeeds.end(), speed) == kLinkSpeeds.end()) return false;
  page->Form().SetTimeControl(speed, paused);
  page->Pace().Set(speed, paused, emscripten_get_now());
  return true;
}

// Exactly one generation of a running search, which then waits: the
// button and the key that step. Returns whether one was made.
bool Step() {
  SetTimeControl(page->Form().Speed(), true);
  return !page->Form().Idle();
}

// Milliseconds until the search's next generation is due; negative when
// none will come (paused, at rest).
double Wait() {
  return page->Rules().Running() ? page->Pace().Wait(emscripten_get_now()) : -1;
}

// The link of what the page shows, as a query without its '?'.
std::string Link() {
  return LinkQuery(page->Form().Link());
}

// The picture's size, the target, the budget, the version, the bars' keys
// and ranges, Tab's order, the speeds and the repetitions' range. (The
// texts are the words' table's: Words.)
val Texts() {
  val v = val::object();
  v.set("target", kReached);
  v.set("budget", kLinkLastGeneration);
  v.set("version", std::string(RECHTECKE_VERSION));
  v.set("width", kPictureWidth);
  v.set("height", kPictureHeight);
  val bars = val::array();
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    const TParameter& p = *kParameters[i].Parameter;
    val bar = val::object();
    bar.set("key", std::string(LinkKey(i)));
    bar.set("letter", std::string(p.Short));
    bar.set("min", p.Min);
    bar.set("max", p.Max);
    bars.call<void>("push", bar);
  }
  v.set("bars", bars);
  // Tab's order as tabindex values: the place in kTabOrder, from 1.
  val tab = val::object();
  for (std::size_t i = 0; i < kTabOrder.size(); ++i) {
    tab.set(std::string(TabName(kTabOrder[i])), static_cast<std::int32_t>(i + 1));
  }
  v.set("tabIndex", tab);
  val speeds = val::array();
  for (const std::int32_t speed : kLinkSpeeds) speeds.call<void>("push", speed);
  v.set("speeds", speeds);
  // A screen reader hears the search's progress at most this often while
  // it runs (milliseconds), and at once after a step, a pause and the end.
  v.set("announceEvery", 5000);
  // The methods that the page runs live and compares, the window's search
  // first.
  val methods = val::array();
  methods.call<void>("push", std::string("ea"));
  for (const std::string_view method : kLinkMethods)
    methods.call<void>("push", std::string(method));
  v.set("methods", methods);
  // Their parameters, as the comparison's fields take them: {name: [{key,
  // min, max, start}]}, the start as its text.
  val parameters = val::object();
  for (const std::string_view method : kLinkMethods) {
    const TAlgorithmKind& kind = ParseAlgorithm(method).Kind();
    val list = val::array();
    for (const TAlgorithmParameter& p : kind.Parameters) {
      val parameter = val::object();
      parameter.set("key", std::string(p.Key));
      parameter.set("min", static_cast<double>(p.Min));
      parameter.set("max", static_cast<double>(p.Max));
      parameter.set("start", p.Text(p.Start));
      list.call<void>("push", parameter);
    }
    parameters.set(std::string(method), list);
  }
  v.set("methodParameters", parameters);
  // The lesson's steps: {link, the query that sets the step up, compare,
  // the comparison it runs ({variation, mutate, repeat, seed} of B and the
  // runs) or null}. (Their words are the words' table's lessonN keys.)
  val lessons = val::array();
  for (const TLessonStep& step : kLessonSteps) {
    val compare = val::null();
    if (step.CompareRepeat > 0) {
      compare = val::object();
      compare.set("variation", step.CompareVariation);
      compare.set("mutate", step.CompareMutate);
      compare.set("repeat", step.CompareRepeat);
      compare.set("seed", static_cast<double>(step.CompareSeed));
    }
    val entry = val::object();
    entry.set("link", std::string(step.Link));
    entry.set("compare", compare);
    lessons.call<void>("push", entry);
  }
  v.set("lessons", lessons);
  v.set("repeatMin", kPageRepeatMin);
  v.set("repeatMax", kPageRepeatMax);
  return v;
}

// The browser's key name as the name of the input it makes on a bar (a
// name of BarAction), or null for a key the bar leaves alone.
val BarKey(const std::string& name) {
  const std::optional<TBarKey> key = BarKeyNamed(name);
  if (!key) return val::null();
  const TBarAction action = ActionForKey(*key);
  for (const auto& [actionName, each] : kBarActions) {
    if (each == action) return val(std::string(actionName));
  }
  return val::null();
}

// Every text of the page in `language` ("de" or "en"): {key: text}.
val Words(const std::string& language) {
  const TLanguage l = language == "de" ? TLanguage::kGerman : TLanguage::kEnglish;
  val v = val::object();
  for (const TWord& word : PageWords()) {
    v.set(std::string(word.Key), std::string(l == TLanguage::kGerman ? word.German : word.English));
  }
  return v;
}

// The page's language: the one its link names, or the browser's.
std::string Language(const std::string& address, const std::string& browserLanguage) {
  std::string lang;
  try {
    lang = ParseLink(address).Language;
  } catch (const std::invalid_argument&) {
    // A refused link names no language; the notice says why.
  }
  return std::string(LanguageCode(PageLanguage(lang, browserLanguage)));
}

// The language chosen on the page, for its link.
void SetLanguage(const std::string& language) {
  page->Form().SetLanguage(language == "de" || language == "en" ? language : "");
}

// What the status line says, by the key of its text in the words' table.
std::string StatusKey(const std::string& text) {
  if (text == kStatusRunning) return "statusRunning";
  if (text == kStatusStopped) return "statusStopped";
  return "statusReady";
}

// The browser's key name as what it does to the time control ("pause",
// "step"), or null.
val TimeKey(const std::string& name) {
  const std::optional<TTimeKey> key = TimeKeyNamed(name);
  if (!key) return val::null();
  return val(std::string(*key == TTimeKey::kStep ? "step" : "pause"));
}

// Why a field's text is refused, for the page to say in its language:
// {field: the word that names the field, min, max, text: the text as typed,
// shown as every value from outside is (escaped, cut short after 24
// characters), leadingZero}.
val FieldError(const char* field, const std::string& text, std::int64_t lo, std::int64_t hi) {
  val e = val::object();
  e.set("field", std::string(field));
  e.set("min", static_cast<double>(lo));
  e.set("max", static_cast<double>(hi));
  e.set("text", Shown(text));
  e.set("leadingZero", HasLeadingZero(text));
  return e;
}

// A field's integer in [lo, hi], or nothing, and the first refused field's
// FieldError in v["error"].
template <typename T>
std::optional<T> Field(val& v, const char* field, const std::string& text, std::int64_t lo,
                       std::int64_t hi) {
  const std::optional<T> value = ParseInteger<T>(text, static_cast<T>(lo), static_cast<T>(hi));
  if (!value && v["error"].isUndefined()) v.set("error", FieldError(field, text, lo, hi));
  return value;
}

// What the repetitions' two fields hold: {repeat, seed}, or {error}
// (FieldError).
val Repetitions(const std::string& repeat, const std::string& seed) {
  val v = val::object();
  const auto k = Field<std::int64_t>(v, "repeat", repeat, kPageRepeatMin, kPageRepeatMax);
  const auto s = Field<std::int64_t>(v, "seed", seed, 0, std::numeric_limits<std::uint32_t>::max());
  if (k && s) {
    v.set("repeat", static_cast<std::int32_t>(*k));
    v.set("seed", static_cast<double>(*s));
  }
  return v;
}

// What the comparison's fields for setting B hold, given A (the bars) and
// the two algorithms chosen: {a, b}, the two settings as the repetitions
// take them (each with its algorithm, and both counting evaluations where
// any algorithm but the window's search runs), or {error} (FieldError), or
// {same: true} when B is A.
// The algorithm `name` with its parameters' fields ({key: text}), each
// named by the word "param_NAME_KEY" in a refusal; a parameter that must
// stay below another is refused from that one's value up.
std::optional<TAlgorithmChoice> ChoiceOf(val& v, const std::string& name, const val& fields) {
  TAlgorithmChoice choice = ParseAlgorithm(name);
  const TAlgorithmKind& kind = choice.Kind();
  const auto ceiling = [&](const TAlgorithmParameter& p) {
    std::int64_t hi = p.Max;
    for (const TParameterOrder& order : kind.Orders) {
      if (std::string_view(order.Lower) == p.Key) hi = std::min(hi, choice.Value(order.Upper) - 1);
    }
    return hi;
  };
  // The upper of each pair is read first, so that the lower knows its bound.
  std::vector<std::size_t> order(kind.Parameters.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) {
    return std::none_of(kind.Orders.begin(), kind.Orders.end(), [&](const TParameterOrder& o) {
      return std::string_view(o.Lower) == kind.Parameters[i].Key;
    });
  });
  for (const std::size_t i : order) {
    const TAlgorithmParameter& p = kind.Parameters[i];
    const val text = fields.isUndefined() ? val::undefined() : fields[p.Key];
    if (text.isUndefined()) continue;
    const std::string word = "param_" + name + "_" + p.Key;
    const auto value =
        Field<std::int64_t>(v, word.c_str(), text.as<std::string>(), p.Min, ceiling(p));
    if (!value) return std::nullopt;
    choice.Values[i] = *value;
  }
  return choice;
}

val CompareFields(val a, const std::string& variation, const std::string& mutate,
                  const std::string& algorithmA, const std::string& algorithmB, val parametersA,
                  val parametersB) {
  val v = val::object();
  const auto variationB =
      Field<std::int32_t>(v, "bar2Name", variation, kVariation.Min, kVariation.Max);
  const auto mutateB = Field<std::int32_t>(v, "bar3Name", mutate, kMutate.Min, kMutate.Max);
  const std::optional<TAlgorithmChoice> parsedA = ChoiceOf(v, algorithmA, parametersA);
  const std::optional<TAlgorithmChoice> parsedB = ChoiceOf(v, algorithmB, parametersB);
  if (!variationB || !mutateB || !parsedA || !parsedB) return v;
  const TAlgorithmChoice &choiceA = *parsedA, &choiceB = *parsedB;
  const TSetting settingA = SettingOf(a);
  const bool moves = choiceA.Kind().Moves;
  if (choiceA == choiceB &&
      (!moves || (*variationB == settingA.Variation && *mutateB == settingA.Mutate))) {
    v.set("same", true);
    return v;
  }
  const bool evaluations = choiceA.Name != "ea" || choiceB.Name != "ea";
  val b = val::global("Object").call<val>("assign", val::object(), a);
  b.set("variation", *variationB);
  b.set("mutate", *mutateB);
  for (auto& [side, choice] : {std::pair{&a, &choiceA}, std::pair{&b, &choiceB}}) {
    side->set("algorithm", choice->Text());
    side->set("evaluations", evaluations);
    // The parameters apart from their start values, as the tools write
    // them ("start=400"), for the setting's line.
    const std::string label = choice->Label();
    const auto colon = label.find(':');
    std::string changed = colon == std::string::npos ? "" : label.substr(colon + 1);
    std::replace(changed.begin(), changed.end(), ':', ' ');
    side->set("parameters", changed);
  }
  v.set("a", a);
  v.set("b", b);
  return v;
}

// B's runs compared with A's, as rechtecke-experiment --variation VA,VB
// --mutate MA,MB --repeat K --seed X compares them in comparison.csv, A
// being the reference: the Mann-Whitney test's p-value, A12 (the chance
// that a run of A needs fewer generations than one of B) with its
// interval, B's ERT over A's with its interval, and what may be concluded.
// The tool's p_holm also counts the grid's other settings; here the pair is
// the family, so it is p. Null until both have runs.
val Compare(const TRepetitionResults& a, const TRepetitionResults& b) {
  const TSetting settingB = b.Experiment().SettingAt(0);
  TExperiment pair = a.Experiment();
  if (pair.InEvaluations()) {
    // Costs in evaluations: A and B as two algorithms of the list, each
    // with its own V and M where it moves squares (as
    // rechtecke-experiment --algorithm A:variation=VA:mutate=MA,B:... runs them).
    const auto item = [](const TExperiment& e) {
      const TAlgorithmChoice& choice = e.Algorithms.front();
      return choice.Text() + (choice.Kind().Moves
                                  ? ":variation=" + std::to_string(e.Variations.front()) +
                                        ":mutate=" + std::to_string(e.Mutates.front())
                                  : "");
    };
    SetAlgorithms(pair, item(a.Experiment()) + "," + item(b.Experiment()));
    pair.ReferenceAlgorithm = 0;
  } else {
    if (settingB.Variation != pair.Variations.front())
      pair.Variations.push_back(settingB.Variation);
    if (settingB.Mutate != pair.Mutates.front()) pair.Mutates.push_back(settingB.Mutate);
  }
  // Mutate runs innermost: B is the grid's last setting, A its first.
  const std::size_t other = pair.SettingCount() - 1;
  if (other == 0) return val::null();
  std::vector<TRunResult> runs = a.Runs();
  for (TRunResult r : b.Runs()) {
    r.Run += static_cast<std::int64_t>(other) * pair.Repeat;
    runs.push_back(std::move(r));
  }
  const std::vector<TComparison> rows = CompareRuns(pair, runs);
  const auto row = std::find_if(rows.begin(), rows.end(), [other](const TComparison& c) {
    return c.Setting == other && c.Other == 0;
  });
  if (row == rows.end()) return val::null();
  val v = val::object();
  // Both settings' figures as the pair's summary.csv holds them: a
  // setting's bootstrap is seeded by its place in the pair.
  const std::vector<TSettingSummary> summaries = SettingSummaries(pair, runs);
  v.set("summaryA", SummaryValue(summaries.front()));
  v.set("summaryB", SummaryValue(summaries[other]));
  v.set("p", row->P);
  v.set("a12", row->A12);
  v.set("a12Low", row->A12Bounds.Low);
  v.set("a12High", row->A12Bounds.High);
  v.set("ratio", row->Ratio ? val(row->Ratio->Ratio) : val::null());
  v.set("ratioLow", row->Ratio ? val(row->Ratio->Interval.Low) : val::null());
  v.set("ratioHigh", row->Ratio ? val(row->Ratio->Interval.High) : val::null());
  v.set("verdict", std::string(row->Indistinguishable ? "compareApart"
                               : row->A12 < 0.5       ? "compareBFewer"
                                                      : "compareAFewer"));
  return v;
}

// A user's input on a bar; whether its position changed.
bool Scroll(std::int32_t bar, TBarAction action, std::int32_t value) {
  return page->Form().Move(static_cast<std::size_t>(bar),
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
  const std::int64_t due = page->Pace().Due(now);
  std::int32_t made = 0;
  while (made < due && !page->Form().Idle()) {
    ++made;
    if (made % kClockEvery == 0 && emscripten_get_now() >= end) break;
  }
  page->Pace().Made(made);
  return made;
}

// What the page shows besides the picture: the bars with their labels, the
// total, the status, the search's place and its link.
val State() {
  const TFormRules& rules = page->Rules();
  val bars = val::array();
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(kParameters.size()); ++i) {
    const TScrollPosition& b = page->Bar(i);
    val bar = val::object();
    bar.set("position", b.Position());
    bar.set("min", b.Min());
    bar.set("max", b.Max());
    bar.set("thumb", b.ThumbPlace());
    bar.set("lastThumb", b.LastThumbPlace());
    bar.set("label", page->Text(static_cast<TFormLabel>(i)));
    bars.call<void>("push", bar);
  }
  val v = val::object();
  v.set("bars", bars);
  v.set("area", page->Text(TFormLabel::kLabelArea));
  // A search that waits for the time control says so; the window, which
  // cannot pause, says only its own three.
  const bool waiting = rules.Running() && page->Form().Paused();
  v.set("status",
        waiting ? std::string("statusPaused") : StatusKey(page->Text(TFormLabel::kLabelReady)));
  v.set("red", page->StatusRed());
  v.set("running", rules.Running());
  v.set("overBudget", rules.OverBudget());
  v.set("budget", rules.Budget());
  v.set("generations", rules.Generations());
  v.set("startState", static_cast<double>(rules.StartState()));
  v.set("shown", page->Form().Shown());
  v.set("randomState", static_cast<double>(rules.Search().Random().State()));
  v.set("link", Link());
  v.set("speed", page->Form().Speed());
  v.set("paused", page->Form().Paused());
  v.set("lesson", page->Form().Lesson());
  // What the bars' problem allows, from its geometry alone.
  const TParameters setting = page->Form().Form().Setting();
  const TProblemBounds bounds =
      ProblemBounds(setting.Numbers, setting.Size, kPictureWidth, kPictureHeight);
  // Which of the words says it, and whether the target is out of reach.
  val problem = val::object();
  problem.set("key", std::string(bounds.OverlapFree         ? "problemFree"
                                 : bounds.TotalAtLeast <= 0 ? "problemOverlaps"
                                                            : "problemAtLeast"));
  problem.set("totalAtLeast", static_cast<double>(bounds.TotalAtLeast));
  problem.set("unreachable", bounds.TotalAtLeast > kReached);
  v.set("problem", problem);
  // The method chosen ("ea": the window's search), the one shown ("" for
  // none) and the layouts scored so far.
  const TMethodRun* shown = page->Form().ShownMethod();
  v.set("method", page->Form().Method().empty() ? std::string("ea") : page->Form().Method());
  v.set("shownMethod", shown != nullptr       ? shown->Name()
                       : page->Form().Shown() ? std::string("ea")
                                              : std::string());
  v.set("evaluations", static_cast<double>(shown != nullptr ? shown->Algorithm().Evaluations()
                                                            : std::int64_t{rules.Generations()} *
                                                                  kPopulationSize));
  return v;
}

const char* MoveName(TSquareMove move) {
  switch (move) {
    case TSquareMove::kShifted:
      return "shifted";
    case TSquareMove::kReplaced:
      return "replaced";
    case TSquareMove::kKept:
      break;
  }
  return "kept";
}

// The whole population of the latest generation as the engine scored it:
// {generation, best, parent (-1: just seeded), layouts: [{total, squares
// (left, top, right, bottom, ...), moves (their names' indices in
// moveNames)}], moveNames, overlaps (the best layout's common rectangles,
// left, top, right, bottom, ...)}; null when it has not changed since
// `version`.
// The squares of a layout as the population's views take them: left, top,
// right, bottom, ...
std::vector<std::int32_t> SquareBounds(const TRechtList& layout) {
  std::vector<std::int32_t> squares;
  squares.reserve(static_cast<std::size_t>(layout.Count()) * 4);
  for (std::int32_t k = 0; k < layout.Count(); ++k) {
    const TRect r = layout[k].Bounds();
    squares.insert(squares.end(), {r.Left, r.Top, r.Right, r.Bottom});
  }
  return squares;
}

// What a method holds, in the population's form: the layout it works on
// (random search: its latest) and its best so far, with every square kept,
// {method, generation (its step), best: 1, parent: -1}; null when it has not
// changed since `version`. Versions of a method's steps are negative.
val MethodPopulation(const TMethodRun& method, double version) {
  const double mine = -static_cast<double>(page->MethodVersion()) - 1;
  if (mine == version) return val::null();
  const TAlgorithm& run = method.Algorithm();
  val layouts = val::array();
  std::vector<TRect> overlaps;
  for (const auto& [layout, total] : {std::pair(run.CurrentLayout(), run.CurrentTotal()),
                                      std::pair(&run.BestLayout(), run.BestTotal())}) {
    if (layout == nullptr || run.Evaluations() == 0) continue;
    val l = val::object();
    l.set("total", total);
    l.set("squares", Copied(SquareBounds(*layout)));
    l.set("moves", Copied(std::vector<std::int32_t>(static_cast<std::size_t>(layout->Count()), 0)));
    layouts.call<void>("push", l);
  }
  const TRechtList& best = run.BestLayout();
  for (std::int32_t a = 0; a < best.Count(); ++a) {
    for (std::int32_t b = a + 1; b < best.Count(); ++b) {
      TRect common;
      if (IntersectRect(common, best[a].Bounds(), best[b].Bounds())) overlaps.push_back(common);
    }
  }
  std::vector<std::int32_t> bounds;
  for (const TRect& r : overlaps) bounds.insert(bounds.end(), {r.Left, r.Top, r.Right, r.Bottom});
  val names = val::array();
  names.set(0, std::string("kept"));
  val v = val::object();
  v.set("version", mine);
  v.set("method", method.Name());
  v.set("generation", page->Rules().Generations());
  v.set("best", 1);
  v.set("parent", -1);
  v.set("layouts", layouts);
  v.set("moveNames", names);
  v.set("overlaps", Copied(bounds));
  return v;
}

val Population(double version) {
  if (const TMethodRun* method = page->Form().ShownMethod()) {
    return MethodPopulation(*method, version);
  }
  const TPopulationModel& model = page->Population();
  if (static_cast<double>(model.Version()) == version) return val::null();
  val layouts = val::array();
  for (const TPopulationModel::TLayout& layout : model.Layouts()) {
    std::vector<std::int32_t> squares;
    squares.reserve(layout.Squares.size() * 4);
    for (const TRect& r : layout.Squares)
      squares.insert(squares.end(), {r.Left, r.Top, r.Right, r.Bottom});
    std::vector<std::int32_t> moves;
    moves.reserve(layout.Moves.size());
    for (const TSquareMove move : layout.Moves) moves.push_back(static_cast<std::int32_t>(move));
    val l = val::object();
    l.set("total", layout.Total);
    l.set("squares", Copied(squares));
    l.set("moves", Copied(moves));
    layouts.call<void>("push", l);
  }
  val names = val::array();
  for (const TSquareMove move :
       {TSquareMove::kKept, TSquareMove::kShifted, TSquareMove::kReplaced}) {
    names.set(static_cast<std::uint32_t>(move), std::string(MoveName(move)));
  }
  val v = val::object();
  v.set("version", static_cast<double>(model.Version()));
  v.set("generation", model.Generation());
  v.set("best", model.Best());
  v.set("parent", model.Parent());
  v.set("layouts", layouts);
  v.set("moveNames", names);
  std::vector<std::int32_t> overlaps;
  for (const TRect& r : model.BestOverlaps())
    overlaps.insert(overlaps.end(), {r.Left, r.Top, r.Right, r.Bottom});
  v.set("overlaps", Copied(overlaps));
  return v;
}

// The picture's RGBA bytes, a copy of its own; null when the picture has
// not changed since the last call.
val Pixels() {
  const std::uint8_t* rgba = page->Rgba();
  if (rgba == nullptr) return val::null();
  return val::global("Uint8ClampedArray")
      .new_(emscripten::typed_memory_view(
          static_cast<std::size_t>(kPictureWidth * kPictureHeight) * 4, rgba));
}

// A line of a history's points, and at most `count` points of a history:
// {generations, totals}.
val Points(const std::vector<THistoryPoint>& line) {
  std::vector<std::int32_t> generations, totals;
  for (const THistoryPoint& p : line) {
    generations.push_back(p.Generation);
    totals.push_back(p.BestTotal);
  }
  val v = val::object();
  v.set("generations", Copied(generations));
  v.set("totals", Copied(totals));
  return v;
}

val Sampled(const THistory& history, std::int32_t count) {
  return Points(history.Points().empty() ? std::vector<THistoryPoint>{}
                                         : history.Sample(static_cast<std::size_t>(count)));
}

// At most `count` points each of the mean and the worst total by
// generation, the best as a staircase of at most `count` falls, and those
// falls: {best, mean, worst, falls}, each {generations, totals}.
val Curve(std::int32_t count) {
  val v = val::object();
  // The best as a staircase, each generation where it fell marked.
  const std::int32_t latest =
      page->Curve().Points().empty() ? 0 : page->Curve().Points().back().Generation;
  const TStaircase best =
      Staircase(page->Improvements(), latest, static_cast<std::size_t>(std::max(2, count)));
  v.set("best", Points(best.Line));
  v.set("falls", Points(best.Falls));
  // A method holds one layout: its total beside the best, and no worst.
  const bool method = page->Form().ShownMethod() != nullptr;
  v.set("method", method);
  v.set("mean", Sampled(method ? page->Current() : page->Population().Means(), count));
  v.set("worst", Sampled(method ? THistory{} : page->Population().Worsts(), count));
  return v;
}

// A wheel's turn on a bar as the browser gives it: in pixels (100 a notch),
// lines (3 a notch) or pages (1 a notch), positive towards the user, where
// Qt counts away from the user. Returns whether the position changed.
bool Wheel(std::int32_t bar, double delta, std::int32_t mode) {
  const double pixels = mode == 0 ? delta : delta * 100 / (mode == 1 ? 3 : 1);
  const std::int32_t notches = page->WheelNotches(bar).Add(-static_cast<std::int32_t>(pixels));
  return notches != 0 && page->Form().Move(static_cast<std::size_t>(bar),
                                           [&](TScrollPosition& b) { return b.Wheel(notches); });
}

bool Running() {
  return page->Rules().Running();
}
void Create() {
  page->Form().Create();
  page->Pace().Set(page->Form().Speed(), page->Form().Paused(), emscripten_get_now());
  page->Pace().Made(1);
}
void Remove() {
  page->Form().Delete();
}
// "Gleicher Lauf noch einmal": the search shown, made again from its start.
void Again() {
  if (!page->Form().Again()) return;
  page->Pace().Set(page->Form().Speed(), page->Form().Paused(), emscripten_get_now());
  page->Pace().Made(1);
}
// A new search from the seed typed: the bars' setting from that random
// state.
void CreateFrom(double seed) {
  page->Form().CreateFrom(static_cast<std::uint32_t>(seed));
  page->Pace().Set(page->Form().Speed(), page->Form().Paused(), emscripten_get_now());
  page->Pace().Made(1);
}
// The method chosen beside the picture ("ea" for the window's search): the
// next create's, and the search shown is made again by it from its start,
// on the same problem. Returns false, and changes nothing, for a name the
// page does not run.
bool ChooseMethod(const std::string& name) {
  try {
    page->Form().SetMethod(name == "ea" ? std::string() : name);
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
    page->Form().SetLesson(0);
    return true;
  }
  TLink link;
  link.Lesson = step;
  link.Language = page->Form().Link().Language;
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
std::string HistoryCsvText() {
  return page->HistoryText();
}

}  // namespace

EMSCRIPTEN_BINDINGS(rechtecke) {
  using namespace emscripten;
  enum_<TBarAction> actions("BarAction");
  for (const auto& [name, action] : kBarActions) actions.value(name, action);
  function("open", &Open);
  function("link", &Link);
  function("texts", &Texts);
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
