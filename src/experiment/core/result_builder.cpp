#include <algorithm>
#include <utility>

#include "experiment/curves.h"
#include "experiment/numbers.h"
#include "experiment/result_rows.h"
#include "experiment/setting_runs.h"

namespace rechtecke {

namespace {

// One setting's runs against each target: how many reached it, and the
// generations spent on it (up to reaching it, or the whole run).
class TTargetCounts {
 public:
  explicit TTargetCounts(const std::vector<std::int32_t>& targets)
      : targets_(targets), reached_(targets.size(), 0), spent_(targets.size(), 0) {}

  void Add(const TRunResult& r) {
    for (std::size_t t = 0; t < targets_.size(); ++t) {
      if (const auto at = ReachedAt(r, targets_[t])) {
        ++reached_[t];
        spent_[t] += *at;
      } else {
        spent_[t] += r.Generations;
      }
    }
  }

  // The setting's rows, and a fresh count for the next one.
  void Take(const TSetting& setting, TResultRows& rows) {
    for (std::size_t t = 0; t < targets_.size(); ++t) {
      rows.Target({setting, targets_[t], reached_[t], ExpectedRunningTime(spent_[t], reached_[t])});
    }
    std::fill(reached_.begin(), reached_.end(), 0);
    std::fill(spent_.begin(), spent_.end(), 0);
  }

 private:
  const std::vector<std::int32_t>& targets_;
  std::vector<std::int64_t> reached_;
  std::vector<double> spent_;
};

// The ranks across problems, gathered a problem at a time: each search
// setting's rank sum of its ERT, and the Friedman sums over the problems
// where every setting has runs.
class TRanking {
 public:
  explicit TRanking(std::size_t settings) : rankSum_(settings, 0), counted_(settings, 0) {}

  // One problem's outcomes, in the order of its settings.
  void Add(const std::vector<TSettingComparison>& outcomes) {
    std::vector<double> erts;
    std::vector<std::size_t> which;
    for (std::size_t j = 0; j < outcomes.size(); ++j) {
      if (!outcomes[j].HasRuns) continue;
      erts.push_back(outcomes[j].Ert);
      which.push_back(j);
    }
    const std::vector<double> ranks = MidRanks(erts);
    for (std::size_t k = 0; k < which.size(); ++k) {
      rankSum_[which[k]] += ranks[k];
      ++counted_[which[k]];
    }
    if (which.size() == outcomes.size()) friedman_.Add(erts);
  }

  void Put(const TExperiment& experiment, TResultRows& rows) const {
    for (std::size_t j = 0; j < rankSum_.size(); ++j) {
      rows.Ranking({experiment.SettingAt(j),
                    counted_[j] > 0 ? std::optional(rankSum_[j] / static_cast<double>(counted_[j]))
                                    : std::nullopt,
                    counted_[j]});
    }
    const std::optional<TFriedmanTest> test = friedman_.Test();
    const auto k = static_cast<int>(rankSum_.size());
    const auto n = static_cast<std::int64_t>(friedman_.Blocks());
    rows.Friedman({k, n, test, test ? CriticalDifference(k, n) : 0.0});
    // Nemenyi's comparison of every pair, by their mean ranks over the
    // Friedman test's problems; only after a significant test of at most
    // kMaxPairwiseSettings settings.
    if (!test || test->P >= kLevel || rankSum_.size() > kMaxPairwiseSettings) return;
    const std::vector<double>& sums = friedman_.RankSums();
    for (std::size_t i = 0; i < sums.size(); ++i) {
      for (std::size_t j = i + 1; j < sums.size(); ++j) {
        const double ri = sums[i] / static_cast<double>(n), rj = sums[j] / static_cast<double>(n);
        const double p = NemenyiP(ri, rj, k, n);
        rows.PostHoc({experiment.SettingAt(i), experiment.SettingAt(j), ri, rj, p, p < kLevel});
      }
    }
  }

