/*
 * Models a scroll bar: a position between min_ and max_, the thumb's width and place in pixels,
 * and the steps that keys, the wheel and drags make. After SetParams every change of position goes
 * through MoveTo, which clamps it and tells whether anything changed. The thumb covers a whole
 * page and so stops at LastThumbPlace, while the position itself can go on to max_.
 */
#include "form/scroll_position.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rechtecke {

void TScrollPosition::SetParams(std::int32_t position, std::int32_t min, std::int32_t max) {
  min_ = min;
  // A max below min is raised to min, since std::clamp needs its bounds in order. The bar then has
  // one single position.
  max_ = std::max(min, max);
  position_ = std::clamp(position, min_, max_);
}

std::int32_t TScrollPosition::LastThumbPlace() const {
  // The last place from which a full page still fits: from 0 to 100 with a page of 11 it is 90. A
  // page longer than the range gives min_.
  return std::max(min_, max_ - (pageSize_ - 1));
}

TScrollPosition::TThumb TScrollPosition::Thumb(std::int32_t way, std::int32_t least) const {
  // Halves round up, as the page's pixels always have.
  const auto rounded = [](double v) { return static_cast<std::int32_t>(std::floor(v + 0.5)); };
  const std::int32_t last = LastThumbPlace();
  // The width is the page's share of the range, at least least but never more than way. With way
  // 200, range 0 to 100 and page 11 it is 200 * 11 / 101 = 21.8, so 22.
  const std::int32_t width =
      std::min(way, std::max(least, rounded(static_cast<double>(way) * (max_ - last + 1) /
                                            (static_cast<double>(max_) - min_ + 1))));
  // Spreads the places from min_ to last over the way the thumb leaves free, so that at last it
  // touches the end: 200 - 22 = 178 for place 90. When last equals min_ there is nowhere to go,
  // and the test avoids a division by 0.
  const std::int32_t left =
      last > min_
          ? rounded(static_cast<double>(way - width) * (ThumbPlace() - min_) / (last - min_))
          : 0;
  return {width, left};
}

std::int32_t TScrollPosition::DragPlace(double x, std::int32_t way, std::int32_t width) const {
  // The reverse of the left edge in Thumb: with way 200 and width 22, x = 89 is half of 178 and
  // gives place 45 of 90. The span is at least 1, so a thumb as wide as its way does not divide by
  // 0.
  const double span = std::max(1, way - width);
  const double along = std::min(std::max(x, 0.0), span) / span;
  return min_ + static_cast<std::int32_t>(std::floor(along * (LastThumbPlace() - min_) + 0.5));
}

std::int32_t TScrollPosition::ThumbPlace() const {
  return std::min(position_, LastThumbPlace());
}

bool TScrollPosition::MoveTo(std::int64_t position) {
  // Clamped while still in 64 bits, so a large step from either end of the 32-bit range stops at
  // the bound instead of overflowing.
  const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, min_, max_));
  const bool changed = clamped != position_;
  position_ = clamped;
  return changed;
}

bool TScrollPosition::Apply(TAction action, std::int64_t value) {
  const std::int64_t at = position_;
  switch (action) {
    case TAction::kStepSub:
      return MoveTo(at - smallChange_);
    case TAction::kStepAdd:
      return MoveTo(at + smallChange_);
    case TAction::kPageSub:
      return MoveTo(at - largeChange_);
    case TAction::kPageAdd:
      return MoveTo(at + largeChange_);
    case TAction::kToMin:
      return MoveTo(min_);
    case TAction::kToMax:
      return MoveTo(max_);
    case TAction::kDrag:
      return DragTo(value);
    case TAction::kSet:
      return MoveTo(value);
  }
  return false;
}

bool TScrollPosition::DragTo(std::int64_t thumbPlace) {
  // A drag ends at the thumb's last place, unlike kSet, which can reach max_. With range 0 to 100
  // and page 11, a drag to 95 gives 90.
  return MoveTo(std::min<std::int64_t>(thumbPlace, LastThumbPlace()));
}

bool TScrollPosition::Wheel(std::int32_t notches) {
  // Positive notches move towards min_, negative ones towards max_.
  return MoveTo(std::int64_t{position_} - std::int64_t{notches} * smallChange_);
}

TScrollPosition::TAction ActionForKey(TBarKey key) {
  using TAction = TScrollPosition::TAction;
  switch (key) {
    case TBarKey::kLeft:
    case TBarKey::kUp:
      return TAction::kStepSub;
    case TBarKey::kRight:
    case TBarKey::kDown:
      return TAction::kStepAdd;
    case TBarKey::kPageUp:
      return TAction::kPageSub;
    case TBarKey::kPageDown:
      return TAction::kPageAdd;
    case TBarKey::kHome:
      return TAction::kToMin;
    case TBarKey::kEnd:
      // Leaves the switch for the return below, which also gives the function a result after its
      // last case.
      break;
  }
  return TAction::kToMax;
}

std::optional<TBarKey> BarKeyNamed(std::string_view name) {
  constexpr std::pair<std::string_view, TBarKey> kNames[] = {
      {"ArrowLeft", TBarKey::kLeft}, {"ArrowRight", TBarKey::kRight},
      {"ArrowUp", TBarKey::kUp},     {"ArrowDown", TBarKey::kDown},
      {"PageUp", TBarKey::kPageUp},  {"PageDown", TBarKey::kPageDown},
      {"Home", TBarKey::kHome},      {"End", TBarKey::kEnd},
  };
  for (const auto& [known, key] : kNames) {
    if (known == name) return key;
  }
  return std::nullopt;
}

std::int32_t TWheelNotches::Add(std::int32_t units) {
  rest_ += units;
  // Division cuts towards 0 and the rest is kept with its sign, so small turns add up both ways.
  // If perNotch_ were 120, three calls with 50 would return 0, 0 and 1 and leave 30; one call with
  // -130 from rest 0 would return -1 and leave -10.
  const std::int32_t notches = rest_ / perNotch_;
  rest_ -= notches * perNotch_;
  return notches;
}

}  // namespace rechtecke
