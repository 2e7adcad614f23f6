#include "toolkit/qt/tscrollbar.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>

TScrollBar::TScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt computes the new thumb place for every mouse action and reports it
  // here before it settles; the position rules above are applied instead.
  connect(this, &QAbstractSlider::actionTriggered, this, &TScrollBar::OnAction);
  SyncThumb();
}

void TScrollBar::SetParams(std::int32_t position, std::int32_t min, std::int32_t max) {
  min_ = min;
  max_ = std::max(min, max);
  position_ = std::clamp(position, min_, max_);
  SyncThumb();
}

void TScrollBar::SetPageSize(std::int32_t size) {
  pageSize_ = std::max(1, size);
  SyncThumb();
}

void TScrollBar::SyncThumb() {
  // Qt's thumb covers pageStep of (maximum - minimum + pageStep) units: with
  // the thumb's places running from Min to Max - (PageSize - 1) that is
  // PageSize of the Max - Min + 1 positions.
  syncing_ = true;
  const std::int32_t lastPlace = std::max(min_, max_ - (pageSize_ - 1));
  setRange(min_, lastPlace);
  setPageStep(pageSize_);
  setSingleStep(1);
  setSliderPosition(std::min(position_, lastPlace));
  syncing_ = false;
}

void TScrollBar::MoveTo(std::int64_t position) {
  const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, min_, max_));
  const bool changed = clamped != position_;
  position_ = clamped;
  SyncThumb();
  if (changed) emit Changed();
}

void TScrollBar::OnAction(int action) {
  if (syncing_) return;
  const std::int64_t at = position_;
  switch (action) {
    case SliderSingleStepAdd:
      MoveTo(at + smallChange_);
      break;
    case SliderSingleStepSub:
      MoveTo(at - smallChange_);
      break;
    case SliderPageStepAdd:
      MoveTo(at + largeChange_);
      break;
    case SliderPageStepSub:
      MoveTo(at - largeChange_);
      break;
    case SliderToMinimum:
      MoveTo(min_);
      break;
    case SliderToMaximum:
      MoveTo(max_);
      break;
    case SliderMove:  // dragging: the position is the thumb's place
      MoveTo(sliderPosition());
      break;
    default:
      SyncThumb();
      break;
  }
}

void TScrollBar::keyPressEvent(QKeyEvent* event) {
  const std::int64_t at = position_;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      MoveTo(at - smallChange_);
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      MoveTo(at + smallChange_);
      break;
    case Qt::Key_PageUp:
      MoveTo(at - largeChange_);
      break;
    case Qt::Key_PageDown:
      MoveTo(at + largeChange_);
      break;
    case Qt::Key_Home:
      MoveTo(min_);
      break;
    case Qt::Key_End:
      MoveTo(max_);
      break;
    default:
      QScrollBar::keyPressEvent(event);
      return;
  }
  event->accept();
}

void TScrollBar::wheelEvent(QWheelEvent* event) {
  // One notch (120 units) is one small step; turning away from the user
  // moves towards Min, as it scrolls a view up or left.
  const QPoint delta = event->angleDelta();
  wheelRemainder_ += delta.y() != 0 ? delta.y() : delta.x();
  const int notches = wheelRemainder_ / 120;
  wheelRemainder_ -= notches * 120;
  if (notches != 0) MoveTo(std::int64_t{position_} - std::int64_t{notches} * smallChange_);
  event->accept();
}
