/*
 * Keeps a copy of the population scored last, and the mean and worst totals of the generations so
 * far. PopulationScored replaces the layouts and adds to both histories, SearchCleared empties
 * them, and BestOverlaps works from the copy alone. Both changes raise version_, which is not
 * reset with the rest, so a reader can compare it to notice new content.
 */
#include "form/population_model.h"

#include <algorithm>

namespace rechtecke {

void TPopulationModel::SearchCleared() {
  layouts_.clear();
  generation_ = 0;
  best_ = 0;
  parent_ = -1;
  means_.Clear();
  worsts_.Clear();
  ++version_;
}

void TPopulationModel::SearchStarted() {
  SearchCleared();
}

void TPopulationModel::PopulationScored(const TScoredPopulation& population) {
  const std::size_t count = population.Layouts.size();
  layouts_.resize(count);
  // Summed in 64 bits, since the totals of many layouts together may exceed the 32 bits that hold
  // one.
  std::int64_t sum = 0;
  std::int32_t worst = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const TRechtList& squares = population.Layouts[i];
    const auto n = static_cast<std::size_t>(squares.Count());
    TLayout& layout = layouts_[i];
    layout.Total = population.Totals[i];
    layout.Squares.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      layout.Squares[k] = squares[static_cast<std::int32_t>(k)].Bounds();
    }
    // Moves holds the moves of all layouts in one row, n for each, so layout i begins at i * n.
    // This needs the same number of squares in every layout: with n = 6, layout 2 takes entries 12
    // to 17.
    const auto moves = population.Moves.subspan(i * n, n);
    layout.Moves.assign(moves.begin(), moves.end());
    sum += layout.Total;
    worst = std::max(worst, layout.Total);
  }
  ++generation_;
  best_ = population.Record.BestIndex;
  parent_ = population.Parent;
  // An empty population still counts as a generation but adds no point, which also keeps the mean
  // from dividing by 0. The mean drops its fraction: totals 10 and 15 give 12.
  if (count > 0) {
    means_.Add(generation_, static_cast<std::int32_t>(sum / static_cast<std::int64_t>(count)));
    worsts_.Add(generation_, worst);
  }
  ++version_;
}

// Takes each pair once, as b starts after a. Three squares over the same spot therefore give three
// rectangles there, one for each pair.
std::vector<TRect> TPopulationModel::BestOverlaps() const {
  std::vector<TRect> overlaps;
  if (layouts_.empty()) return overlaps;
  const std::vector<TRect>& squares = layouts_[static_cast<std::size_t>(best_)].Squares;
  for (std::size_t a = 0; a < squares.size(); ++a) {
    for (std::size_t b = a + 1; b < squares.size(); ++b) {
      TRect common;
      if (IntersectRect(common, squares[a], squares[b])) overlaps.push_back(common);
    }
  }
  return overlaps;
}

}  // namespace rechtecke
