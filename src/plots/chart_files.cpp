/*
 * Turns a widget or a bitmap into the bytes of a graphics file and saves them. The path's
 * extension alone picks the format, and an unsupported one throws before anything is written.
 * Bytes are gathered in memory first and then handed whole to one of two atomic writers; only a
 * bitmap's PNG bypasses this and is left to WritePng.
 */
#include "plots/chart_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QWidget>
#include <stdexcept>
#include <string_view>

#include "toolkit/files/atomic_file.h"
#include "toolkit/files/plain_file.h"
#include "toolkit/raster/png_file.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {

namespace {

constexpr TSaveFormat kPictureFormats[] = {
    {"png", "PNG-Bild (*.png)"}, {"jpg", "JPEG-Bild (*.jpg *.jpeg)"}, {"bmp", "BMP-Bild (*.bmp)"}};
constexpr TSaveFormat kChartFormats[] = {
    {"svg", "SVG-Grafik (*.svg)"}, {"png", "PNG-Bild (*.png)"}, {"pdf", "PDF-Dokument (*.pdf)"}};

template <std::size_t N>
QStringList Filters(const TSaveFormat (&formats)[N]) {
  QStringList filters;
  for (const TSaveFormat& f : formats) filters << QString::fromUtf8(f.Filter);
  return filters;
}

// Never returns, so callers may rely on a supported format in the code after it.
[[noreturn]] void Refuse(const QString& path, const char* allowed) {
  throw std::runtime_error(QStringLiteral("„%1“ wird nicht gespeichert: erlaubt sind %2")
                               .arg(QFileInfo(path).fileName(), QString::fromUtf8(allowed))
                               .toStdString());
}

void Write(const QString& path, const QByteArray& bytes,
           TSaveTarget target = TSaveTarget::kUserFile) {
  const std::string_view content(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (target == TSaveTarget::kFolderFile) {
    WritePlainFileAtomically(path.toStdString(), content);
  } else {
    WriteFileAtomically(path.toStdString(), content);
  }
}

// Encodes into memory, so a failure throws while the file at path is still untouched; path serves
// only the message.
QByteArray Encoded(const QImage& image, const char* format, const QString& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format)) {
    throw std::runtime_error("cannot write '" + path.toStdString() + "': " + format +
                             " encoding failed");
  }
  return bytes;
}

}  // namespace

QStringList PictureFilters() {
  return Filters(kPictureFormats);
}

QStringList ChartFilters() {
  return Filters(kChartFormats);
}

QString FileExtension(const QString& path) {
  // Takes what follows the last dot, in lower case: "a.b.PNG" gives "png", and a name without a
  // dot gives an empty string, which both save functions refuse.
  return QFileInfo(path).suffix().toLower();
}

void SaveWidgetPicture(QWidget& widget, const QString& path, TSaveTarget target) {
  const QString extension = FileExtension(path);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (extension == QLatin1String("svg")) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(widget.size());
    svg.setViewBox(widget.rect());
    svg.setTitle(widget.windowTitle());
    // Declared after its device, the painter is destroyed first, which ends the drawing; the
    // closing brace thus completes the bytes before Write reads them.
    QPainter painter(&svg);
    widget.render(&painter);
  } else if (extension == QLatin1String("pdf")) {
    // One page of the widget's size at 72 dots per inch: a pixel is a
    // point, and lines and text stay vectors.
    QPdfWriter pdf(&buffer);
    pdf.setResolution(72);
    // The empty margins let the drawing start at the page's corner, so a 960 by 640 widget fills a
    // page of 960 by 640 points.
    pdf.setPageLayout(QPageLayout(QPageSize(widget.size(), QPageSize::Point), QPageLayout::Portrait,
                                  QMarginsF()));
    pdf.setTitle(widget.windowTitle());
    pdf.setCreator(QStringLiteral("rechtecke"));
    QPainter painter(&pdf);
    widget.render(&painter);
  } else if (extension == QLatin1String("png")) {
    QImage image(widget.size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so whatever the widget leaves unpainted needs a
    // defined colour.
    image.fill(Qt::white);
    QPainter painter(&image);
    widget.render(&painter);
    // The image is encoded while the painter is still in scope, so painting must be ended
    // explicitly here.
    painter.end();
    bytes = Encoded(image, "PNG", path);
  } else {
    Refuse(path, ".svg, .png, .pdf");
  }
  Write(path, bytes, target);
}

void SaveBitmap(const TBitmap& bitmap, const QString& path) {
  const QString extension = FileExtension(path);
  if (extension == QLatin1String("png")) {
    WritePng(path.toStdString(), bitmap);
    return;
  }
  const char* format = extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")
                           ? "JPEG"
                       : extension == QLatin1String("bmp") ? "BMP"
                                                           : nullptr;
  if (format == nullptr) Refuse(path, ".png, .jpg, .jpeg, .bmp");
  // The bitmap's pixels are 0xFFRRGGBB words, Format_RGB32's layout.
  const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                     qsizetype{bitmap.Width()} * 4, QImage::Format_RGB32);
  Write(path, Encoded(image, format, path));
}

}  // namespace rechtecke
