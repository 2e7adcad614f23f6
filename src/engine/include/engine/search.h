#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/offspring.h"
#include "engine/parameters.h"
#include "engine/population.h"
#include "engine/random.h"
#include "engine/rendering.h"
#include "engine/scoring.h"
#include "toolkit/raster/tcanvas.h"

namespace rechtecke {

// A best total of this many square pixels or fewer ends the search.
inline constexpr std::int32_t DoneThreshold = 100;

// Whether a best total ends the search: the one finished test of the
// window, the tools and the journal.
constexpr bool Finishes(std::int32_t bestTotal) {
  return bestTotal <= DoneThreshold;
}

// What one generation step found: the layout drawn and its total.
struct TGenerationRecord {
  std::int32_t BestIndex = 0;
  std::int32_t BestTotal = 0;

  bool Finished() const { return Finishes(BestTotal); }
  friend bool operator==(const TGenerationRecord&, const TGenerationRecord&) = default;
};

// Whoever shows the search: the window, or the headless trace tool.
class TSearchView {
 public:
  virtual ~TSearchView() = default;
  // The canvas of the picture control's own picture, or nullptr to leave the
  // drawing out.
  virtual TCanvas* PictureCanvas() = 0;
  // The best total of the generation just drawn.
  virtual void ShowBestTotal(std::int32_t total) = 0;
  // The search has reached DoneThreshold.
  virtual void ShowFinished() = 0;
  // Read when breeding starts.
  virtual TOffspringParams ReadOffspringParams() = 0;
};

// A generation's whole population as it was scored, before breeding
// rewrote it: what a view of every layout shows.
struct TScoredPopulation {
  const std::vector<TRechtList>& Layouts;
  std::span<const std::int32_t> Totals;  // Totals[i]: the total of Layouts[i]
  TGenerationRecord Record;              // the best, kept for the next generation
  // The layout the last breeding kept, whose children the others are; -1
  // for a population just seeded.
  std::int32_t Parent = -1;
  // How the last breeding made each square: Moves[i * n + k] for square k of
  // layout i, n squares a layout; all kKept when seeded.
  std::span<const TSquareMove> Moves;
};

// Who follows the search besides its view, such as a chart of its history.
// Called on the thread that runs the search, inside the step: keep it short.
class TSearchObserver {
 public:
  virtual ~TSearchObserver() = default;
  // The layouts were emptied: the search shown so far is gone.
  virtual void SearchCleared() {}
  // The layouts were seeded: a new search begins.
  virtual void SearchStarted() = 0;
  // A generation step ended with this record.
  virtual void GenerationDone(const TGenerationRecord& record) = 0;
  // Whether it wants PopulationScored, asked once when it is added: only
  // while one does is the population kept for it, so a search followed by
  // none costs what it costs without.
  virtual bool FollowsPopulation() const { return false; }
  // Every generation, just before GenerationDone.
  virtual void PopulationScored(const TScoredPopulation& /*population*/) {}
};

// The evolution engine: the random source, the population, the off-screen
// picture, and the generation step that scores, selects, draws and breeds.
class TSearch {
 public:
  // Ten empty layouts and a black back buffer of the window's picture size.
  TSearch();
  ~TSearch();
  TSearch(const TSearch&) = delete;
  TSearch& operator=(const TSearch&) = delete;

  void CreatePopulation() { population_.CreatePopulation(); }
  void CreateBackBuffer(std::int32_t width, std::int32_t height);

  void ClearLayouts() {
    population_.ClearLayouts();
    for (const TFollower& f : observers_) f.Observer->SearchCleared();
  }
  void SeedLayouts(std::int32_t n, std::int32_t s, std::int32_t width, std::int32_t height) {
    population_.SeedLayouts(n, s, width, height, random_);
    StartFollowing(n);
    for (const TFollower& f : observers_) f.Observer->SearchStarted();
  }
  // Empties every layout and blanks the picture (when one is given): what "Rechtecke löschen" does
  // to the search.
  void Clear(TCanvas* picture);
  // What a press of "Rechtecke erstellen" does before the first generation:
  // Clear, then seed every layout with n squares of half side s. The one
  // start sequence of the window, the tools, the tests and the benchmarks.
  void Restart(std::int32_t n, std::int32_t s, std::int32_t width, std::int32_t height,
               TCanvas* picture);
  void BlankPicture(TCanvas& picture);
  // Draws layout `index` into the back buffer and onto picture.
  void DrawLayout(std::int32_t index, TCanvas& picture);

