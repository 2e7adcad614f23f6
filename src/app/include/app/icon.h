#pragma once

class QPainter;

namespace rechtecke {

// The program's icon, drawn on a 32 x 32 grid: two red squares with green
// outlines on black, their overlap blue. The window's icon is this drawing at
// 32 pixels; the installed icons (PNG at 16 to 256 pixels and SVG) are made
// from it at build time by rechtecke-icon.
void DrawApplicationIcon(QPainter& painter);

// The grid the drawing is made on.
inline constexpr int kIconGrid = 32;

}  // namespace rechtecke