 private:
  std::vector<double> rankSum_;
  std::vector<std::int64_t> counted_;
  TFriedmanSums friedman_;
};

// The rows of one pass: the state that lasts across problems, and one
// problem's at a time.
class TResultBuilder {
 public:
  TResultBuilder(const TExperiment& experiment, TRunSource& runs,
                 const std::vector<std::int32_t>& targets, TResultRows& rows)
      : experiment_(experiment),
        runs_(runs),
        rows_(rows),
        distributions_(rows.WantsDistributions()),
        targets_(!distributions_ || !targets.empty() ? targets : DefaultTargets(experiment, runs)),
        ecdfTargets_(distributions_ ? ProblemEcdfTargets(experiment, runs, targets_)
                                    : std::vector<std::vector<std::int32_t>>()),
        budgets_(distributions_ ? BudgetLadder(experiment.Budget()) : std::vector<std::int32_t>()),
        areas_(experiment.SettingsPerProblem()),
        ranking_(experiment.SettingsPerProblem()) {}

  void Build() {
    std::vector<TComparison> family;
    for (std::size_t problem = 0; problem < experiment_.ProblemCount(); ++problem) {
      Problem(problem, family);
    }
    AdjustFamily(family);
    for (const TComparison& c : family) rows_.Comparison(c);
    if (distributions_) {
      for (std::size_t j = 0; j < areas_.size(); ++j) {
        rows_.Area(
            {experiment_.SettingAt(j), areas_[j].Problems(), areas_[j].Runs(), areas_[j].Area()});
      }
    }
    if (experiment_.ProblemCount() >= 2) ranking_.Put(experiment_, rows_);
  }

 private:
  // Reads one problem's runs once, in run order: its runs as they come,
  // each setting's rows once its runs are in, then its comparisons (or,
  // with THolm::kExperiment, into `family` until every problem's are in)
  // and its omnibus test.
  void Problem(std::size_t problem, std::vector<TComparison>& family) {
    const std::size_t per = experiment_.SettingsPerProblem();
    const std::size_t first = problem * per;
    samples_.assign(per, {});
    outcomes_.assign(per, {});
    bestAt_.assign(budgets_.size(), {});
    TTargetCounts counts(targets_);
    std::size_t at = 0;  // the setting whose runs come in, within the problem
    const auto repeat = static_cast<std::int64_t>(experiment_.Repeat);
    runs_.Visit(static_cast<std::int64_t>(first) * repeat + 1,
                static_cast<std::int64_t>(first + per) * repeat, [&](const TRunResult& r) {
                  const auto s = static_cast<std::size_t>(experiment_.SettingIndex(r.Run)) - first;
                  while (at < s) FinishSetting(problem, at++, counts);
                  current_.Add(r);
                  if (distributions_) Distribute(problem, r, counts);
                  rows_.Run(r);
                });
    while (at < per) FinishSetting(problem, at++, counts);
    for (const TComparison& c : CompareProblem(experiment_, problem, samples_)) {
      if (experiment_.Holm == THolm::kExperiment) {
        family.push_back(c);
      } else {
        rows_.Comparison(c);
      }
    }
    Omnibus(experiment_.SettingAt(first));
    ranking_.Add(outcomes_);
  }

  // A run's part in the targets, the area and the budgets.
  void Distribute(std::size_t problem, const TRunResult& r, TTargetCounts& counts) {
    counts.Add(r);
    shares_.push_back(AreaShare(r, ecdfTargets_[problem], experiment_.Budget()));
    for (std::size_t b = 0; b < budgets_.size(); ++b) bestAt_[b].push_back(BestAt(r, budgets_[b]));
  }

