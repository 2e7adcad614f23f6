// The page's side of the search: the window's rules (TFormRules) on a
// surface of plain values, the experiment library for repetitions, and a
// small C interface that the page's script calls. The script only draws,
// forwards input and schedules; every rule is here or below.

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/parameters.h"
#include "experiment/curves.h"
#include "experiment/experiment.h"
#include "experiment/iohprofiler.h"
#include "experiment/results.h"
#include "experiment/run.h"
#include "form/form_rules.h"
#include "form/history.h"
#include "form/scroll_position.h"
#include "toolkit/raster/tbitmap.h"
#include "toolkit/raster/tcanvas.h"

using namespace rechtecke;

namespace {

constexpr std::int32_t kReached = DoneThreshold;  // the repetitions' target

// The window as plain values: four scroll positions, six labels, the status
// colour and the picture control's own picture.
class TPage final : public TFormSurface, private TSearchObserver {
 public:
  TPage() {
    for (std::size_t i = 0; i < kParameters.size(); ++i) {
      const TParameter& p = *kParameters[i].Parameter;
      bars_[i].SetSmallChange(kBarSmallChange);
      bars_[i].SetLargeChange(kBarLargeChange);
      bars_[i].SetPageSize(kBarPageSize);
      bars_[i].SetParams(p.Start, p.Min, p.Max);
    }
    captions_[Index(TFormLabel::kLabelReady)] = kStatusReady;
    rules_.SetBudget(kDefaultMaxGenerations);
    rules_.Search().SetObserver(this);
    rules_.FormCreate();
  }
  TPage(const TPage&) = delete;
  TPage& operator=(const TPage&) = delete;
  ~TPage() override { rules_.Search().SetObserver(nullptr); }

  TFormRules& Rules() { return rules_; }
  TScrollPosition& Bar(std::int32_t i) { return bars_[static_cast<std::size_t>(i)]; }
  const std::string& Text(TFormLabel label) const { return captions_[Index(label)]; }
  bool StatusRed() const { return statusColor_ == clRed; }
  const THistory& Curve() const { return curve_; }

  // The picture as the canvas takes it: RGBA bytes, made anew only when the
  // picture changed since the last call.
  const std::uint8_t* Rgba() {
    if (picture_.Stamp() == shown_) return rgba_.data();
    shown_ = picture_.Stamp();
    const TPixel* pixel = static_cast<const TBitmap&>(picture_).Bits();
    for (std::size_t i = 0; i < rgba_.size(); i += 4, ++pixel) {
      rgba_[i] = static_cast<std::uint8_t>(*pixel >> 16);
      rgba_[i + 1] = static_cast<std::uint8_t>(*pixel >> 8);
      rgba_[i + 2] = static_cast<std::uint8_t>(*pixel);
      rgba_[i + 3] = 0xFF;
    }
    return rgba_.data();
  }

  // The current search's improvements in the experiment's history.csv form.
  std::string HistoryText() const {
    TRunResult run;
    run.Run = 1;
    run.History = improvements_;
    // The curve always holds the latest generation.
    if (!curve_.Points().empty()) {
      Close(run.History, curve_.Points().back().Generation, curve_.Points().back().BestTotal);
    }
    return HistoryCsv({run});
  }

  // TFormSurface
  std::int32_t Position(const TParameter& parameter) const override {
    for (std::size_t i = 0; i < kParameters.size(); ++i) {
      if (kParameters[i].Parameter == &parameter) return bars_[i].Position();
    }
    return 0;
  }
  std::string Caption(TFormLabel label) const override { return Text(label); }
  void SetCaption(TFormLabel label, const std::string& text) override {
    captions_[Index(label)] = text;
  }
  void SetStatusColor(TColor color) override { statusColor_ = color; }
  TCanvas& PictureCanvas() override { return picture_.Canvas(); }
  std::int32_t PictureWidth() const override { return picture_.Width(); }
  std::int32_t PictureHeight() const override { return picture_.Height(); }

 private:
  static std::size_t Index(TFormLabel label) { return static_cast<std::size_t>(label); }

  // TSearchObserver
  void SearchStarted() override {
    curve_.Clear();
    improvements_.clear();
  }
  void GenerationDone(const TGenerationRecord& record) override {
    // The rules count the generation before it is made.
    const std::int32_t generation = rules_.Generations();
    curve_.Add(generation, record.BestTotal);
    Improve(improvements_, generation, record.BestTotal);
  }

