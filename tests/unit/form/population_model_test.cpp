/*
 * Runs the same search twice, once with a TPopulationModel attached as observer and once without,
 * and checks the model in a callback that gets each generation's record. The callback carries the
 * best index and its squares over to the next generation, where they serve as the expected parent.
 * At the end the records and the random state of both runs must be equal.
 */
#include "form/population_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "algorithms/algorithm.h"
#include "experiment/experiment.h"
#include "experiment/folder_reader.h"
#include "experiment/run.h"
#include "experiment/run_experiment.h"
#include "experiment/sliced_runs.h"
#include "form/form_rules.h"
#include "form/history.h"
#include "form/lesson.h"
#include "form/link.h"
#include "form/pace.h"
#include "form/recorded_form.h"
#include "form/scroll_position.h"
#include "form/words.h"
#include "support/overlap_records.h"
#include "support/recording_view.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {
namespace {

// The model of the whole population follows a search generation by
// generation: the layouts as they were scored with their totals (held
// against the literal overlap records), the best as selection names it, the
// parent as the last breeding kept it, the children's squares as bred from
// it; and the search runs as it runs without the model.
TEST(PopulationModel, ShowsEveryLayoutAsScoredAndHowItWasBred) {
  constexpr std::int32_t kGenerations = 60;
  const TOffspringParams params{20, 10, 25, kPictureWidth, kPictureHeight};
  // Each call builds its own TSearch, so both runs start alike. The random state is returned with
  // the records because it would also show a model that drew numbers from the search's generator
  // without changing a record.
  const auto run = [&](TPopulationModel* model, auto each) {
    TSearch search;
    if (model != nullptr) search.AddObserver(model);
    TRecordingView view(params);
    std::vector<TGenerationRecord> records;
    RunSearch(search, {.Numbers = 30, .Size = 25}, kPictureWidth, kPictureHeight, kGenerations,
              view, [&](std::int32_t g, const TGenerationRecord& record) {
                records.push_back(record);
                each(g, record);
                return true;
              });
    if (model != nullptr) search.RemoveObserver(model);
    return std::pair(records, search.Random().State());
  };

  TPopulationModel model;
  std::vector<TRect> parentSquares;
  // -1 stands for no parent, which is what the model must report in the first generation.
  std::int32_t previousBest = -1;
  const auto followed = run(&model, [&](std::int32_t g, const TGenerationRecord& record) {
    // A failed ASSERT leaves only this callback, not the test: the search goes on, and the values
    // kept for the next generation stay as they were.
    ASSERT_EQ(model.Generation(), g);
    ASSERT_EQ(model.Layouts().size(), 10u);
    EXPECT_EQ(model.Best(), record.BestIndex);
    EXPECT_EQ(model.Parent(), previousBest);
    std::int64_t sum = 0;
    std::int32_t worst = 0;
    for (std::size_t i = 0; i < 10; ++i) {
      const TPopulationModel::TLayout& layout = model.Layouts()[i];
      ASSERT_EQ(layout.Squares.size(), 30u);
      TRechtList squares, overlaps;
      // The squares are copied into a TRechtList so that the total can be worked out from the
      // overlap search, apart from the model's own figure.
      for (const TRect& r : layout.Squares) {
        TBaseRecht square;
        square.SetLeft(r.Left);
        square.SetTop(r.Top);
        square.SetRight(r.Right);
        square.SetBottom(r.Bottom);
        squares.Add(square);
      }
      FindLayoutOverlaps(squares, overlaps);
      std::int32_t total = 0;
      for (const TBaseRecht& o : overlaps.Items()) {
        // Adds width times height of each overlap: one from 10 to 14 across and 3 to 8 down adds 4
        // * 5 = 20.
        total += (o.Right() - o.Left()) * (o.Bottom() - o.Top());
      }
      EXPECT_EQ(layout.Total, total) << g << " " << i;
      EXPECT_GE(layout.Total, record.BestTotal);
      sum += layout.Total;
      worst = std::max(worst, layout.Total);
      for (std::size_t k = 0; k < 30; ++k) {
        const TSquareMove move = layout.Moves[k];
        // In the first generation nothing was bred yet, and later the parent stays unchanged in
        // its own slot, so in both cases each square counts as kept.
        if (previousBest < 0 || static_cast<std::int32_t>(i) == previousBest) {
          EXPECT_EQ(move, TSquareMove::kKept);
        } else if (move == TSquareMove::kShifted) {
          // A shift moves the centre by at most V on each axis.
          const TRect& from = parentSquares[k];
          EXPECT_LE(std::abs(layout.Squares[k].Left - from.Left), params.V) << g << " " << i;
          EXPECT_LE(std::abs(layout.Squares[k].Top - from.Top), params.V);
        } else {
          EXPECT_EQ(move, TSquareMove::kReplaced);
        }
      }
    }
    // The mean is cut to a whole number by integer division: a sum of 1239 over the 10 layouts
    // gives 123.
    EXPECT_EQ(model.Means().Points().back(),
              (THistoryPoint{g, static_cast<std::int32_t>(sum / 10)}));
    EXPECT_EQ(model.Worsts().Points().back(), (THistoryPoint{g, worst}));
    // Must come after the checks above, which still need the previous generation's values. The
    // squares are copied because the model will hold the next generation's layouts by the time
    // they are compared.
    previousBest = record.BestIndex;
    parentSquares = model.Layouts()[static_cast<std::size_t>(record.BestIndex)].Squares;
  });
  const auto alone = run(nullptr, [](std::int32_t, const TGenerationRecord&) {});
  EXPECT_EQ(followed, alone);
  EXPECT_EQ(model.Means().Points().size(), static_cast<std::size_t>(kGenerations));
}

}  // namespace
}  // namespace rechtecke
