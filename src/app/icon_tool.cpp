// rechtecke-icon: writes the program's icon for installation, from the same
// drawing as the window's icon.
//   rechtecke-icon FOLDER
// makes FOLDER/SIZExSIZE/apps/rechtecke.png for 16, 32, 48, 64, 128 and 256
// and FOLDER/scalable/apps/rechtecke.svg: the layout of the hicolor theme.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "app/icon.h"

using namespace rechtecke;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rechtecke-icon FOLDER\n");
    return 2;
  }
  // Set before the application is built, which reads it then; so the tool needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    out.mkpath(folder);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // The cast keeps the fraction: 48 pixels give 1.5, and 16 give 0.5 where integer division
    // would give 0.
    painter.scale(size / double(kIconGrid), size / double(kIconGrid));
    DrawApplicationIcon(painter);
    // Painting has to end before the image is saved.
    painter.end();
    if (!image.save(out.filePath(folder + QStringLiteral("/rechtecke.png")))) {
      std::fprintf(stderr, "rechtecke-icon: cannot write the %d-pixel icon\n", size);
      return 1;
    }
  }
  // The generator opens its file but does not create folders.
  out.mkpath(QStringLiteral("scalable/apps"));
  QSvgGenerator svg;
  svg.setFileName(out.filePath(QStringLiteral("scalable/apps/rechtecke.svg")));
  svg.setSize(QSize(kIconGrid, kIconGrid));
  // Equal to the size, so one grid unit is one unit of the SVG.
  svg.setViewBox(QRect(0, 0, kIconGrid, kIconGrid));
  svg.setTitle(QStringLiteral("Rechtecke"));
  QPainter painter(&svg);
  DrawApplicationIcon(painter);
  // Ending the painter completes the SVG; it returns false if painting never began, for instance
  // because the file could not be opened.
  return painter.end() ? 0 : 1;
}
