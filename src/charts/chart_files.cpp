/*
 * Renders a widget completely into memory and hands the bytes to WriteFileAtomically in one piece,
 * so a failed PNG encoding throws before the target path is touched.
 */
#include "charts/chart_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>
#include <stdexcept>
#include <string_view>

#include "toolkit/files/atomic_file.h"

void SaveWidgetPicture(QWidget& widget, const QString& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(widget.size());
    svg.setViewBox(widget.rect());
    svg.setTitle(widget.windowTitle());
    // Declared after svg and so destroyed before it: leaving this block ends the painting and
    // completes the document in bytes before they are written.
    QPainter painter(&svg);
    widget.render(&painter);
  } else {
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    widget.render(&painter);
    painter.end();
    if (!image.save(&buffer, "PNG")) {
      throw std::runtime_error("cannot write '" + path.toStdString() + "': PNG encoding failed");
    }
  }
  WriteFileAtomically(path.toStdString(),
                      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
