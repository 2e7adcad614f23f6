#include "toolkit/qt/timage.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "toolkit/raster/tbitmap.h"
#include "toolkit/raster/tcanvas.h"

TImage::TImage(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StaticContents);
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas() {
  if (!picture_) {
    picture_ = std::make_unique<TBitmap>(width(), height());
    picture_->Canvas().OnChange = [this] { update(); };
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  return picture_->Canvas();
}

void TImage::paintEvent(QPaintEvent* event) {
  if (!picture_) return;
  // The bitmap's pixels are 0xFFRRGGBB words: the layout of Format_RGB32, so
  // the image wraps them without a copy.
  const QImage image(reinterpret_cast<const uchar*>(picture_->Bits()), picture_->Width(),
                     picture_->Height(), qsizetype{picture_->Width()} * 4, QImage::Format_RGB32);
  QPainter painter(this);
  painter.drawImage(event->rect(), image, event->rect());
}
