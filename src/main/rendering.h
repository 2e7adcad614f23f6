#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "main/population.h"
#include "toolkit/raster/tcanvas.h"

class TBitmap;

// Square fill and overlap record fill.
inline constexpr TColor kSquareColor = 255;
inline constexpr TColor kOverlapColor = 0xFF0000;

// The off-screen picture: width x height, filled black by a rectangle drawn
// with the new canvas's black pen and a black brush.
std::unique_ptr<TBitmap> CreateBackBuffer(std::int32_t width, std::int32_t height);

// Draws one layout: on backBuffer a black background with a green frame, then
// on target every square red and after them every overlap record blue, each in
// list order with a green outline, and finally copies the whole backBuffer
// onto picture. The squares and records keep the colours written into them.
// `series` is scratch storage that the caller keeps from call to call.
void DrawLayout(TCanvas& target, TBitmap& backBuffer, TRechtList& squares, TRechtList& overlaps,
                TCanvas& picture, std::vector<TFilledRect>& series);

// The blank picture: backBuffer filled black with whatever pen its canvas
// holds (black before the first layout was drawn, green after), then copied
// onto picture.
void BlankPicture(TBitmap& backBuffer, TCanvas& picture);
