#include "views.h"

namespace rechtecke::web {

namespace {

const char* MoveName(TSquareMove move) {
  switch (move) {
    case TSquareMove::kShifted:
      return "shifted";
    case TSquareMove::kReplaced:
      return "replaced";
    case TSquareMove::kKept:
      break;
  }
  return "kept";
}

// The squares of a layout as the population's views take them: left, top,
// right, bottom, ...
std::vector<std::int32_t> SquareBounds(const TRechtList& layout) {
  std::vector<std::int32_t> squares;
  squares.reserve(static_cast<std::size_t>(layout.Count()) * 4);
  for (std::int32_t k = 0; k < layout.Count(); ++k) {
    const TRect r = layout[k].Bounds();
    squares.insert(squares.end(), {r.Left, r.Top, r.Right, r.Bottom});
  }
  return squares;
}

// What a method holds, in the population's form: the layout it works on
// (random search: its latest) and its best so far, with every square kept,
// {method, generation (its step), best: 1, parent: -1}; null when it has not
// changed since `version`. Versions of a method's steps are negative.
val MethodPopulation(const TMethodRun& method, double version) {
  const double mine = -static_cast<double>(Page().MethodVersion()) - 1;
  if (mine == version) return val::null();
  const TAlgorithm& run = method.Algorithm();
  val layouts = val::array();
  std::vector<TRect> overlaps;
  for (const auto& [layout, total] : {std::pair(run.CurrentLayout(), run.CurrentTotal()),
                                      std::pair(&run.BestLayout(), run.BestTotal())}) {
    if (layout == nullptr || run.Evaluations() == 0) continue;
    val l = val::object();
    l.set("total", total);
    l.set("squares", Copied(SquareBounds(*layout)));
    l.set("moves", Copied(std::vector<std::int32_t>(static_cast<std::size_t>(layout->Count()), 0)));
    layouts.call<void>("push", l);
  }
  const TRechtList& best = run.BestLayout();
  for (std::int32_t a = 0; a < best.Count(); ++a) {
    for (std::int32_t b = a + 1; b < best.Count(); ++b) {
      TRect common;
      if (IntersectRect(common, best[a].Bounds(), best[b].Bounds())) overlaps.push_back(common);
    }
  }
  std::vector<std::int32_t> bounds;
  for (const TRect& r : overlaps) bounds.insert(bounds.end(), {r.Left, r.Top, r.Right, r.Bottom});
  val names = val::array();
  names.set(0, std::string("kept"));
  val v = val::object();
  v.set("version", mine);
  v.set("method", method.Name());
  v.set("generation", Page().Rules().Generations());
  v.set("best", 1);
  v.set("parent", -1);
  v.set("layouts", layouts);
  v.set("moveNames", names);
  v.set("overlaps", Copied(bounds));
  return v;
}

// A line of a history's points, and at most `count` points of a history.
TPoints Points(const std::vector<THistoryPoint>& line) {
  std::vector<std::int32_t> generations, totals;
  for (const THistoryPoint& p : line) {
    generations.push_back(p.Generation);
    totals.push_back(p.BestTotal);
  }
  return {Copied(generations), Copied(totals)};
}

TPoints Sampled(const THistory& history, std::int32_t count) {
  return Points(history.Points().empty() ? std::vector<THistoryPoint>{}
                                         : history.Sample(static_cast<std::size_t>(count)));
}

}  // namespace

val Population(double version) {
  if (const TMethodRun* method = Page().Form().ShownMethod()) {
    return MethodPopulation(*method, version);
  }
  const TPopulationModel& model = Page().Population();
  if (static_cast<double>(model.Version()) == version) return val::null();
  val layouts = val::array();
  for (const TPopulationModel::TLayout& layout : model.Layouts()) {
    std::vector<std::int32_t> squares;
    squares.reserve(layout.Squares.size() * 4);
    for (const TRect& r : layout.Squares)
      squares.insert(squares.end(), {r.Left, r.Top, r.Right, r.Bottom});
    std::vector<std::int32_t> moves;
    moves.reserve(layout.Moves.size());
    for (const TSquareMove move : layout.Moves) moves.push_back(static_cast<std::int32_t>(move));
    val l = val::object();
    l.set("total", layout.Total);
    l.set("squares", Copied(squares));
    l.set("moves", Copied(moves));
    layouts.call<void>("push", l);
  }
  val names = val::array();
  for (const TSquareMove move :
       {TSquareMove::kKept, TSquareMove::kShifted, TSquareMove::kReplaced}) {
    names.set(static_cast<std::uint32_t>(move), std::string(MoveName(move)));
  }
  val v = val::object();
  v.set("version", static_cast<double>(model.Version()));
  v.set("generation", model.Generation());
  v.set("best", model.Best());
  v.set("parent", model.Parent());
  v.set("layouts", layouts);
  v.set("moveNames", names);
  std::vector<std::int32_t> overlaps;
  for (const TRect& r : model.BestOverlaps())
    overlaps.insert(overlaps.end(), {r.Left, r.Top, r.Right, r.Bottom});
  v.set("overlaps", Copied(overlaps));
  return v;
}

namespace {

TScrollPosition PositionOf(const TBarState& bar) {
  TScrollPosition p;
  p.SetParams(bar.Position, bar.Min, bar.Max);
  p.SetPageSize(bar.Max - bar.LastThumb + 1);
  return p;
}

}  // namespace

TThumbPlace Thumb(const TBarState& bar, std::int32_t way, std::int32_t least) {
  const TScrollPosition::TThumb thumb = PositionOf(bar).Thumb(way, least);
  return {thumb.Width, thumb.Left};
}

std::int32_t DragPlace(const TBarState& bar, double x, std::int32_t way, std::int32_t width) {
  return PositionOf(bar).DragPlace(x, way, width);
}

val Pixels() {
  const std::uint8_t* rgba = Page().Rgba();
  if (rgba == nullptr) return val::null();
  return val::global("Uint8ClampedArray")
      .new_(emscripten::typed_memory_view(
          static_cast<std::size_t>(kPictureWidth * kPictureHeight) * 4, rgba));
}

TCurveFrame Curve(std::int32_t count) {
  TCurveFrame c;
  // The best as a staircase, each generation where it fell marked.
  const std::int32_t latest =
      Page().Curve().Points().empty() ? 0 : Page().Curve().Points().back().Generation;
  const TStaircase best =
      Staircase(Page().Improvements(), latest, static_cast<std::size_t>(std::max(2, count)));
  c.Best = Points(best.Line);
  c.Falls = Points(best.Falls);
  // A method holds one layout: its total beside the best, and no worst.
  c.Method = Page().Form().ShownMethod() != nullptr;
  c.Mean = Sampled(c.Method ? Page().Current() : Page().Population().Means(), count);
  static const THistory kNone;
  const THistory& worst = c.Method ? kNone : Page().Population().Worsts();
  const std::vector<THistoryPoint> worstShown = worst.Points().empty()
                                                    ? std::vector<THistoryPoint>{}
                                                    : worst.Sample(static_cast<std::size_t>(count));
  c.Worst = Points(worstShown);
  // The axes as the "Verlauf" window's: to the latest generation, and to
  // the highest of the best and the worst totals drawn.
  double highest = 0;
  for (const auto* line : {&best.Line, &worstShown}) {
    for (const THistoryPoint& p : *line) highest = std::max<double>(highest, p.BestTotal);
  }
  const TCurveAxes axes = CurveAxes(best.Line.empty() ? 0 : best.Line.back().Generation, highest);
  c.XMax = axes.XMax;
  c.YMax = axes.YMax;
  return c;
}

}  // namespace rechtecke::web
