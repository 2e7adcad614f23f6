#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/parameters.h"
#include "engine/search.h"
#include "toolkit/raster/tcolor.h"

namespace rechtecke {

// The window's fixed texts, in UTF-8: every front end shows these.
inline constexpr const char* kCreateCaption = "Rechtecke erstellen";
inline constexpr const char* kDeleteCaption = "Rechtecke löschen";
inline constexpr const char* kAreaCaption = "min. Überlagerungsfläche:";
inline constexpr const char* kStatusReady = "Programm bereit";
inline constexpr const char* kStatusRunning = "Optimierung läuft ...";
// What the page's status says once a search spent its budget unfinished
// (the window has no budget).
inline constexpr const char* kStatusStopped = "Suche angehalten";
// What the status line says: kStatusReady, kStatusRunning or kStatusStopped.
enum class TSearchStatus { kReady, kRunning, kStopped };
// What a screen reader calls the picture, the total and the status line.
inline constexpr const char* kPictureName = "Bild";
inline constexpr const char* kPictureDescription =
    "Die beste Anordnung der laufenden Suche: rote Quadrate mit grünem Rand, ihre Überlappungen "
    "blau";
inline constexpr const char* kAreaName = "min. Überlagerungsfläche";
inline constexpr const char* kStatusName = "Status";

// The steps of the four parameters' scroll bars: an arrow moves one, the
// trough five, and the thumb covers three positions.
inline constexpr std::int32_t kBarSmallChange = 1;
inline constexpr std::int32_t kBarLargeChange = 5;
inline constexpr std::int32_t kBarPageSize = 3;

// The window's controls, and the order in which Tab visits them: the two
// buttons, then the bars N, M, V, S.
enum class TFormControl {
  kCreateButton,
  kDeleteButton,
  kNumbersBar,
  kSizeBar,
  kVariationBar,
  kMutateBar
};
inline constexpr std::array<TFormControl, 6> kTabOrder{
    TFormControl::kCreateButton, TFormControl::kDeleteButton, TFormControl::kNumbersBar,
    TFormControl::kMutateBar,    TFormControl::kVariationBar, TFormControl::kSizeBar};

// The captions beside the parameters' scroll bars, in the bars' order.
inline constexpr std::array<const char*, 4> kParameterCaptions{
    "generate per Click: ", "Rechteckgröße:", "Variationsweite:", "Mutationsrate:"};

// A caption without its blank and colon: the name a screen reader gives
// its bar.
constexpr std::string_view CaptionName(std::string_view caption) {
  while (!caption.empty() && (caption.back() == ' ' || caption.back() == ':')) {
    caption.remove_suffix(1);
  }
  return caption;
}

// The caption beside a parameter's scroll bar ("generate per Click: ",
// "Rechteckgröße:", ...), and the name a screen reader gives the bar.
const char* ParameterCaption(const TParameter& parameter);
std::string ParameterName(const TParameter& parameter);

// The labels that the window's rules write: Label_Numbers, Label_Size,
// Label_Variation, Label_Mutate, Label_area, Label_Ready.
enum class TFormLabel {
  kLabelNumbers,
  kLabelSize,
  kLabelVariation,
  kLabelMutate,
  kLabelArea,
  kLabelReady
};

// What the window's rules need of whoever shows them: the scroll bars'
// positions, read at the moment of use (no copy is kept), the labels, and
// the picture control.
class TFormSurface {
 public:
  virtual ~TFormSurface() = default;
  virtual std::int32_t Position(const TParameter& parameter) const = 0;
  virtual std::string Caption(TFormLabel label) const = 0;
  virtual void SetCaption(TFormLabel label, const std::string& text) = 0;
  virtual void SetStatusColor(TColor color) = 0;
  virtual TCanvas& PictureCanvas() = 0;
  virtual std::int32_t PictureWidth() const = 0;
  virtual std::int32_t PictureHeight() const = 0;
};

// A search that the page's rules run in place of the window's (random
// search, the hill climber, annealing): started from a random state with
// the bars' setting, carried on a step at a time, each step scoring as many
// layouts as a generation of the window's search does.
class TFormMethod {
 public:
  virtual ~TFormMethod() = default;
  virtual void Start(const TParameters& setting, std::int32_t width, std::int32_t height,
                     std::uint32_t state) = 0;
  // One step: kPopulationSize evaluations, fewer where the best total
  // reaches DoneThreshold. Returns whether the best fell (the first step's
  // always does).
  virtual bool Step() = 0;
  virtual std::int32_t BestTotal() const = 0;
  virtual const TRechtList& BestLayout() const = 0;
  // Where its random source stands: the state the next create starts from.
  virtual std::uint32_t RandomState() const = 0;
};

// What the window does, without a window: the start state, the value labels
// following their bars, "Rechtecke erstellen", "Rechtecke löschen" and the
// idle time that carries a search on. The text of the total label is the
// only record of whether a search runs: above DoneThreshold it does; "0"
// (at start and after a delete) or a total of DoneThreshold or less
// (finished) it does not. The desktop window and the page both run these.
class TFormRules final : private TSearchView {
 public:
  explicit TFormRules(TFormSurface& surface);

