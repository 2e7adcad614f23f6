#pragma once

#include <QString>

class QWidget;

// Renders a widget (a chart view) into a file by its extension: ".svg" as
// SVG, anything else as PNG. Written by the project's one file rule; throws
// std::runtime_error with one line naming the path when it cannot.
void SaveWidgetPicture(QWidget& widget, const QString& path);
