#include "experiment/result_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rechtecke;

namespace {

// The kinds of row in the order they came, a letter each (R run, S
// summary, T target, B budget, C comparison, O omnibus, A area, K ranking,
// F Friedman, P post-hoc), and the summaries themselves.
class TRecorded final : public TResultRows {
 public:
  explicit TRecorded(bool distributions) : distributions_(distributions) {}
  bool WantsDistributions() const override { return distributions_; }
  void Run(const TRunResult&) override { Kinds += 'R'; }
  void Summary(const TSettingSummary& row) override {
    Kinds += 'S';
    Summaries.push_back(row);
  }
  void Target(const TTargetRow&) override { Kinds += 'T'; }
  void Budget(const TBudgetRow&) override { Kinds += 'B'; }
  void Comparison(const TComparison&) override { Kinds += 'C'; }
  void Omnibus(const TOmnibusRow&) override { Kinds += 'O'; }
  void Area(const TAreaRow&) override { Kinds += 'A'; }
  void Ranking(const TRankingRow&) override { Kinds += 'K'; }
  void Friedman(const TFriedmanRow&) override { Kinds += 'F'; }
  void PostHoc(const TPostHocRow&) override { Kinds += 'P'; }

  // The kinds with each run of one letter kept once.
  std::string Shape() const {
    std::string shape;
    for (const char k : Kinds) {
      if (shape.empty() || shape.back() != k) shape += k;
    }
    return shape;
  }

  std::string Kinds;
  std::vector<TSettingSummary> Summaries;

 private:
  bool distributions_;
};

}  // namespace

// One pass hands every kind of row over in the files' order: a setting's
// rows once its runs are in, a problem's comparisons and omnibus test after
// its settings (or all comparisons at the end where Holm's family is the
// experiment), the areas and the ranks after every problem. Without the
// distributions the targets, budgets and areas stay out and the summaries
// are the same.
TEST(ResultRows, OnePassInTheFilesOrder) {
  TExperiment e;
  e.Numbers = {20, 24};
  e.Mutates = {0, 1};
  e.Repeat = 3;
  e.MaxGenerations = 500;
  std::vector<TRunResult> runs;
  for (std::int64_t run = 1; run <= 12; ++run) {
    const auto g = static_cast<std::int32_t>(40 * run);
    const std::int32_t total = run % 3 == 0 ? 150 : 0;  // every third unfinished
    runs.push_back({run, total == 0 ? g : 500, total, total == 0, 10, {{1, 900}, {g, total}}});
  }
  const struct {
    THolm Holm;
    bool Distributions;
    const char* Shape;
  } cases[] = {
      {THolm::kProblem, true, "RSTBRSTBCORSTBRSTBCOAKF"},
      {THolm::kExperiment, true, "RSTBRSTBORSTBRSTBOCAKF"},
      {THolm::kProblem, false, "RSRSCORSRSCOKF"},
  };
  std::vector<TSettingSummary> first;
  for (const auto& c : cases) {
    e.Holm = c.Holm;
    TRecorded rows(c.Distributions);
    TRunsInMemory source(runs);
    BuildResults(e, source, {100, 500}, rows);
    EXPECT_EQ(rows.Shape(), c.Shape) << rows.Kinds;
    // Each setting its two targets and each budget of the ladder; an area a
    // search setting; a run, a summary each.
    const auto count = [&rows](char kind) {
      return std::count(rows.Kinds.begin(), rows.Kinds.end(), kind);
    };
    EXPECT_EQ(count('R'), 12);
    EXPECT_EQ(count('S'), 4);
    EXPECT_EQ(count('T'), c.Distributions ? 4 * 2 : 0);
    EXPECT_EQ(count('B'), c.Distributions ? 4 * static_cast<long>(BudgetLadder(500).size()) : 0);
    EXPECT_EQ(count('A'), c.Distributions ? 2 : 0);
    if (first.empty()) first = rows.Summaries;
    ASSERT_EQ(rows.Summaries.size(), first.size());
    for (std::size_t s = 0; s < first.size(); ++s) {
      EXPECT_EQ(rows.Summaries[s].Ert, first[s].Ert);
      EXPECT_EQ(rows.Summaries[s].ErtInterval->Low, first[s].ErtInterval->Low);
      EXPECT_EQ(rows.Summaries[s].ErtInterval->High, first[s].ErtInterval->High);
    }
  }
}