  // The start state: an empty population, the value labels showing their
  // bars' positions, a total of "0", a black back buffer of the picture's
  // size. The window's colours are the surface's.
  void FormCreate();
  // A bar's position changed: its value label follows; nothing else happens.
  void ParameterChange(const TParameter& parameter);
  // One idle call: a generation while the total shows more than
  // DoneThreshold (and the budget, when one is set, is not spent). Returns
  // the idle event's Done: true when nothing ran.
  bool Idle();
  // "Rechtecke erstellen": status running in red, everything cleared, the
  // layouts seeded with the bars' N and S, the first generation.
  void CreateClick();
  // "Rechtecke löschen": everything cleared; the status says so.
  void DeleteClick();

  // Whether the next idle call makes a generation.
  bool Running() const;
  // What the status line says now.
  TSearchStatus Status() const { return status_; }

  // What the page adds, never the window: at most `budget` generations a
  // search (0 for no limit). A search that spends its budget unfinished
  // stops, and OverBudget tells so until the next create or delete.
  void SetBudget(std::int32_t budget) { budget_ = budget; }
  std::int32_t Budget() const { return budget_; }
  bool OverBudget() const;
  // Generations of the search since its create (a method's steps).
  std::int32_t Generations() const { return generations_; }
  // What the page adds, never the window: the search that the next create
  // starts in place of the window's own (nullptr: the window's). Not owned;
  // it outlives its search. A method runs with the bars' setting of its
  // create, and moves of the bars after that wait for the next one.
  void SetMethod(TFormMethod* method) { method_ = method; }
  // The method of the search shown; nullptr for the window's search or none.
  const TFormMethod* ActiveMethod() const { return active_; }
  // The random source's state when the search was created: with the
  // parameters, what replays it.
  std::uint32_t StartState() const { return startState_; }

  TSearch& Search() { return search_; }
  const TSearch& Search() const { return search_; }

 private:
  void Evolve();
  void StepMethod();
  void ClearAll();
  // The status line's text and colour.
  void SetStatus(TSearchStatus status);

  // What the generation step needs of the window.
  TCanvas* PictureCanvas() override;
  void ShowBestTotal(std::int32_t total) override;
  void ShowFinished() override;
  TOffspringParams ReadOffspringParams() override;

  TFormSurface& surface_;
  TSearch search_;
  TFormMethod* method_ = nullptr;
  TFormMethod* active_ = nullptr;
  TLayoutPainter painter_;  // a method's best layout is drawn with it
  std::int32_t budget_ = 0;
  std::int32_t generations_ = 0;
  std::uint32_t startState_ = 0;
  TSearchStatus status_ = TSearchStatus::kReady;
};

}  // namespace rechtecke
