/*
 * Drives an evolutionary search for the layout with the smallest overlap total. Each generation is
 * scored, sorted, drawn and reported, and its best layout then breeds the next one in the same
 * population, unless the target is already reached. Observers that follow the population also
 * receive the totals, the parent's index and the squares' moves, which are recorded only while
 * such an observer is registered. The loop at the end restarts a search and repeats generations
 * until it has ended or the caller stops it.
 */
#include "engine/search.h"

#include <algorithm>
#include <cassert>

#include "engine/parameters.h"
#include "engine/rendering.h"
#include "engine/scoring.h"
#include "engine/selection.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {

// Valid from the start: ten empty layouts and a back buffer of the window's
// picture size, so that nothing can be called too early. The window and the
// tools create both again with their own sizes.
TSearch::TSearch() : backBuffer_(rechtecke::CreateBackBuffer(kPictureWidth, kPictureHeight)) {
  population_.CreatePopulation();
}
TSearch::~TSearch() = default;

void TSearch::CreateBackBuffer(std::int32_t width, std::int32_t height) {
  backBuffer_ = rechtecke::CreateBackBuffer(width, height);
}

void TSearch::BlankPicture(TCanvas& picture) {
  rechtecke::BlankPicture(*backBuffer_, picture);
}

void TSearch::Clear(TCanvas* picture) {
  ClearLayouts();
  if (picture != nullptr) BlankPicture(*picture);
}

// Discards the present layouts before seeding new ones; with a null picture nothing is blanked.
void TSearch::Restart(std::int32_t n, std::int32_t s, std::int32_t width, std::int32_t height,
                      TCanvas* picture) {
  Clear(picture);
  SeedLayouts(n, s, width, height);
}

void TSearch::DrawLayout(std::int32_t index, TCanvas& picture) {
  assert(index >= 0 && index < population_.PopulationSize());
  rechtecke::DrawLayout(*backBuffer_, population_.Layouts[static_cast<std::size_t>(index)], picture,
                        painter_);
}

// The returned BestIndex refers to the generation just scored. After breeding, that slot belongs
// to the next generation, so drawing and notifying must come before Reproduce.
TGenerationRecord TSearch::Evolve(TSearchView& view) {
  const auto size = static_cast<std::size_t>(population_.PopulationSize());
  // 1. The arrays keep their storage from step to step; their values are new.
  totals_.assign(size, 0);
  indices_.assign(size, 0);

  // 2.–4. Score. No overlap record is kept: every total comes straight from
  // the squares' edges, and the painter finds the common rectangles it draws
  // itself.
  CalcLayoutTotals(population_.Layouts, totals_, scoring_);

  // 5. Select.
  if (following_) scored_ = totals_;
  // Reorders the totals in place, which is why scored_ is copied first: observers need them in
  // layout order. The bounds are inclusive, and reading entry 0 afterwards needs at least one
  // layout.
  SortAreas(totals_, indices_, 0, population_.PopulationSize() - 1);
  const TGenerationRecord record{indices_[0], totals_[0]};

  // 6.–7. Show.
  if (TCanvas* picture = view.PictureCanvas()) DrawLayout(record.BestIndex, *picture);
  view.ShowBestTotal(record.BestTotal);
  if (!observers_.empty()) Notify(record);

  // 8. Finish or breed.
  if (record.BestTotal <= target_) {
    view.ShowFinished();
  } else if (following_) {
    // The moves and the parent's index describe the generation being bred, so they reach observers
    // only in the next call's Notify.
    Reproduce(population_.Layouts, record.BestIndex, view.ReadOffspringParams(), random_, moves_);
    parent_ = record.BestIndex;
  } else {
    Reproduce(population_.Layouts, record.BestIndex, view.ReadOffspringParams(), random_);
  }
  return record;
}

// Reserves one move per square of each layout: 10 layouts of 20 squares take 200 entries, all
// kKept at first. A negative count is treated as 0.
void TSearch::StartFollowing(std::int32_t squares) {
  following_ = std::any_of(observers_.begin(), observers_.end(),
                           [](const TFollower& f) { return f.Population; });
  parent_ = -1;
  moves_.assign(following_ ? static_cast<std::size_t>(population_.PopulationSize()) *
                                 static_cast<std::size_t>(std::max(0, squares))
                           : 0,
                TSquareMove::kKept);
}

// Observers must not be added or removed from inside these calls, since the loop walks that same
// list.
void TSearch::Notify(const TGenerationRecord& record) {
  for (const TFollower& f : observers_) {
    if (f.Population && following_) {
      f.Observer->PopulationScored({.Layouts = population_.Layouts,
                                    .Totals = scored_,
                                    .Record = record,
                                    .Parent = parent_,
                                    .Moves = moves_});
    }
    f.Observer->GenerationDone(record);
  }
}

// FollowsPopulation is asked only here and its answer stored. The observer must stay alive until
// it is removed.
void TSearch::AddObserver(TSearchObserver* observer) {
  assert(observer != nullptr);
  observers_.push_back({observer, observer->FollowsPopulation()});
  // Added to a running search, it sees the next generation with no parent.
  if (observers_.back().Population && !following_) StartFollowing(SquareCount());
}

void TSearch::RemoveObserver(TSearchObserver* observer) {
  // Drops every entry of this observer, so one added twice is gone after one call.
  std::erase_if(observers_, [observer](const TFollower& f) { return f.Observer == observer; });
  if (following_ && std::none_of(observers_.begin(), observers_.end(),
                                 [](const TFollower& f) { return f.Population; })) {
    following_ = false;
  }
}

TSearchLoop::TSearchLoop(TSearch& search, const TParameters& setting, std::int32_t width,
                         std::int32_t height, std::int32_t limit, TSearchView& view,
                         std::int32_t target)
    : search_(search), view_(view), limit_(limit), target_(target) {
  search_.SetTarget(target);
  search_.Restart(setting.Numbers, setting.Size, width, height, view_.PictureCanvas());
}

// The reference points to the loop's own record, which the next step overwrites.
const TGenerationRecord& TSearchLoop::Step() {
  assert(!Ended());
  run_.Last = search_.Evolve(view_);
  ++run_.Generations;
  return run_.Last;
}

TSearchRun RunSearch(TSearch& search, const TParameters& setting, std::int32_t width,
                     std::int32_t height, std::int32_t limit, TSearchView& view,
                     const TEachGeneration& each, std::int32_t target) {
  TSearchLoop loop(search, setting, width, height, limit, view, target);
  while (!loop.Ended()) {
    const TGenerationRecord& record = loop.Step();
    // The callback sees generation 1 first. Returning false marks the run as stopped, even if that
    // generation was also the last; an empty callback never stops it.
    if (each && !each(loop.Run().Generations, record)) {
      TSearchRun run = loop.Run();
      run.Stopped = true;
      return run;
    }
  }
  return loop.Run();
}

}  // namespace rechtecke
