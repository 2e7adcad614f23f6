#include "texts.h"

namespace rechtecke::web {

namespace {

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

// The bars' link keys, letters and ranges.
val BarFacts() {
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
  return bars;
}

// Tab's order as tabindex values: the place in kTabOrder, from 1.
val TabIndex() {
  val tab = val::object();
  for (std::size_t i = 0; i < kTabOrder.size(); ++i) {
    tab.set(std::string(TabName(kTabOrder[i])), static_cast<std::int32_t>(i + 1));
  }
  return tab;
}

// The methods' parameters, as the comparison's fields take them: {name:
// [{key, min, max, start}]}, the start as its text.
val MethodParameters() {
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
  return parameters;
}

// The lesson's steps: {link, the query that sets the step up, compare,
// the comparison it runs ({variation, mutate, repeat, seed} of B and the
// runs) or null}. (Their words are the words' table's lessonN keys.)
val LessonSteps() {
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
  return lessons;
}

// The bars that the comparison sets for B: the search's own, V and M.
val SearchBars() {
  val searchBars = val::array();
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    const TParameter* p = kParameters[i].Parameter;
    if (p == &kVariation || p == &kMutate)
      searchBars.call<void>("push", static_cast<std::int32_t>(i));
  }
  return searchBars;
}

}  // namespace

val Facts() {
  val v = val::object();
  v.set("target", kReached);
  v.set("budget", kLinkLastGeneration);
  v.set("version", std::string(RECHTECKE_VERSION));
  v.set("width", kPictureWidth);
  v.set("height", kPictureHeight);
  v.set("bars", BarFacts());
  v.set("tabIndex", TabIndex());
  val speeds = val::array();
  for (const std::int32_t speed : kLinkSpeeds) speeds.call<void>("push", speed);
  v.set("speeds", speeds);
  // A screen reader hears the search's progress at most this often while
  // it runs (milliseconds), and at once after a step, a pause and the end.
  v.set("announceEvery", 5000);
  // A press held on an arrow or in the trough repeats as the window's does.
  v.set("repeatDelay", kRepeatDelayMs);
  v.set("repeatEvery", kRepeatEveryMs);
  // The methods that the page runs live and compares, the window's search
  // first.
  val methods = val::array();
  methods.call<void>("push", std::string("ea"));
  for (const std::string_view method : kLinkMethods)
    methods.call<void>("push", std::string(method));
  v.set("methods", methods);
  v.set("methodParameters", MethodParameters());
  v.set("lessons", LessonSteps());
  // The whole population's size, which the population's view lists.
  v.set("populationSize", kPopulationSize);
  v.set("searchBars", SearchBars());
  // The tools' commands that the repetitions and the comparison match.
  val commands = val::object();
  commands.set("repeat", std::string("rechtecke-experiment --repeat K --seed X"));
  commands.set(
      "compare",
      std::string("rechtecke-experiment --variation VA,VB --mutate MA,MB --repeat K --seed X"));
  v.set("commands", commands);
  v.set("repeatMin", kPageRepeatMin);
  v.set("repeatMax", kPageRepeatMax);
  return v;
}

val BarKey(const std::string& name) {
  const std::optional<TBarKey> key = BarKeyNamed(name);
  if (!key) return val::null();
  const TBarAction action = ActionForKey(*key);
  for (const auto& [actionName, each] : kBarActions) {
    if (each == action) return val(std::string(actionName));
  }
  return val::null();
}

val Words(const std::string& language) {
  const TLanguage l = language == "de" ? TLanguage::kGerman : TLanguage::kEnglish;
  val v = val::object();
  for (const TWord& word : PageWords()) {
    v.set(std::string(word.Key), std::string(l == TLanguage::kGerman ? word.German : word.English));
  }
  return v;
}

std::string Language(const std::string& address, const std::string& browserLanguage) {
  std::string lang;
  try {
    lang = ParseLink(address).Language;
  } catch (const std::invalid_argument&) {
    // A refused link names no language; the notice says why.
  }
  return std::string(LanguageCode(PageLanguage(lang, browserLanguage)));
}

val TimeKey(const std::string& name) {
  const std::optional<TTimeKey> key = TimeKeyNamed(name);
  return key ? val(*key) : val::null();
}

}  // namespace rechtecke::web
