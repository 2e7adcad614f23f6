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

// The picture's RGBA bytes, a copy of its own; null when the picture has
// not changed since the last call.
val Pixels();

// At most `count` points each of the mean and the worst total by
// generation, the best as a staircase of at most `count` falls, and those
// falls.
TCurveFrame Curve(std::int32_t count);

}  // namespace rechtecke::web
