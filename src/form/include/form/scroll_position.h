#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rechtecke {

// The position rules of the classic desktop scroll bar, without a widget:
// the arrows step by SmallChange, the trough and Page Up / Page Down by
// LargeChange, Home and End go to Min and Max, every result limited to
// Min..Max. The thumb covers PageSize positions, so dragging it reaches
// Max - (PageSize - 1) at most while the other ways reach Max; above that the
// thumb stays at the right end. The window's scroll bar and the page's both
// keep their position in one of these.
class TScrollPosition {
 public:
  // What a user does to a bar: the arrows, the trough, Home and End, a drag
  // of the thumb to a place, or a position set at once (assistive
  // technology).
  enum class TAction { kStepSub, kStepAdd, kPageSub, kPageAdd, kToMin, kToMax, kDrag, kSet };

  // Range and position at once; the position is clamped to the range.
  void SetParams(std::int32_t position, std::int32_t min, std::int32_t max);
  void SetSmallChange(std::int32_t step) { smallChange_ = step; }
  void SetLargeChange(std::int32_t step) { largeChange_ = step; }
  void SetPageSize(std::int32_t size) { pageSize_ = size < 1 ? 1 : size; }

  std::int32_t Position() const { return position_; }
  std::int32_t Min() const { return min_; }
  std::int32_t Max() const { return max_; }
  std::int32_t SmallChange() const { return smallChange_; }
  std::int32_t LargeChange() const { return largeChange_; }
  std::int32_t PageSize() const { return pageSize_; }

  // Where the thumb stands: min(Position, LastThumbPlace()).
  std::int32_t ThumbPlace() const;
  // The right end of the thumb's way: Max - (PageSize - 1), Min at least.
  std::int32_t LastThumbPlace() const;

  // Each returns whether the position changed; only then does a bar raise
  // its change event.
  bool MoveTo(std::int64_t position);
  // An action; a drag takes the thumb's place `value`, a set the position.
  bool Apply(TAction action, std::int64_t value = 0);
  // Dragging: the position is the thumb's place, which cannot pass
  // LastThumbPlace().
  bool DragTo(std::int64_t thumbPlace);
  // Wheel notches: each a small step, a positive count towards Min.
  bool Wheel(std::int32_t notches);

  // Where a bar drawn on a way of `way` pixels shows its thumb: as wide as
  // PageSize of the Max - Min + 1 positions, `least` pixels at least and
  // the way at most, its left edge the thumb's place's share of the way
  // that is left.
  struct TThumb {
    std::int32_t Width = 0, Left = 0;
  };
  TThumb Thumb(std::int32_t way, std::int32_t least) const;
  // The thumb's place where a drag takes its left edge: `x` pixels into
  // the way (clamped to it), on a way of `way` pixels with a thumb `width`
  // wide, to the nearest place.
  std::int32_t DragPlace(double x, std::int32_t way, std::int32_t width) const;

 private:
  std::int32_t position_ = 0;
  std::int32_t min_ = 0;
  std::int32_t max_ = 100;
  std::int32_t smallChange_ = 1;
  std::int32_t largeChange_ = 1;
  std::int32_t pageSize_ = 1;
};

// A press held on an arrow or in the trough steps once, again after
// kRepeatDelayMs, and then every kRepeatEveryMs, as the window's bars
// (Qt's QScrollBar) repeat it.
inline constexpr std::int32_t kRepeatDelayMs = 500;
inline constexpr std::int32_t kRepeatEveryMs = 50;

// The keys a focused horizontal bar takes, and what each does: left and up
// step towards Min, right and down towards Max, Page Up and Page Down by a
// large step, Home and End to the ends. The window maps its key codes to
// these, the page the browser's key names (BarKeyNamed).
enum class TBarKey { kLeft, kRight, kUp, kDown, kPageUp, kPageDown, kHome, kEnd };
TScrollPosition::TAction ActionForKey(TBarKey key);
// The browser's name of a key ("ArrowLeft", "PageUp", ...), or nothing for
// a key the bar leaves alone.
std::optional<TBarKey> BarKeyNamed(std::string_view name);

// A wheel's turns as they come, in the units of their source (120 a notch
// from Qt, 100 pixels a notch from a browser), counted out as whole
// notches: a positive count is turned away from the user, towards Min.
class TWheelNotches {
 public:
  explicit TWheelNotches(std::int32_t unitsPerNotch) : perNotch_(unitsPerNotch) {}
  // Adds a turn; returns the whole notches it completes, keeping the rest.
  std::int32_t Add(std::int32_t units);

 private:
  std::int32_t perNotch_;
  std::int32_t rest_ = 0;
};

}  // namespace rechtecke
