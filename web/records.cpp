/*
 * Registers the plain structs that cross between the module and the page's scripts, so that embind
 * copies each into a JavaScript object with the names given here. Both blocks run as the module
 * starts, before a script calls in. A struct member not listed here never reaches the scripts, and
 * a changed string leaves them reading undefined without a compile error.
 */
#include "records.h"

#include <emscripten/bind.h>

// The search shown: its bars, its problem, its state and its curve.
EMSCRIPTEN_BINDINGS(search_records) {
  using namespace rechtecke::web;
  using emscripten::index;
  using emscripten::value_array;
  using emscripten::value_object;
  // State fills this struct by position, so the order of its members matters there; here each is
  // bound by name and the order is free.
  value_object<TBarState>("BarState")
      .field("position", &TBarState::Position)
      .field("min", &TBarState::Min)
      .field("max", &TBarState::Max)
      .field("thumb", &TBarState::Thumb)
      .field("lastThumb", &TBarState::LastThumb)
      .field("label", &TBarState::Label);
  // The elements are listed one by one below; another size stops the build here instead of
  // dropping a fifth bar from the scripts' array.
  static_assert(std::tuple_size_v<decltype(TPageState::Bars)> == 4);
  value_array<decltype(TPageState::Bars)>("Bars")
      .element(index<0>())
      .element(index<1>())
      .element(index<2>())
      .element(index<3>());
  value_object<TThumbPlace>("ThumbPlace")
      .field("width", &TThumbPlace::Width)
      .field("left", &TThumbPlace::Left);
  // Unreachable is set only for a TotalAtLeast above kReached: a bound equal to kReached still
  // counts as within reach.
  value_object<TProblemState>("ProblemState")
      .field("key", &TProblemState::Key)
      .field("totalAtLeast", &TProblemState::TotalAtLeast)
      .field("unreachable", &TProblemState::Unreachable)
      .field("numbers", &TProblemState::Numbers)
      .field("size", &TProblemState::Size);
  // State casts StartState, RandomState and Evaluations to double, which holds integers exactly up
  // to 2^53. Method is never empty, "ea" standing for the window's search, while ShownMethod is
  // empty when nothing is shown.
  value_object<TPageState>("PageState")
      .field("bars", &TPageState::Bars)
      .field("area", &TPageState::Area)
      .field("status", &TPageState::Status)
      .field("red", &TPageState::Red)
      .field("running", &TPageState::Running)
      .field("overBudget", &TPageState::OverBudget)
      .field("budget", &TPageState::Budget)
      .field("generations", &TPageState::Generations)
      .field("startState", &TPageState::StartState)
      .field("shown", &TPageState::Shown)
      .field("randomState", &TPageState::RandomState)
      .field("link", &TPageState::Link)
      .field("speed", &TPageState::Speed)
      .field("paused", &TPageState::Paused)
      .field("lesson", &TPageState::Lesson)
      .field("problem", &TPageState::Problem)
      .field("method", &TPageState::Method)
      .field("shownMethod", &TPageState::ShownMethod)
      .field("evaluations", &TPageState::Evaluations);
  value_object<TPoints>("Points")
      .field("generations", &TPoints::Generations)
      .field("totals", &TPoints::Totals);
  value_object<TCurveFrame>("CurveFrame")
      .field("best", &TCurveFrame::Best)
      .field("falls", &TCurveFrame::Falls)
      .field("mean", &TCurveFrame::Mean)
      .field("worst", &TCurveFrame::Worst)
      .field("method", &TCurveFrame::Method)
      .field("xMax", &TCurveFrame::XMax)
      .field("yMax", &TCurveFrame::YMax);
}

// The repetitions and the comparison: runs, their figures, and a field's
// refusal.
EMSCRIPTEN_BINDINGS(result_records) {
  using namespace rechtecke::web;
  using emscripten::value_object;
  // An object that a script passes back as this type must carry every field listed, or embind
  // throws a TypeError.
  value_object<TRunRecord>("RunRecord")
      .field("run", &TRunRecord::Run)
      .field("generations", &TRunRecord::Generations)
      .field("bestTotal", &TRunRecord::BestTotal)
      .field("finished", &TRunRecord::Finished)
      .field("microseconds", &TRunRecord::Microseconds)
      .field("history", &TRunRecord::History);
  value_object<TSummaryRecord>("SummaryRecord")
      .field("runs", &TSummaryRecord::Runs)
      .field("finished", &TSummaryRecord::Finished)
      .field("successRate", &TSummaryRecord::SuccessRate)
      .field("successLow", &TSummaryRecord::SuccessLow)
      .field("successHigh", &TSummaryRecord::SuccessHigh)
      .field("ert", &TSummaryRecord::Ert)
      .field("ertLow", &TSummaryRecord::ErtLow)
      .field("ertHigh", &TSummaryRecord::ErtHigh)
      .field("medianAll", &TSummaryRecord::MedianAll)
      .field("medianAllLow", &TSummaryRecord::MedianAllLow)
      .field("medianAllHigh", &TSummaryRecord::MedianAllHigh)
      .field("infinityKey", &TSummaryRecord::InfinityKey);
  // Scripts get these as embind's enum objects, to be compared with Verdict.apart and the like; an
  // enumerator without a line here would arrive as undefined.
  emscripten::enum_<TVerdict>("Verdict")
      .value("apart", TVerdict::kApart)
      .value("aFewer", TVerdict::kAFewer)
      .value("bFewer", TVerdict::kBFewer);
  value_object<TComparisonRecord>("ComparisonRecord")
      .field("summaryA", &TComparisonRecord::SummaryA)
      .field("summaryB", &TComparisonRecord::SummaryB)
      .field("p", &TComparisonRecord::P)
      .field("a12", &TComparisonRecord::A12)
      .field("a12Low", &TComparisonRecord::A12Low)
      .field("a12High", &TComparisonRecord::A12High)
      .field("pBelow", &TComparisonRecord::PBelow)
      .field("pShown", &TComparisonRecord::PShown)
      .field("ratio", &TComparisonRecord::Ratio)
      .field("ratioLow", &TComparisonRecord::RatioLow)
      .field("ratioHigh", &TComparisonRecord::RatioHigh)
      .field("ratioInfinityKey", &TComparisonRecord::RatioInfinityKey)
      .field("verdict", &TComparisonRecord::Verdict);
  // FieldError builds this with the limits as doubles: a refused seed reports min 0 and max
  // 4294967295, both exact. Field stores only the first refusal in v["error"], so later ones do
  // not overwrite it.
  value_object<TFieldError>("FieldError")
      .field("field", &TFieldError::Field)
      .field("min", &TFieldError::Min)
      .field("max", &TFieldError::Max)
      .field("text", &TFieldError::Text)
      .field("leadingZero", &TFieldError::LeadingZero);
}
