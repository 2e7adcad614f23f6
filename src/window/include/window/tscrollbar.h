#pragma once

#include <QScrollBar>
#include <cstdint>
#include <optional>

#include "form/scroll_position.h"

namespace rechtecke {

// A horizontal scroll bar with the position rules of the classic desktop
// control: the arrow buttons and arrow keys step by SmallChange, a click in
// the trough and Page Up / Page Down by LargeChange towards the click (held
// down, it repeats the step until the thumb reaches the pointer), Home and
// End go to Min and Max. The thumb covers PageSize positions, so dragging it
// reaches Max - (PageSize - 1) at most while the other ways reach Max; above
// that the thumb stays at the right end. Changed() is emitted after every
// change of Position and only then.
//
// Position is the control's value; Qt's value() is only the thumb's place,
// min(Position, Max - (PageSize - 1)), and is never to be read as the
// parameter. Every way Qt can move the bar (mouse, keys, wheel, its context
// menu, setValue, setRange) ends in sliderChange() or actionTriggered, which
// apply the rules above and put the thumb back where Position says, so thumb,
// Position and whoever listens to Changed() never disagree.
class TScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit TScrollBar(QWidget* parent);

  // Sets range and position at once, without emitting Changed().
  void SetParams(std::int32_t position, std::int32_t min, std::int32_t max);
  void SetSmallChange(std::int32_t step) { rules_.SetSmallChange(step); }
  void SetLargeChange(std::int32_t step) { rules_.SetLargeChange(step); }
  void SetPageSize(std::int32_t size);

  std::int32_t Position() const { return rules_.Position(); }
  std::int32_t SmallChange() const { return rules_.SmallChange(); }
  // Moves to position (clamped to Min..Max) as any user action does:
  // Changed() follows when the position changes. Assistive technology sets
  // the value through this.
  void SetPosition(std::int32_t position) { MoveTo(position); }
  std::int32_t Min() const { return rules_.Min(); }
  std::int32_t Max() const { return rules_.Max(); }

 signals:
  void Changed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Draws the bar as the style does and, while it has the keyboard focus, a
  // frame around it: a static mark (no blinking thumb), so a finished program
  // stays asleep.
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void sliderChange(SliderChange change) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void OnAction(int action);
  // Applies a step, page or end action by the rules above; false for others.
  bool Step(int action);
  void MoveTo(std::int64_t position);
  // After a rule has moved (or not moved) the position: the thumb follows,
  // and Changed() when the position changed.
  void Moved(bool changed);
  void SyncThumb();
  // While the left button is held in the trough: whether the thumb has
  // reached the pointer, so that the repeated page steps stop.
  bool ThumbReachedPointer() const;

  TScrollPosition rules_;
  TWheelNotches wheel_{120};  // Qt counts 120 units a notch
  bool syncing_ = false;
  std::optional<int> troughPress_;  // x of a left button held in the trough
};

}  // namespace rechtecke
