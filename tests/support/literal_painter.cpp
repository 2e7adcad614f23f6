/*
 * Paints a layout back to front: background, squares, then overlaps, so that a later rectangle
 * covers an earlier one.
 */
#include "support/literal_painter.h"

#include "engine/rendering.h"
#include "support/overlap_records.h"

namespace rechtecke {

void DrawRecht(TCanvas& canvas, const TBaseRecht& record) {
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clGreen;
  canvas.Brush.Color = record.Color();
  canvas.Rectangle(record.Left(), record.Top(), record.Right(), record.Bottom());
}

void LiteralDrawLayout(TBitmap& bitmap, const TRechtList& squares) {
  TCanvas& c = bitmap.Canvas();
  c.Brush.Color = clBlack;
  c.Pen.Color = clGreen;
  c.Rectangle(0, 0, bitmap.Width(), bitmap.Height());
  // Taken by value: the colour set here must not reach the caller's layout.
  for (TBaseRecht q : squares.Items()) {
    q.SetColor(kSquareColor);
    DrawRecht(c, q);
  }
  TRechtList records;
  FindLayoutOverlaps(squares, records);
  // FindLayoutOverlaps sets no colour, so each record gets one here.
  for (TBaseRecht record : records.Items()) {
    record.SetColor(kOverlapColor);
    DrawRecht(c, record);
  }
}

}  // namespace rechtecke