  std::array<TScrollPosition, kParameters.size()> bars_;
  std::array<std::string, 6> captions_;
  TColor statusColor_ = clWhite;
  TBitmap picture_{kPictureWidth, kPictureHeight};
  std::vector<std::uint8_t> rgba_ =
      std::vector<std::uint8_t>(static_cast<std::size_t>(kPictureWidth * kPictureHeight) * 4);
  TBitmapStamp shown_{};
  THistory curve_;
  std::vector<THistoryPoint> improvements_;
  TFormRules rules_{*this};
};

// K runs of one setting, as rechtecke-experiment makes them with --repeat K
// and --seed, made a slice at a time.
class TRepetitions {
 public:
  TRepetitions(const TSetting& setting, std::int32_t repeat, std::uint32_t seed)
      : experiment_(Experiment(setting, repeat, seed)), runs_(experiment_) {}

  // Generation steps until `milliseconds` have passed; true when all runs
  // are made.
  bool Advance(double milliseconds) {
    const double end = emscripten_get_now() + milliseconds;
    constexpr std::int32_t kSlice = 64;
    while (!runs_.Done() && emscripten_get_now() < end) runs_.Advance(kSlice);
    return runs_.Done();
  }
  std::int32_t Made() const { return static_cast<std::int32_t>(runs_.Runs().size()); }

  // summary.csv of the runs made, and the runtime distribution to the target.
  std::string Summary() const { return SummaryCsv(experiment_, runs_.Runs()); }
  std::vector<TEcdf::TStep> Ecdf() const {
    const std::vector<TEcdf> curves = RuntimeDistributions(experiment_, runs_.Runs(), {kReached});
    return curves.empty() ? std::vector<TEcdf::TStep>{} : curves.front().Steps;
  }
  // The finished runs in IOHprofiler's format, as the experiment tool
  // exports them; nothing before every run is made.
  std::string IohProfiler() const {
    return runs_.Done() ? IohProfilerZip(experiment_, runs_.Runs(), RECHTECKE_VERSION)
                        : std::string();
  }

 private:
  static TExperiment Experiment(const TSetting& setting, std::int32_t repeat, std::uint32_t seed) {
    TExperiment e;
    e.Numbers = {setting.Numbers};
    e.Sizes = {setting.Size};
    e.Variations = {setting.Variation};
    e.Mutates = {setting.Mutate};
    e.Repeat = repeat;
    e.Seed = seed;
    return e;
  }

  const TExperiment experiment_;
  TSlicedRuns runs_;
};

std::unique_ptr<TPage> page;
std::unique_ptr<TRepetitions> repetitions;
std::string text;                   // the last string handed to the script
std::vector<std::int32_t> numbers;  // the last array handed to the script
std::vector<double> shares;
std::string archive;  // the last zip handed to the script

const TParameter& ParameterAt(std::int32_t i) {
  return *kParameters[static_cast<std::size_t>(i)].Parameter;
}

const char* Hand(std::string value) {
  text = std::move(value);
  return text.c_str();
}

}  // namespace

