#include "window/timage.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "toolkit/raster/tbitmap.h"
#include "toolkit/raster/tcanvas.h"

namespace rechtecke {

TImage::TImage(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StaticContents);
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas() {
  if (!picture_) {
    picture_ = std::make_unique<TBitmap>(width(), height());
    // Qt repaints only the part of the control that changed, and nothing
    // when the picture stays as it is.
    picture_->Canvas().OnChange = [this](const TRect& area) {
      update(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top);
    };
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  return picture_->Canvas();
}

void TImage::paintEvent(QPaintEvent* event) {
  if (!picture_) return;
  // Read only: writable access would count as a change of the picture.
  const TBitmap& shown = *picture_;
  // The bitmap's pixels are 0xFFRRGGBB words: the layout of Format_RGB32, so
  // the image wraps them without a copy.
  const QImage image(reinterpret_cast<const uchar*>(shown.Bits()), shown.Width(), shown.Height(),
                     qsizetype{shown.Width()} * 4, QImage::Format_RGB32);
  QPainter painter(this);
  painter.drawImage(event->rect(), image, event->rect());
}

}  // namespace rechtecke
