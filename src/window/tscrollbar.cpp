#include "window/tscrollbar.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>

namespace rechtecke {

TScrollBar::TScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt computes the new thumb place for every mouse action and reports it
  // here before it settles; the position rules above are applied instead.
  connect(this, &QAbstractSlider::actionTriggered, this, &TScrollBar::OnAction);
  SyncThumb();
}

void TScrollBar::SetParams(std::int32_t position, std::int32_t min, std::int32_t max) {
  rules_.SetParams(position, min, max);
  SyncThumb();
}

void TScrollBar::SetPageSize(std::int32_t size) {
  rules_.SetPageSize(size);
  SyncThumb();
}

void TScrollBar::SyncThumb() {
  // Qt's thumb covers pageStep of (maximum - minimum + pageStep) units: with
  // the thumb's places running from Min to Max - (PageSize - 1) that is
  // PageSize of the Max - Min + 1 positions.
  const bool outer = !syncing_;
  syncing_ = true;
  setRange(rules_.Min(), rules_.LastThumbPlace());
  setPageStep(rules_.PageSize());
  setSingleStep(1);
  setSliderPosition(rules_.ThumbPlace());
  setValue(rules_.ThumbPlace());
  if (outer) syncing_ = false;
}

void TScrollBar::sliderChange(SliderChange change) {
  QScrollBar::sliderChange(change);
  if (syncing_) return;
  // A change that did not come through the rules: the context menu's
  // "Scroll here" (a setValue to the place under the pointer), or a setValue
  // or setRange from elsewhere. A new value is taken as a thumb place; any
  // other change is undone.
  if (change == SliderValueChange && value() != rules_.ThumbPlace()) {
    MoveTo(value());
  } else if (change != SliderValueChange) {
    SyncThumb();
  }
}

bool TScrollBar::ThumbReachedPointer() const {
  if (!troughPress_) return false;
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.sliderPosition = rules_.ThumbPlace();
  option.sliderValue = rules_.ThumbPlace();
  const QRect thumb =
      style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  return *troughPress_ >= thumb.left() && *troughPress_ <= thumb.right();
}

void TScrollBar::mousePressEvent(QMouseEvent* event) {
  troughPress_.reset();
  if (event->button() == Qt::LeftButton) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QStyle::SubControl hit = style()->hitTestComplexControl(
        QStyle::CC_ScrollBar, &option, event->position().toPoint(), this);
    if (hit == QStyle::SC_ScrollBarAddPage || hit == QStyle::SC_ScrollBarSubPage) {
      troughPress_ = event->position().toPoint().x();
    }
  }
  QScrollBar::mousePressEvent(event);
}

void TScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  troughPress_.reset();
  QScrollBar::mouseReleaseEvent(event);
}

void TScrollBar::MoveTo(std::int64_t position) {
  Moved(rules_.MoveTo(position));
}

void TScrollBar::Moved(bool changed) {
  SyncThumb();
  if (!changed) return;
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, rules_.Position());
    QAccessible::updateAccessibility(&event);
  }
  emit Changed();
}

bool TScrollBar::Step(int action) {
  using TAction = TScrollPosition::TAction;
  TAction rule{};
  switch (action) {
    case SliderSingleStepAdd:
      rule = TAction::kStepAdd;
      break;
    case SliderSingleStepSub:
      rule = TAction::kStepSub;
      break;
    case SliderPageStepAdd:
      rule = TAction::kPageAdd;
      break;
    case SliderPageStepSub:
      rule = TAction::kPageSub;
      break;
    case SliderToMinimum:
      rule = TAction::kToMin;
      break;
    case SliderToMaximum:
      rule = TAction::kToMax;
      break;
    default:
      return false;
  }
  Moved(rules_.Apply(rule));
  return true;
}

void TScrollBar::OnAction(int action) {
  if (syncing_) return;
  const bool page = action == SliderPageStepAdd || action == SliderPageStepSub;
  if (action == SliderMove && isSliderDown()) {
    Moved(rules_.DragTo(sliderPosition()));  // dragging: the position is the thumb's place
  } else if (page && troughPress_ && ThumbReachedPointer()) {
    setRepeatAction(SliderNoAction);  // held in the trough: arrived
    SyncThumb();
  } else if (!Step(action)) {
    SyncThumb();  // a jump Qt makes of its own accord: not a rule of this bar
  }
}

void TScrollBar::keyPressEvent(QKeyEvent* event) {
  std::optional<TBarKey> key;
  switch (event->key()) {
    case Qt::Key_Left:
      key = TBarKey::kLeft;
      break;
    case Qt::Key_Up:
      key = TBarKey::kUp;
      break;
    case Qt::Key_Right:
      key = TBarKey::kRight;
      break;
    case Qt::Key_Down:
      key = TBarKey::kDown;
      break;
    case Qt::Key_PageUp:
      key = TBarKey::kPageUp;
      break;
    case Qt::Key_PageDown:
      key = TBarKey::kPageDown;
      break;
    case Qt::Key_Home:
      key = TBarKey::kHome;
      break;
    case Qt::Key_End:
      key = TBarKey::kEnd;
      break;
    default:
      break;
  }
  if (key) {
    Moved(rules_.Apply(ActionForKey(*key)));
    event->accept();
  } else {
    QScrollBar::keyPressEvent(event);
  }
}

void TScrollBar::wheelEvent(QWheelEvent* event) {
  // One notch is one small step; turning away from the user moves towards
  // Min, as it scrolls a view up or left.
  const QPoint delta = event->angleDelta();
  const std::int32_t notches = wheel_.Add(delta.y() != 0 ? delta.y() : delta.x());
  if (notches != 0) Moved(rules_.Wheel(notches));
  event->accept();
}

void TScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (!hasFocus()) return;
  // A frame in the selection colour just inside the bar's edge. The style's
  // own focus frame is a faint tint under Fusion, too faint to find at a
  // glance among four bars.
  QPainter painter(this);
  constexpr int kFrame = 2;
  const QColor colour = palette().color(QPalette::Highlight);
  const int w = width();
  const int h = height();
  painter.fillRect(0, 0, w, kFrame, colour);
  painter.fillRect(0, h - kFrame, w, kFrame, colour);
  painter.fillRect(0, kFrame, kFrame, h - 2 * kFrame, colour);
  painter.fillRect(w - kFrame, kFrame, kFrame, h - 2 * kFrame, colour);
}

}  // namespace rechtecke
