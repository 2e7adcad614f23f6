/*
 * Draws one square onto a canvas, green-edged and filled with FColor.
 */
#include "engine/tbaserecht.h"

#include "toolkit/raster/tcanvas.h"

void TBaseRecht::Draw(TCanvas& canvas) const {
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clGreen;
  canvas.Brush.Color = FColor;
  canvas.Rectangle(FLeft, FTop, FRight, FBottom);
}
