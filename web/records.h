// The records that cross from the module to the scripts: each a struct
// bound as an embind value_object (records.cpp), so that the scripts get a
// plain object with these fields and nothing to free. web/rechtecke.d.ts
// describes them for the scripts' type check. A number that may be missing
// (an empty cell of summary.csv) is a val holding a number or null; a
// series of numbers is a val holding a typed array of its own.
#pragma once

#include <emscripten/val.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/parameters.h"

namespace rechtecke::web {

using emscripten::val;

// A bar as the page draws it.
struct TBarState {
  std::int32_t Position = 0, Min = 0, Max = 0;
  std::int32_t Thumb = 0, LastThumb = 0;  // the thumb's place, and the last it can take
  std::string Label;                      // the value label beside it
};

// Where a bar draws its thumb (TScrollPosition::TThumb), in pixels.
struct TThumbPlace {
  std::int32_t Width = 0, Left = 0;
};

// What the bars' problem allows: the words' key that says it, the least
// total a layout can have, and whether the target is out of reach.
struct TProblemState {
  std::string Key;
  double TotalAtLeast = 0;
  bool Unreachable = false;
  std::int32_t Numbers = 0, Size = 0;  // the problem's N and S, for the words' places
};

// What the page shows besides the picture.
struct TPageState {
  std::array<TBarState, kParameters.size()> Bars;
  std::string Area;    // the total's label
  std::string Status;  // the words' key of the status line
  bool Red = false, Running = false, OverBudget = false;
  std::int32_t Budget = 0, Generations = 0;
  double StartState = 0, RandomState = 0;
  bool Shown = false;  // a search is shown
  std::string Link;
  std::int32_t Speed = 0;
  bool Paused = false;
  std::int32_t Lesson = 0;
  TProblemState Problem;
  std::string Method, ShownMethod;  // "ea": the window's search; "": none shown
  double Evaluations = 0;
};

// A line of points: generations and totals, two Int32Arrays.
struct TPoints {
  val Generations = val::null(), Totals = val::null();
};

// The live curve: the best as a staircase with its falls, the mean (for a
// method: what it holds) and the worst.
struct TCurveFrame {
  TPoints Best, Falls, Mean, Worst;
  bool Method = false;
  double XMax = 10, YMax = 1000;  // the axes' ends (CurveAxes)
};

// A run as it crosses from a worker to the page; its history as
// generation, total, generation, total, ... in an Int32Array.
struct TRunRecord {
  double Run = 0;
  std::int32_t Generations = 0, BestTotal = 0;
  bool Finished = false;
  double Microseconds = 0;
  val History = val::null();
};

// A setting's figures as summary.csv holds them; null where its cell is
// empty.
struct TSummaryRecord {
  double Runs = 0, Finished = 0;
  val SuccessRate = val::null(), SuccessLow = val::null(), SuccessHigh = val::null();
  val Ert = val::null(), ErtLow = val::null(), ErtHigh = val::null();
  val MedianAll = val::null(), MedianAllLow = val::null(), MedianAllHigh = val::null();
  // What an infinite figure says of itself: the words' key of "no run
  // finished" or of "not all runs finished".
  std::string InfinityKey;
};

// What a comparison of A and B says: they cannot be told apart, or the
// runs of one tend to need fewer generations (or evaluations).
enum class TVerdict { kApart, kAFewer, kBFewer };

// Two settings compared as comparison.csv compares them, and the verdict.
struct TComparisonRecord {
  TSummaryRecord SummaryA, SummaryB;
  double P = 1, A12 = 0.5, A12Low = 0, A12High = 1;
  bool PBelow = false;  // P as shown: "p < PShown", or "p = PShown" (ShownP)
  double PShown = 1;
  val Ratio = val::null(), RatioLow = val::null(), RatioHigh = val::null();
  std::string RatioInfinityKey;  // as a summary's InfinityKey, for the ratio
  TVerdict Verdict = TVerdict::kApart;
};

// Why a field's text is refused, for the page to say in its language: the
// word that names the field, its range, the text as typed (escaped, cut
// short), and whether it was refused for a leading zero.
struct TFieldError {
  std::string Field;
  double Min = 0, Max = 0;
  std::string Text;
  bool LeadingZero = false;
};

}  // namespace rechtecke::web
