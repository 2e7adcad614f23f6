#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>

#include "engine/search.h"
#include "form/population_model.h"

class QLabel;

namespace rechtecke {

class TLayoutView;

// The window "Population": the ten layouts of the search's latest
// generation as small pictures, each with its number and total, the best
// (kept for the next generation) and the parent (whose children the others
// are) marked, and in every child the squares that breeding threw to a new
// place apart from those it only shifted. The same view as the page's, from
// the same model (TPopulationModel), with the page's German words.
//
// It follows the search as its observer; the pictures are redrawn from a
// timer, at most ten times a second, which stops when no generation comes
// in, so a finished program sleeps.
class TPopulationWindow : public QWidget, private TSearchObserver {
  Q_OBJECT

 public:
  // Follows `search`, which outlives it.
  explicit TPopulationWindow(TSearch& search, QWidget* parent = nullptr);
  ~TPopulationWindow() override;

  const TPopulationModel& Model() const { return model_; }
  bool Redrawing() const { return timer_.isActive(); }
  // Shows the model now, as the timer would.
  void Redraw();
  // What the window says of layout i (0 to 9) and of the generation.
  QString LayoutName(std::size_t i) const;
  QString Line() const;

 private:
  // TSearchObserver: forwarded to the model.
  void SearchCleared() override;
  void SearchStarted() override;
  void GenerationDone(const TGenerationRecord& record) override;
  bool FollowsPopulation() const override { return true; }
  void PopulationScored(const TScoredPopulation& population) override;
  void Tick();

  TSearch& search_;
  TPopulationModel model_;
  std::array<TLayoutView*, kPopulationSize> views_{};
  QLabel* line_ = nullptr;
  QTimer timer_;
  std::uint64_t shown_ = ~std::uint64_t{0};
};

}  // namespace rechtecke
