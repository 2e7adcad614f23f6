#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace rechtecke {

class TBitmap;

// The formats the two save commands write, by a file name's extension
// (lower case, without the dot), and the file dialog's filter for each.
struct TSaveFormat {
  const char* Extension;  // the first one of the filter is the one added
  const char* Filter;
};
// "Bild speichern": Qt's image writers.
QStringList PictureFilters();
// "Diagramm speichern": SVG, PNG, PDF.
QStringList ChartFilters();

// The extension of a path's file name, lower case, or empty: a dot in a
// folder's name is not an extension.
QString FileExtension(const QString& path);

// Which file a save may replace: one the user named (a link is written
// through, as editors do), or one of a folder that a tool keeps as its own,
// which must be a plain file and is never followed (plain_file.h).
enum class TSaveTarget { kUserFile, kFolderFile };

// Renders a widget (a chart view) into a file by its extension: ".svg" as
// SVG, ".png" as PNG, ".pdf" as a vector PDF. Written by the project's one
// file rule; throws std::runtime_error with one line naming the path when it
// cannot, also for another extension (naming the allowed ones).
void SaveWidgetPicture(QWidget& widget, const QString& path,
                       TSaveTarget target = TSaveTarget::kUserFile);

// Writes a picture by its file's extension: ".png", ".jpg" or ".jpeg", or
// ".bmp"; throws as above.
void SaveBitmap(const TBitmap& bitmap, const QString& path);

}  // namespace rechtecke
