// The program body: the application, its one window, the event loop.

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "main/tform1.h"
#include "toolkit/qt/fonts.h"

namespace {

// 32 x 32: two red squares with green outlines on black, their overlap blue.
QIcon ApplicationIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::black);
  QPainter painter(&pixmap);
  painter.setPen(QColor(0x00, 0x80, 0x00));
  painter.setBrush(QColor(0xFF, 0x00, 0x00));
  painter.drawRect(3, 3, 17, 17);
  painter.drawRect(12, 12, 17, 17);
  painter.setBrush(QColor(0x00, 0x00, 0xFF));
  painter.drawRect(12, 12, 8, 8);
  return QIcon(pixmap);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setWindowIcon(ApplicationIcon());
  RegisterTahoma();

  TForm1 Form1;
  Form1.show();
  return QApplication::exec();
}
