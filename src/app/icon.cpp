/*
 * Paints the icon in grid units, later shapes over earlier ones; callers choose the scale.
 */
#include "app/icon.h"

#include <QColor>
#include <QPainter>

namespace rechtecke {

void DrawApplicationIcon(QPainter& painter) {
  painter.fillRect(0, 0, kIconGrid, kIconGrid, Qt::black);
  painter.setPen(QColor(0x00, 0x80, 0x00));
  painter.setBrush(QColor(0xFF, 0x00, 0x00));
  painter.drawRect(3, 3, 17, 17);
  painter.drawRect(12, 12, 17, 17);
  painter.setBrush(QColor(0x00, 0x00, 0xFF));
  // The squares span 3 to 20 and 12 to 29, so they share 12 to 20.
  painter.drawRect(12, 12, 8, 8);
}

}  // namespace rechtecke
