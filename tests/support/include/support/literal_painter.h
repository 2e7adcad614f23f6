#pragma once

#include "engine/population.h"
#include "engine/tbaserecht.h"
#include "toolkit/raster/tbitmap.h"
#include "toolkit/raster/tcanvas.h"

namespace rechtecke {

// The literal painter: a layout drawn one rectangle at a time through the
// canvas, as the engine's painter must draw it, for tests to compare pixels
// with and benchmarks to measure against.

// Pen width 1, pen green, brush the record's colour, then the rectangle of
// its edges. The canvas keeps that pen and brush afterwards.
void DrawRecht(TCanvas& canvas, const TBaseRecht& record);

// The background, each square in list order, then the common rectangle of
// every overlapping pair in pair order.
void LiteralDrawLayout(TBitmap& bitmap, const TRechtList& squares);

}  // namespace rechtecke
