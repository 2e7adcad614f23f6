/*
 * Drives the form's rules from links and bar moves, and records a run so that a link can repeat
 * it. Open sets the bars, the random state, the time control and the method, and for a link with
 * Start calls Create, which begins a new record. Move adds changes made by hand to that record,
 * Idle replays those an opened link brought, and Link gives the result. pending_ and next_ hold
 * what is still to be replayed, record_ what has already happened.
 */
#include "form/recorded_form.h"

#include <stdexcept>

#include "form/lesson.h"

namespace rechtecke {

TMethodRun::TMethodRun(std::string_view name)
    : name_(name), algorithm_(MakeAlgorithm(ParseAlgorithm(name))) {
  // The handler captures this, so a TMethodRun has to stay at its address; TRecordedForm keeps
  // each one behind a unique_ptr for its whole life. The outer Improved is looked up at each call,
  // so one that is set after construction is still reached.
  algorithm_->Improved = [this](std::int64_t evaluations, std::int32_t best) {
    if (Improved) Improved(evaluations, best);
  };
}

void TMethodRun::Start(const TParameters& setting, std::int32_t width, std::int32_t height,
                       std::uint32_t state) {
  algorithm_->Start({setting, width, height}, state);
  steps_ = 0;
}

bool TMethodRun::Step() {
  // Evaluations and BestTotal are both read before Advance changes them. The first step of a run
  // then reports true whatever its total, later ones only when the best total fell.
  const bool first = algorithm_->Evaluations() == 0;
  const std::int32_t before = algorithm_->BestTotal();
  algorithm_->Advance(kPopulationSize, DoneThreshold);
  if (Stepped) Stepped(++steps_, *algorithm_);
  return first || algorithm_->BestTotal() < before;
}

TPlainForm::TPlainForm() {
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    const TParameter& p = *kParameters[i].Parameter;
    bars_[i].SetSmallChange(kBarSmallChange);
    bars_[i].SetLargeChange(kBarLargeChange);
    bars_[i].SetPageSize(kBarPageSize);
    bars_[i].SetParams(p.Start, p.Min, p.Max);
  }
  captions_[static_cast<std::size_t>(TFormLabel::kLabelReady)] = kStatusReady;
}

TParameters TPlainForm::Setting() const {
  TParameters setting;
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    // Each row of kParameters names the field its bar fills, so bar i and row i must belong
    // together. The constructor and Open rely on the same order.
    setting.*kParameters[i].Value = bars_[i].Position();
  }
  return setting;
}

std::int32_t TPlainForm::Position(const TParameter& parameter) const {
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    // Compared by address, not by value: the caller has to pass the very object that kParameters
    // points to. A copy finds no bar and gets 0.
    if (kParameters[i].Parameter == &parameter) return bars_[i].Position();
  }
  return 0;
}

std::string TPlainForm::Caption(TFormLabel label) const {
  return captions_[static_cast<std::size_t>(label)];
}

void TPlainForm::SetCaption(TFormLabel label, const std::string& text) {
  captions_[static_cast<std::size_t>(label)] = text;
}

TRecordedForm::TRecordedForm() {
  rules_.SetBudget(kLinkLastGeneration);
  rules_.FormCreate();
  for (const std::string_view name : kLinkMethods) {
    methods_.push_back(std::make_unique<TMethodRun>(name));
  }
}

void TRecordedForm::SetMethod(std::string_view name) {
  TMethodRun* run = nullptr;
  for (const std::unique_ptr<TMethodRun>& m : methods_) {
    if (m->Name() == name) run = m.get();
  }
  // An empty name stands for the window's own search and leaves run null. An unknown name throws
  // before method_ or the rules are touched, so the method chosen before stays.
  if (run == nullptr && !name.empty()) {
    throw std::invalid_argument("no method " + std::string(name));
  }
  method_ = name;
  rules_.SetMethod(run);
}

const TMethodRun* TRecordedForm::ShownMethod() const {
  if (!shown_) return nullptr;
  // The rules know only which method is active; matching its address against the form's own list
  // gives back the TMethodRun. With the window's own search active nothing matches and the answer
  // is null.
  for (const std::unique_ptr<TMethodRun>& m : methods_) {
    if (m.get() == rules_.ActiveMethod()) return m.get();
  }
  return nullptr;
}

void TRecordedForm::OnMethodImproved(
    const std::function<void(std::int64_t, std::int32_t)>& improved) {
  for (const std::unique_ptr<TMethodRun>& m : methods_) m->Improved = improved;
}

void TRecordedForm::OnMethodStep(
    const std::function<void(std::int32_t, const TAlgorithm&)>& stepped) {
  for (const std::unique_ptr<TMethodRun>& m : methods_) m->Stepped = stepped;
}

void TRecordedForm::Open(const TLink& link) {
  if (link.Lesson > 0) {
    // Lessons count from 1 and the table from 0: lesson 3 reads entry 2. The step's own link
    // supplies the whole setting, and only the language comes from the link that was opened.
    TLink step = ParseLink(kLessonSteps[static_cast<std::size_t>(link.Lesson - 1)].Link);
    step.Language = link.Language;
    Open(step);
    // Set after the inner Open, which puts lesson_ back to 0 for a link that is no lesson.
    lesson_ = link.Lesson;
    return;
  }
  lesson_ = 0;
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    // MoveTo clamps the value and returns false where the bar already stood there, so the rules
    // hear only of bars that really moved.
    if (form_.Bar(i).MoveTo(link.Setting.*kParameters[i].Value)) {
      rules_.ParameterChange(*kParameters[i].Parameter);
    }
  }
  // Has to come before Create, as the run takes its start state from this generator. Without a
  // seed in the link the generator goes on from where it is.
  if (link.Seed) rules_.Search().Random() = TRandom(*link.Seed);
  SetTimeControl(link.Speed, link.Paused);
  language_ = link.Language;
  SetMethod(link.Method);
  if (link.Start) {
    Create();
    // Has to follow Create, which empties pending_ and sets pauseAt_ to 0; set earlier, the link's
    // changes would be lost.
    pending_ = link.Changes;
    pauseAt_ = link.Paused ? link.PausedAt : 0;
  }
}

