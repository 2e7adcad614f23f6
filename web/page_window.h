// The page's window (TPage) and what the page's parts share: the values
// that cross to the scripts. Below the live search's functions and the
// bindings (page.cpp), the views, the repetitions and the texts alike.
#pragma once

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
#include "records.h"
#include "toolkit/integers.h"
#include "toolkit/quoting.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke::web {

using emscripten::val;

inline constexpr std::int32_t kReached = DoneThreshold;  // the repetitions' target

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

// The page's window as the page's functions reach it: the one that the last
// Open made.
TPage& Page();
// A page at its start in place of the last one, returned.
TPage& NewPage();

// A typed array of its own, not a view into the module's memory.
template <typename T>
val Copied(const std::vector<T>& values) {
  const char* type = std::is_same_v<T, double> ? "Float64Array" : "Int32Array";
  return val::global(type).new_(emscripten::typed_memory_view(values.size(), values.data()));
}

inline val Optional(const std::optional<double>& value) {
  return value ? val(*value) : val::null();
}

// Why a field's text is refused, for the page to say in its language:
// {field: the word that names the field, min, max, text: the text as typed,
// shown as every value from outside is (escaped, cut short after 24
// characters), leadingZero}.
val FieldError(const char* field, const std::string& text, std::int64_t lo, std::int64_t hi);

// A field's integer in [lo, hi], or nothing, and the first refused field's
// FieldError in v["error"].
template <typename T>
std::optional<T> Field(val& v, const char* field, const std::string& text, std::int64_t lo,
                       std::int64_t hi) {
  const std::optional<T> value = ParseInteger<T>(text, static_cast<T>(lo), static_cast<T>(hi));
  if (!value && v["error"].isUndefined()) v.set("error", FieldError(field, text, lo, hi));
  return value;
}

}  // namespace rechtecke::web
