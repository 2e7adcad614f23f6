/*
 * Turns button presses, bar moves and idle calls into steps of one search and writes the outcome
 * to the surface's labels and picture. CreateClick seeds either the built-in search or a chosen
 * method and makes the first generation; Idle then adds one per call until the total shown is low
 * enough or the budget is spent. The total label is state, not just display: Running and
 * OverBudget parse it back, so a step must write it before they are asked. FormCreate has to come
 * first, since it makes the population and the back buffer that StepMethod draws through.
 */
#include "form/form_rules.h"

#include <charconv>
#include <string_view>

#include "toolkit/raster/tcanvas.h"

namespace rechtecke {

namespace {

// A label's text as a number, 0 when it is none (as "___" is not).
std::int32_t CaptionValue(const std::string& text) {
  // from_chars stops at the first character that does not fit, so the end check turns "12a" into 0
  // rather than 12.
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Matches by address, so the caller must pass one of the global parameter objects; a copy would
// fall through to the mutation label.
TFormLabel ValueLabel(const TParameter& parameter) {
  if (&parameter == &kNumbers) return TFormLabel::kLabelNumbers;
  if (&parameter == &kSize) return TFormLabel::kLabelSize;
  if (&parameter == &kVariation) return TFormLabel::kLabelVariation;
  return TFormLabel::kLabelMutate;
}

}  // namespace

const char* ParameterCaption(const TParameter& parameter) {
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    // The index is shared: kParameterCaptions and kParameters must stay in the same order.
    if (kParameters[i].Parameter == &parameter) return kParameterCaptions[i];
  }
  return "";
}

std::string ParameterName(const TParameter& parameter) {
  return std::string(CaptionName(ParameterCaption(parameter)));
}

TFormRules::TFormRules(TFormSurface& surface) : surface_(surface) {}

void TFormRules::FormCreate() {
  search_.CreatePopulation();
  surface_.SetCaption(TFormLabel::kLabelNumbers, std::to_string(surface_.Position(kNumbers)));
  surface_.SetCaption(TFormLabel::kLabelArea, "0");
  surface_.SetCaption(TFormLabel::kLabelMutate, std::to_string(surface_.Position(kMutate)));
  surface_.SetCaption(TFormLabel::kLabelVariation, std::to_string(surface_.Position(kVariation)));
  surface_.SetCaption(TFormLabel::kLabelSize, std::to_string(surface_.Position(kSize)));
  search_.CreateBackBuffer(surface_.PictureWidth(), surface_.PictureHeight());
}

void TFormRules::ParameterChange(const TParameter& parameter) {
  surface_.SetCaption(ValueLabel(parameter), std::to_string(surface_.Position(parameter)));
}

bool TFormRules::Running() const {
  return !Finishes(CaptionValue(surface_.Caption(TFormLabel::kLabelArea))) && !OverBudget();
}

bool TFormRules::OverBudget() const {
  // A search that finishes in its very last allowed generation is not over budget. With a budget
  // of 1 and a total still too high, the create's own generation already stops it.
  return budget_ > 0 && generations_ >= budget_ &&
         !Finishes(CaptionValue(surface_.Caption(TFormLabel::kLabelArea)));
}

bool TFormRules::Idle() {
  if (!Running()) return true;
  Evolve();
  return false;
}

void TFormRules::CreateClick() {
  SetStatus(TSearchStatus::kRunning);
  // Everything cleared as by ClearAll, then seeded with the bars' N and S.
  surface_.SetCaption(TFormLabel::kLabelArea, "0");
  generations_ = 0;
  // Taken before the seeding draws from the source; read later, it would no longer replay the
  // search.
  startState_ = search_.Random().State();
  // Fixed here, so a SetMethod call during a search waits for the next create.
  active_ = method_;
  if (active_ != nullptr) {
    search_.Clear(&surface_.PictureCanvas());
    active_->Start({.Numbers = surface_.Position(kNumbers),
                    .Size = surface_.Position(kSize),
                    .Variation = surface_.Position(kVariation),
                    .Mutate = surface_.Position(kMutate)},
                   surface_.PictureWidth(), surface_.PictureHeight(), startState_);
  } else {
    search_.Restart(surface_.Position(kNumbers), surface_.Position(kSize), surface_.PictureWidth(),
                    surface_.PictureHeight(), &surface_.PictureCanvas());
  }
  Evolve();
}

void TFormRules::DeleteClick() {
  ClearAll();
  // Nothing runs after a delete, so the status says so, also when the delete
  // stopped a running search.
  SetStatus(TSearchStatus::kReady);
}

void TFormRules::Evolve() {
  ++generations_;
  if (active_ != nullptr) {
    StepMethod();
  } else {
    search_.Evolve(*this);
  }
  // Checked after the step because OverBudget reads the total that the step has just shown.
  if (OverBudget()) SetStatus(TSearchStatus::kStopped);
}

// A method's step, shown as a generation is: its best layout drawn when
// it changed, its best total, and the end at DoneThreshold.
void TFormRules::StepMethod() {
  if (active_->Step()) {
    TRechtList best = active_->BestLayout();
    DrawLayout(*search_.BackBuffer(), best, surface_.PictureCanvas(), painter_);
  }
  // The next create goes on in the same sequence.
  search_.Random() = TRandom(active_->RandomState());
  ShowBestTotal(active_->BestTotal());
  if (Finishes(active_->BestTotal())) ShowFinished();
}

void TFormRules::ClearAll() {
  // Only the running method is dropped; method_ stays, so the next create starts it again.
  active_ = nullptr;
  search_.Clear(&surface_.PictureCanvas());
  surface_.SetCaption(TFormLabel::kLabelArea, "0");
  generations_ = 0;
}

void TFormRules::SetStatus(TSearchStatus status) {
  status_ = status;
  surface_.SetCaption(TFormLabel::kLabelReady, status == TSearchStatus::kRunning   ? kStatusRunning
                                               : status == TSearchStatus::kStopped ? kStatusStopped
                                                                                   : kStatusReady);
  surface_.SetStatusColor(status == TSearchStatus::kRunning ? clRed : clWhite);
}

TCanvas* TFormRules::PictureCanvas() {
  return &surface_.PictureCanvas();
}

void TFormRules::ShowBestTotal(std::int32_t total) {
  surface_.SetCaption(TFormLabel::kLabelArea, std::to_string(total));
}

void TFormRules::ShowFinished() {
  SetStatus(TSearchStatus::kReady);
}

TOffspringParams TFormRules::ReadOffspringParams() {
  return {.M = surface_.Position(kMutate),
          .V = surface_.Position(kVariation),
          .S = surface_.Position(kSize),
          .W = surface_.PictureWidth(),
          .H = surface_.PictureHeight()};
}

}  // namespace rechtecke