  // One generation:
  //   1. fresh totals and index arrays, all 0;
  //   2.–4. total the pairwise overlaps of every layout, keeping no
  //      overlap record;
  //   5. select: the least total, the lowest layout index on ties;
  //   6. when the view gives a picture: draw the best layout, its squares
  //      and the common rectangles of its overlapping pairs;
  //   7. show its total;
  //   8. at the target (DoneThreshold unless set) or below, show that the
  //      search is finished; otherwise breed every other layout from the
  //      best.
  TGenerationRecord Evolve(TSearchView& view);
  // The best total at which Evolve stops breeding: DoneThreshold for the
  // window; a tool that asks for less (a layout without overlap) sets it.
  void SetTarget(std::int32_t target) { target_ = target; }

  // Observers, called in the order they were added. Not owned: each is
  // removed before it goes. One that follows the population and is added
  // to a running search sees its next generation, with no parent.
  void AddObserver(TSearchObserver* observer);
  void RemoveObserver(TSearchObserver* observer);

  TPopulation& Population() { return population_; }
  const TPopulation& Population() const { return population_; }
  TRandom& Random() { return random_; }
  const TRandom& Random() const { return random_; }
  TBitmap* BackBuffer() { return backBuffer_.get(); }
  const TBitmap* BackBuffer() const { return backBuffer_.get(); }

 private:
  TRandom random_;
  std::int32_t target_ = DoneThreshold;
  TPopulation population_;
  std::unique_ptr<TBitmap> backBuffer_;
  std::vector<std::int32_t> totals_;
  std::vector<std::int32_t> indices_;
  TScoringScratch scoring_;
  TLayoutPainter painter_;
  struct TFollower {
    TSearchObserver* Observer;
    bool Population;  // its FollowsPopulation()
  };
  void StartFollowing(std::int32_t squares);
  std::int32_t SquareCount() const {
    return population_.Layouts.empty() ? 0 : population_.Layouts.front().Count();
  }
  void Notify(const TGenerationRecord& record);

  std::vector<TFollower> observers_;
  // Whether the search since its seeding keeps, for the observers that
  // follow the population, the totals as scored (selection sorts its own),
  // how the last breeding made each square, and the layout it kept.
  bool following_ = false;
  std::vector<std::int32_t> scored_;
  std::vector<TSquareMove> moves_;
  std::int32_t parent_ = -1;
};

// A view with fixed parameters that shows nothing; it draws into `picture`
// when given one. The tools' searches run with it.
class TFixedView final : public TSearchView {
 public:
  explicit TFixedView(const TOffspringParams& params, TCanvas* picture = nullptr)
      : params_(params), picture_(picture) {}
  TCanvas* PictureCanvas() override { return picture_; }
  void ShowBestTotal(std::int32_t /*total*/) override {}
  void ShowFinished() override {}
  TOffspringParams ReadOffspringParams() override { return params_; }

 private:
  TOffspringParams params_;
  TCanvas* picture_;
};

// How a RunSearch ended.
struct TSearchRun {
  std::int32_t Generations = 0;
  TGenerationRecord Last;
  bool Stopped = false;  // `each` ended it early
};

// One press of "Rechtecke erstellen" and the generations after it, as the
// window's idle time makes them, a step at a time: the constructor restarts
// the search with the setting's squares in a width x height picture (the
// view's, when it has one); each Step makes one generation until the search
// is finished or `limit` steps were made. Front ends that share their thread
// with other work (the page) step it in slices; RunSearch steps it through.
class TSearchLoop {
 public:
  // The search stops at `target` or below (the window's DoneThreshold
  // unless given).
  TSearchLoop(TSearch& search, const TParameters& setting, std::int32_t width, std::int32_t height,
              std::int32_t limit, TSearchView& view, std::int32_t target = DoneThreshold);

  // One generation step; needs !Ended().
  const TGenerationRecord& Step();
  // At least one generation is made, as a press of the button makes one.
  bool Ended() const {
    return run_.Generations > 0 && (run_.Last.BestTotal <= target_ || run_.Generations >= limit_);
  }
  // Generations made so far and the last one's record.
  const TSearchRun& Run() const { return run_; }

 private:
  TSearch& search_;
  TSearchView& view_;
  std::int32_t limit_;
  std::int32_t target_;
  TSearchRun run_;
};

// The whole of a TSearchLoop. `each`, when given, sees every step (numbered
// from 1) and may end the run early by returning false. The one search loop
// of the tools and the tests.
using TEachGeneration = std::function<bool(std::int32_t, const TGenerationRecord&)>;
TSearchRun RunSearch(TSearch& search, const TParameters& setting, std::int32_t width,
                     std::int32_t height, std::int32_t limit, TSearchView& view,
                     const TEachGeneration& each = nullptr, std::int32_t target = DoneThreshold);

}  // namespace rechtecke
