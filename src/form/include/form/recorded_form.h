#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "algorithms/algorithm.h"
#include "form/form_rules.h"
#include "form/link.h"
#include "form/scroll_position.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {

// The window as plain values: four scroll positions with the window's steps
// and start values, the six labels, the status colour and the picture
// control's own picture.
class TPlainForm final : public TFormSurface {
 public:
  TPlainForm();

  TScrollPosition& Bar(std::size_t i) { return bars_[i]; }
  const TScrollPosition& Bar(std::size_t i) const { return bars_[i]; }
  // The four bars' positions as a setting.
  TParameters Setting() const;
  TColor StatusColor() const { return statusColor_; }
  TBitmap& Picture() { return picture_; }
  const TBitmap& Picture() const { return picture_; }

  // TFormSurface
  std::int32_t Position(const TParameter& parameter) const override;
  std::string Caption(TFormLabel label) const override;
  void SetCaption(TFormLabel label, const std::string& text) override;
  void SetStatusColor(TColor color) override { statusColor_ = color; }
  TCanvas& PictureCanvas() override { return picture_.Canvas(); }
  std::int32_t PictureWidth() const override { return picture_.Width(); }
  std::int32_t PictureHeight() const override { return picture_.Height(); }

 private:
  std::array<TScrollPosition, kParameters.size()> bars_;
  std::array<std::string, 6> captions_;
  TColor statusColor_ = clWhite;
  TBitmap picture_{kPictureWidth, kPictureHeight};
};

// One of the page's methods (kLinkMethods) as a search that the form's
// rules run: its algorithm at its start values, on the program's random
// source, ten evaluations a step.
class TMethodRun final : public TFormMethod {
 public:
  explicit TMethodRun(std::string_view name);

  const std::string& Name() const { return name_; }
  const TAlgorithm& Algorithm() const { return *algorithm_; }
  // Told the evaluations and the new best total whenever the best falls.
  std::function<void(std::int64_t, std::int32_t)> Improved;
  // Told after every step, with its number from 1.
  std::function<void(std::int32_t, const TAlgorithm&)> Stepped;

  // TFormMethod
  void Start(const TParameters& setting, std::int32_t width, std::int32_t height,
             std::uint32_t state) override;
  bool Step() override;
  std::int32_t BestTotal() const override { return algorithm_->BestTotal(); }
  const TRechtList& BestLayout() const override { return algorithm_->BestLayout(); }
  std::uint32_t RandomState() const override { return algorithm_->RandomState(); }

 private:
  std::string name_;
  std::unique_ptr<TAlgorithm> algorithm_;
  std::int32_t steps_ = 0;
};

// The page's window: a plain form under the window's rules, with the page's
// budget, that keeps the search it shows as a link. A link opened replays
// its search, bar changes included, at the generations where they were
// made; the page and rechtecke-trace --link both run it.
class TRecordedForm {
 public:
  TRecordedForm();
  TRecordedForm(const TRecordedForm&) = delete;
  TRecordedForm& operator=(const TRecordedForm&) = delete;

  TPlainForm& Form() { return form_; }
  const TPlainForm& Form() const { return form_; }
  TFormRules& Rules() { return rules_; }
  const TFormRules& Rules() const { return rules_; }

  // The bars at the link's setting, the random source at its seed, its
  // time control; with Start, the search created and its changes waiting
  // for their generations. A lesson's link opens its step's (with the
  // link's language).
  void Open(const TLink& link);
  // Whether an opened link's search has come to the generation it was
  // paused at (never for a link without one, or after a create or delete).
  bool AtPause() const { return pauseAt_ > 0 && rules_.Generations() >= pauseAt_; }
  // Idle calls until then, or until the search ends before it.
  void MakeToPause() {
    if (pauseAt_ == 0) return;
    while (!AtPause() && !Idle()) {
    }
  }
  // A user's move of bar `bar`: `move` changes its position. When it did,
  // the value label follows, and a running search records the change
  // before its next generation; changes of an opened link still to come are
  // dropped, since the user took over. Returns whether the position changed.
  bool Move(std::size_t bar, const std::function<bool(TScrollPosition&)>& move);
  // "Rechtecke erstellen" and "Rechtecke löschen".
  void Create();
  void Delete();
  // The search shown made again from its start: its bars, its seed and its
  // changes, as its link replays it, by the method chosen now (which
  // replays no changes: a method takes its bars at its start). Returns
  // false when none is shown.
  bool Again();
  // Whether a search is shown (created, and not deleted since).
  bool Shown() const { return shown_; }
  // A new search of the bars' setting from the random state `seed`.
  void CreateFrom(std::uint32_t seed);
  // One idle call: a link's changes due before the next generation (two at
  // one generation in their order), then the rules' idle call; once the
  // search has ended, the link's changes still to come. Returns true when
  // nothing ran.
  bool Idle();

  // The page's time control, which the link keeps: generations a second
  // (0: as fast as possible) and whether the search waits.
  void SetTimeControl(std::int32_t speed, bool paused);
  std::int32_t Speed() const { return speed_; }
  bool Paused() const { return paused_; }
  // The page's language as the link names it ("de", "en"; "": the
  // browser's).
  void SetLanguage(const std::string& language) { language_ = language; }

  // The step of the lesson shown (from 1; 0 none): while one is, the link
  // is that step's. Opening a link of a step sets its search up.
  void SetLesson(std::int32_t step) { lesson_ = step; }
  std::int32_t Lesson() const { return lesson_; }

  // The search that the next create starts: a name of kLinkMethods, or ""
  // for the window's. Throws std::invalid_argument for another name.
  void SetMethod(std::string_view name);
  // That name.
  const std::string& Method() const { return method_; }
  // The method of the search shown, nullptr for the window's search or
  // none.
  const TMethodRun* ShownMethod() const;
  // Told every method's evaluations and new best totals as they fall, and
  // its steps as they are made.
  void OnMethodImproved(const std::function<void(std::int64_t, std::int32_t)>& improved);
  void OnMethodStep(const std::function<void(std::int32_t, const TAlgorithm&)>& stepped);

  // The link of what the form shows: the search since its create, with its
  // changes so far, paused at its generation where it waits past the first;
  // with none (at the start, after a delete), the bars and the random state
  // the next create starts from.
  TLink Link() const;

 private:
  void Apply(const TBarChange& change);

  TPlainForm form_;
  TFormRules rules_{form_};
  bool shown_ = false;
  TLink record_;
  std::vector<TBarChange> pending_;
  std::size_t next_ = 0;
  std::int32_t pauseAt_ = 0;
  std::int32_t speed_ = 0;
  bool paused_ = false;
  std::string language_;
  std::string method_;
  std::int32_t lesson_ = 0;
  std::vector<std::unique_ptr<TMethodRun>> methods_;  // one of each, in kLinkMethods' order
};

}  // namespace rechtecke