extern "C" {

// Starts the page as the window starts. A seed below 0 leaves the random
// source at its start, state 0; any other starts it there.
EMSCRIPTEN_KEEPALIVE void rk_init(double seed) {
  page = std::make_unique<TPage>();
  if (seed >= 0) page->Rules().Search().Random() = TRandom(static_cast<std::uint32_t>(seed));
}

// The window's fixed texts, by number: buttons, captions, names.
EMSCRIPTEN_KEEPALIVE const char* rk_text(std::int32_t which) {
  switch (which) {
    case 0:
      return kCreateCaption;
    case 1:
      return kDeleteCaption;
    case 2:
      return kAreaCaption;
    case 3:
      return kPictureName;
    case 4:
      return kPictureDescription;
    case 5:
      return kAreaName;
    case 6:
      return kStatusName;
    default:
      break;
  }
  if (which >= 10 && which < 14) return ParameterCaption(ParameterAt(which - 10));
  if (which >= 20 && which < 24) return Hand(ParameterName(ParameterAt(which - 20)));
  return "";
}

// The scroll bars, numbered as the parameters: N, S, V, M.
EMSCRIPTEN_KEEPALIVE std::int32_t rk_bar(std::int32_t bar, std::int32_t what) {
  const TScrollPosition& b = page->Bar(bar);
  switch (what) {
    case 0:
      return b.Position();
    case 1:
      return b.Min();
    case 2:
      return b.Max();
    case 3:
      return b.ThumbPlace();
    default:
      return b.LastThumbPlace();
  }
}

// A user's action on a bar: 0..5 as TScrollPosition::TAction, 6 a drag of
// the thumb to `value`, 7 a position set to `value` (assistive technology, a
// link). Returns whether the position changed; only then does the value label
// follow.
EMSCRIPTEN_KEEPALIVE int rk_scroll(std::int32_t bar, std::int32_t action, std::int32_t value) {
  TScrollPosition& b = page->Bar(bar);
  bool changed = false;
  if (action >= 0 && action <= 5) {
    changed = b.Apply(static_cast<TScrollPosition::TAction>(action));
  } else if (action == 6) {
    changed = b.DragTo(value);
  } else {
    changed = b.MoveTo(value);
  }
  if (changed) page->Rules().ParameterChange(ParameterAt(bar));
  return changed ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void rk_create() {
  page->Rules().CreateClick();
}
EMSCRIPTEN_KEEPALIVE void rk_delete() {
  page->Rules().DeleteClick();
}

// Idle time for one animation frame: generations until the search rests or
// `milliseconds` have passed. Returns the generations made.
EMSCRIPTEN_KEEPALIVE std::int32_t rk_frame(double milliseconds) {
  const double end = emscripten_get_now() + milliseconds;
  std::int32_t made = 0;
  // Idle calls until one makes nothing (the search rests) or time is up.
  while (!page->Rules().Idle()) {
    ++made;
    if (emscripten_get_now() >= end) break;
  }
  return made;
}

EMSCRIPTEN_KEEPALIVE int rk_running() {
  return page->Rules().Running() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int rk_over_budget() {
  return page->Rules().OverBudget() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE std::int32_t rk_budget() {
  return page->Rules().Budget();
}
EMSCRIPTEN_KEEPALIVE std::int32_t rk_generations() {
  return page->Rules().Generations();
}
EMSCRIPTEN_KEEPALIVE double rk_start_state() {
  return page->Rules().StartState();
}
EMSCRIPTEN_KEEPALIVE double rk_random_state() {
  return page->Rules().Search().Random().State();
}

// A label's text (0..5 as TFormLabel) and whether the status is red.
EMSCRIPTEN_KEEPALIVE const char* rk_caption(std::int32_t label) {
  return page->Text(static_cast<TFormLabel>(label)).c_str();
}
EMSCRIPTEN_KEEPALIVE int rk_status_red() {
  return page->StatusRed() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE std::int32_t rk_width() {
  return kPictureWidth;
}
EMSCRIPTEN_KEEPALIVE std::int32_t rk_height() {
  return kPictureHeight;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* rk_pixels() {
  return page->Rgba();
}

// At most `count` points of the best total by generation, as pairs.
EMSCRIPTEN_KEEPALIVE const std::int32_t* rk_curve(std::int32_t count) {
  numbers.clear();
  if (!page->Curve().Points().empty()) {
    for (const THistory::TPoint& p : page->Curve().Sample(static_cast<std::size_t>(count))) {
      numbers.push_back(p.Generation);
      numbers.push_back(p.BestTotal);
    }
  }
  return numbers.data();
}
EMSCRIPTEN_KEEPALIVE std::int32_t rk_count() {
  return static_cast<std::int32_t>(numbers.size());
}

EMSCRIPTEN_KEEPALIVE const char* rk_history_csv() {
  return Hand(page->HistoryText());
}

// Repetitions of the bars' current setting.
EMSCRIPTEN_KEEPALIVE void rk_repeat_start(std::int32_t repeat, double seed) {
  const TSetting setting{.Numbers = page->Position(kNumbers),
                         .Size = page->Position(kSize),
                         .Variation = page->Position(kVariation),
                         .Mutate = page->Position(kMutate)};
  repetitions = std::make_unique<TRepetitions>(setting, repeat, static_cast<std::uint32_t>(seed));
}
EMSCRIPTEN_KEEPALIVE void rk_repeat_stop() {
  repetitions.reset();
}
EMSCRIPTEN_KEEPALIVE int rk_repeat_advance(double milliseconds) {
  return repetitions && repetitions->Advance(milliseconds) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE std::int32_t rk_repeat_made() {
  return repetitions ? repetitions->Made() : 0;
}
EMSCRIPTEN_KEEPALIVE const char* rk_repeat_summary() {
  return Hand(repetitions ? repetitions->Summary() : std::string());
}
// The runtime distribution to 100 as (generation, share) pairs.
EMSCRIPTEN_KEEPALIVE const double* rk_repeat_ecdf() {
  shares.clear();
  if (repetitions) {
    for (const TEcdf::TStep& step : repetitions->Ecdf()) {
      shares.push_back(step.Generation);
      shares.push_back(step.Share);
    }
  }
  return shares.data();
}
EMSCRIPTEN_KEEPALIVE std::int32_t rk_repeat_ecdf_count() {
  return static_cast<std::int32_t>(shares.size());
}
// The finished repetitions as IOHprofiler's zip: its bytes, then its size.
EMSCRIPTEN_KEEPALIVE const char* rk_repeat_iohprofiler() {
  archive = repetitions ? repetitions->IohProfiler() : std::string();
  return archive.data();
}
EMSCRIPTEN_KEEPALIVE std::int32_t rk_repeat_iohprofiler_size() {
  return static_cast<std::int32_t>(archive.size());
}

}  // extern "C"