bool TRecordedForm::Move(std::size_t bar, const std::function<bool(TScrollPosition&)>& move) {
  if (!move(form_.Bar(bar))) return false;
  rules_.ParameterChange(*kParameters[bar].Parameter);
  // A method's run took its bars at its start: nothing to record.
  if (shown_ && rules_.Running() && rules_.ActiveMethod() == nullptr) {
    // A move by hand ends the replay: the run now leaves the course of the opened link, so the
    // changes still waiting are dropped.
    pending_.clear();
    next_ = 0;
    // The change first acts on the generation after those already made. With 12 made it is
    // recorded for 13, and a replay applies it in Idle once 12 are made again.
    record_.Changes.push_back({.Generation = rules_.Generations() + 1,
                               .Bar = static_cast<std::int32_t>(bar),
                               .Value = form_.Bar(bar).Position()});
  }
  return true;
}

void TRecordedForm::Create() {
  pending_.clear();
  next_ = 0;
  pauseAt_ = 0;
  // Starts the run before the record is written, because StartState below has to be the state of
  // this run and not of the one before.
  rules_.CreateClick();
  shown_ = true;
  record_ = TLink{};
  // The bars as they stand at the start. Later moves do not alter this setting but are added to
  // Changes, so that a replay begins the same way.
  record_.Setting = form_.Setting();
  record_.Seed = rules_.StartState();
  record_.Start = true;
  record_.Method = method_;
}

bool TRecordedForm::Again() {
  if (!shown_) return false;
  // A copy is needed: Open calls Create, which overwrites record_ while the link is still being
  // read.
  TLink again = record_;
  again.Speed = speed_;
  again.Paused = paused_;
  again.PausedAt = 0;
  again.Language = language_;
  // The method may have been changed since the recorded run began; the repeat takes the one chosen
  // now.
  again.Method = method_;
  if (!method_.empty()) again.Changes.clear();
  const std::int32_t lesson = lesson_;  // the same run is still the step's
  Open(again);
  lesson_ = lesson;
  return true;
}

void TRecordedForm::CreateFrom(std::uint32_t seed) {
  rules_.Search().Random() = TRandom(seed);
  Create();
}

// Leaves record_ as it is. With shown_ false neither Again nor Link uses it, and the next Create
// writes it anew.
void TRecordedForm::Delete() {
  pending_.clear();
  next_ = 0;
  pauseAt_ = 0;
  rules_.DeleteClick();
  shown_ = false;
}

bool TRecordedForm::Idle() {
  // Only while an opened link's changes wait: the rules' Running reads the
  // total's label, which the idle call reads again.
  if (next_ < pending_.size() && rules_.Running()) {
    // Applied before the rules' idle call, so that a change named for generation 13 is in the bars
    // once 12 are made and 13 comes next. The loop stops at the first change that is still too
    // early, so the list has to be in ascending order of Generation.
    while (next_ < pending_.size() && pending_[next_].Generation <= rules_.Generations() + 1) {
      Apply(pending_[next_++]);
    }
  }
  const bool rested = rules_.Idle();
  // Changes that a link names after its search's end: the bars take them
  // then, as they take a move at rest, and the link keeps them.
  if (next_ < pending_.size() && !rules_.Running()) {
    while (next_ < pending_.size()) Apply(pending_[next_++]);
  }
  return rested;
}

void TRecordedForm::Apply(const TBarChange& change) {
  const auto bar = static_cast<std::size_t>(change.Bar);
  if (form_.Bar(bar).MoveTo(change.Value)) rules_.ParameterChange(*kParameters[bar].Parameter);
  // Kept also where the bar had that value already: the link the page
  // shows is the link it opened.
  record_.Changes.push_back(change);
}

void TRecordedForm::SetTimeControl(std::int32_t speed, bool paused) {
  speed_ = speed;
  paused_ = paused;
}

TLink TRecordedForm::Link() const {
  // A lesson's link carries just its number and the language, since Open finds everything else in
  // the step's own link.
  if (lesson_ > 0) {
    TLink step;
    step.Language = language_;
    step.Lesson = lesson_;
    return step;
  }
  TLink link = record_;
  // With no run shown the link describes the next search instead: the bars as they are and the
  // generator's present state in place of a recorded start.
  if (!shown_) {
    link = TLink{};
    link.Setting = form_.Setting();
    link.Seed = rules_.Search().Random().State();
    link.Method = method_;
  }
  link.Speed = speed_;
  link.Paused = paused_;
  // Named only for a paused run that is shown and has more than one generation; in all other
  // cases, and after exactly one generation, it is 0.
  link.PausedAt = paused_ && shown_ && rules_.Generations() > 1 ? rules_.Generations() : 0;
  link.Language = language_;
  return link;
}

}  // namespace rechtecke
