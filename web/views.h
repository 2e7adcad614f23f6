// What the page draws of the search: the population (or what a method
// holds), the picture's pixels and the live curve.
#pragma once

#include "page_window.h"

namespace rechtecke::web {

// The whole population of the latest generation as the engine scored it:
// {generation, best, parent (-1: just seeded), layouts: [{total, squares
// (left, top, right, bottom, ...), moves (their names' indices in
// moveNames)}], moveNames, overlaps (the best layout's common rectangles,
// left, top, right, bottom, ...)}; null when it has not changed since
// `version`.
// A method's run shows what it holds instead: the layout it works on and
// its best.
val Population(double version);

// Where `bar` draws its thumb on a way of `way` pixels, `least` wide at
// least, and the thumb's place where a drag takes its left edge `x` pixels
// into that way: the bar's own rules (TScrollPosition), for the bar as the
// state shows it.
TThumbPlace Thumb(const TBarState& bar, std::int32_t way, std::int32_t least);
std::int32_t DragPlace(const TBarState& bar, double x, std::int32_t way, std::int32_t width);

// The picture's RGBA bytes, a copy of its own; null when the picture has
// not changed since the last call.
val Pixels();

// At most `count` points each of the mean and the worst total by
// generation, the best as a staircase of at most `count` falls, and those
// falls.
TCurveFrame Curve(std::int32_t count);

}  // namespace rechtecke::web