  // The rows of the setting `at` of the problem, whose runs are all in.
  void FinishSetting(std::size_t problem, std::size_t at, TTargetCounts& counts) {
    const TSetting setting = experiment_.SettingAt(problem * experiment_.SettingsPerProblem() + at);
    current_.Sort();
    outcomes_[at] = Outcome(current_);
    rows_.Summary(Summarize(experiment_, setting, current_, outcomes_[at]));
    if (distributions_ && !current_.GenerationsAll.empty()) counts.Take(setting, rows_);
    if (distributions_ && !shares_.empty()) {
      areas_[at].AddProblem(
          shares_, ((std::uint64_t{experiment_.Seed} << 32) ^ SettingKey(setting)) + 0xA0Cu);
      Budgets(setting);
      shares_.clear();
    }
    samples_[at] = {Counted(current_.GenerationsAll), Counted(current_.UnfinishedGenerations)};
    current_ = TSettingRuns();
  }

  // The quartiles of the setting's runs' best totals at each budget.
  void Budgets(const TSetting& setting) {
    for (std::size_t b = 0; b < budgets_.size(); ++b) {
      std::sort(bestAt_[b].begin(), bestAt_[b].end());
      rows_.Budget({setting, budgets_[b], bestAt_[b].size(), Interpolated(bestAt_[b], 0.5),
                    Interpolated(bestAt_[b], 0.25), Interpolated(bestAt_[b], 0.75)});
      bestAt_[b].clear();
    }
  }

  // Kruskal and Wallis's test over the problem's settings' generations,
  // which it takes from their samples.
  void Omnibus(const TSetting& problem) {
    const std::size_t per = samples_.size();
    std::vector<TCountedSample> generations(per);
    for (std::size_t j = 0; j < per; ++j) generations[j] = std::move(samples_[j].Generations);
    rows_.Omnibus({problem, per, per > 1 ? KruskalWallis(generations) : std::nullopt});
  }

  const TExperiment& experiment_;
  TRunSource& runs_;
  TResultRows& rows_;
  const bool distributions_;
  const std::vector<std::int32_t> targets_;
  const std::vector<std::vector<std::int32_t>> ecdfTargets_;  // per problem
  const std::vector<std::int32_t> budgets_;
  std::vector<TAreaUnderEcdf> areas_;  // per search setting
  TRanking ranking_;
  // The problem's: each setting's generations as counts of their distinct
  // values (what the rank tests and the effects need, however many runs),
  // each setting's outcome, the runs' shares of the area and their best
  // totals at the budgets; and the setting's runs coming in.
  std::vector<TSettingSample> samples_;
  std::vector<TSettingComparison> outcomes_;
  std::vector<double> shares_;
  std::vector<std::vector<std::int32_t>> bestAt_;
  TSettingRuns current_;
};

}  // namespace

void BuildResults(const TExperiment& experiment, TRunSource& runs,
                  const std::vector<std::int32_t>& targets, TResultRows& rows) {
  TResultBuilder(experiment, runs, targets, rows).Build();
}

TSummariesAndComparisons SummariesAndComparisons(const TExperiment& experiment,
                                                 const std::vector<TRunResult>& runs) {
  class TKept final : public TResultRows {
   public:
    bool WantsDistributions() const override { return false; }
    void Summary(const TSettingSummary& row) override { Kept.Summaries.push_back(row); }
    void Comparison(const TComparison& row) override { Kept.Comparisons.push_back(row); }
    TSummariesAndComparisons Kept;
  } kept;
  TRunsInMemory source(runs);
  BuildResults(experiment, source, {}, kept);
  return std::move(kept.Kept);
}

std::vector<TSettingSummary> SettingSummaries(const TExperiment& experiment,
                                              const std::vector<TRunResult>& runs) {
  return SummariesAndComparisons(experiment, runs).Summaries;
}

std::vector<TComparison> CompareRuns(const TExperiment& experiment,
                                     const std::vector<TRunResult>& runs) {
  return SummariesAndComparisons(experiment, runs).Comparisons;
}

}  // namespace rechtecke
