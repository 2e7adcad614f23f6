#pragma once

#include <cstdint>
#include <vector>

#include "engine/offspring.h"
#include "engine/search.h"
#include "form/history.h"
#include "toolkit/raster/trect.h"

namespace rechtecke {

// What a view of the whole population shows, without Qt: the ten layouts of
// the latest generation as they were scored, each with its total, which of
// them is the best (kept for the next generation), which one the last
// breeding kept and bred the others from, and how that breeding made every
// square of its children. Beside it the generation's mean and worst total,
// generation by generation, for the live curve. It follows a search as its
// observer; the desktop's "Population" window and the page both show it.
class TPopulationModel final : public TSearchObserver {
 public:
  struct TLayout {
    std::int32_t Total = 0;
    std::vector<TRect> Squares;
    std::vector<TSquareMove> Moves;  // Moves[k]: how square k was made
  };

  // The layouts in their order, empty before the first generation and after
  // a delete.
  const std::vector<TLayout>& Layouts() const { return layouts_; }
  // The generation shown (from 1), 0 for none.
  std::int32_t Generation() const { return generation_; }
  // The best layout, and the one whose children the others are (-1 when the
  // population was just seeded).
  std::int32_t Best() const { return best_; }
  std::int32_t Parent() const { return parent_; }
  // The generations' mean (rounded down) and worst totals.
  const THistory& Means() const { return means_; }
  const THistory& Worsts() const { return worsts_; }
  // The common rectangles of the best layout's overlapping pairs, in pair
  // order (0,1), (0,2), ...: what the picture shows blue.
  std::vector<TRect> BestOverlaps() const;
  // Changes with every generation and every clear.
  std::uint64_t Version() const { return version_; }

  // TSearchObserver
  void SearchCleared() override;
  void SearchStarted() override;
  void GenerationDone(const TGenerationRecord& /*record*/) override {}
  bool FollowsPopulation() const override { return true; }
  void PopulationScored(const TScoredPopulation& population) override;

 private:
  std::vector<TLayout> layouts_;
  std::int32_t generation_ = 0;
  std::int32_t best_ = 0;
  std::int32_t parent_ = -1;
  THistory means_;
  THistory worsts_;
  std::uint64_t version_ = 0;
};

}  // namespace rechtecke
