/*
 * Checks how algorithm choices are parsed and how the runs made from them behave. Choices pass
 * through ParseAlgorithm or ParseAlgorithmList, and a refused one is recognised by a piece of the
 * exception's message. For the runs, RunAlgorithm makes an algorithm from its text, starts it on a
 * problem with a seed, advances it in slices and records the outcome in a TRun. The tests compare
 * that record with another run or with a separate scoring. Expectations that need pagmo's
 * algorithms ask HasPagmo first.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "algorithms/algorithm.h"
#include "engine/scoring.h"
#include "engine/search.h"
#include "support/overlap_records.h"

namespace rechtecke {
namespace {

// The entry named cmaes stands for the whole pagmo group: with it in the table the pagmo
// expectations run, without it they are left out or their test is skipped.
bool HasPagmo() {
  for (const TAlgorithmKind& kind : AlgorithmKinds()) {
    if (std::string_view(kind.Name) == "cmaes") return true;
  }
  return false;
}

// A list of choices that is refused, with `reason` in the message.
void ExpectRefused(const char* text, const char* reason) {
  // Only std::invalid_argument counts as a refusal; an exception of another type leaves this
  // function and fails the calling test. Single choices go through the list parser as well.
  try {
    ParseAlgorithmList(text);
    ADD_FAILURE() << text << " was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << text << ": " << e.what();
  }
}

TEST(AlgorithmChoice, ReadsNamesAndParametersAndRefusesWithTheRange) {
  EXPECT_EQ(ParseAlgorithm("ea").Text(), "ea");
  // Text() also writes the parameters that were not given, with their defaults.
  EXPECT_EQ(ParseAlgorithm("anneal").Text(), "anneal:start=25:end=1:halving=10000");
  // Given out of order and incomplete, the choice is written back as start, end, halving, with end
  // at its default of 1. Parsing that text again must give an equal choice.
  const TAlgorithmChoice a = ParseAlgorithm("anneal:halving=500:start=90");
  EXPECT_EQ(a.Text(), "anneal:start=90:end=1:halving=500");
  EXPECT_EQ(ParseAlgorithm(a.Text()), a);
  EXPECT_EQ(ParseAlgorithmList("ea,climb,anneal:start=9").size(), 3u);
  // The two cma-es rows check both ends of one message, since the names listed between them depend
  // on whether pagmo's are there. The row with start and end both 5 shows that equal values are
  // refused too.
  const std::pair<const char*, const char*> bad[] = {
      {"cma-es", "expected an algorithm (ea, random, climb, anneal"},
      {"cma-es", "), got 'cma-es'"},
      {"", "), got ''"},
      {"anneal:heat=3",
       "anneal: expected KEY=VALUE with a key of start, end, halving, got 'heat=3'"},
      {"climb:start=3", "climb: expected KEY=VALUE with a key of none (it has no parameters)"},
      {"anneal:start", "anneal: expected KEY=VALUE"},
      {"anneal:start=0", "anneal start: expected an integer from 1 to 10000000, got '0'"},
      {"anneal:start=010", "without leading zeros, got '010'"},
      {"anneal:start=5:start=6", "anneal: start given twice"},
      {"anneal:start=5:end=5", "anneal: end (5) must be below start (5)"},
      {"ea,climb,ea", "'ea' is listed twice"},
  };
  for (const auto& [text, reason] : bad) ExpectRefused(text, reason);
  if (HasPagmo()) {  // pagmo would throw these from inside a run
    ExpectRefused("simulated_annealing:ts=1:tf=5",
                  "simulated_annealing: tf (5) must be below ts (1)");
    ExpectRefused("compass_search:start=0.01:stop=0.5",
                  "compass_search: stop (0.5) must be below start (0.01)");
  }
}

// What a run is judged by. Improvements pairs the evaluation count with the best total at each
// report. State is the generator's state at the end, so runs with the same result but different
// draws can still be told apart.
struct TRun {
  std::int64_t Evaluations;
  std::int32_t Best;
  std::vector<std::pair<std::int64_t, std::int32_t>> Improvements;
  TRechtList Layout;
  std::uint32_t State;
};

// Drives one algorithm until the budget is spent, the target is reached or an Advance makes no
// progress. Budget and slice both count evaluations.
TRun RunAlgorithm(const char* name, const TProblem& problem, std::uint32_t seed,
                  std::int64_t budget, std::int32_t target, std::int64_t slice) {
  const auto algorithm = MakeAlgorithm(ParseAlgorithm(name));
  TRun run;
  // Hooked up before Start, so that an improvement reported while starting would be recorded as
  // well.
  algorithm->Improved = [&](std::int64_t e, std::int32_t best) {
    run.Improvements.emplace_back(e, best);
  };
  algorithm->Start(problem, seed);
  // The best total is asked for only once something has been evaluated; before that there is
  // nothing to compare with the target.
  while (algorithm->Evaluations() < budget &&
         !(algorithm->Evaluations() > 0 && algorithm->BestTotal() <= target)) {
    const std::int64_t before = algorithm->Evaluations();
    // The last slice shrinks to what is left: with a budget of 20000 and slices of 17 fully used,
    // 1176 calls spend 19992 and the next may spend only 8.
    algorithm->Advance(std::min(slice, budget - before), target);
    // An algorithm that cannot fit its next step into the rest evaluates nothing, and without this
    // exit the loop would not end.
    if (algorithm->Evaluations() == before) break;
  }
  run.Evaluations = algorithm->Evaluations();
  run.Best = algorithm->BestTotal();
  run.Layout = algorithm->BestLayout();
  run.State = algorithm->RandomState();
  return run;
}

// Every algorithm: the same seed gives the same run whatever slices it is
// advanced in; the best never grows and is the whole scoring of the best
// layout; the budget and the target end it; every square stays inside the
// picture.
TEST(Algorithms, RunsAreTheirSeedsAndTheirBestIsTheirLayoutsTotal) {
  for (const char* name :
       {"ea", "random", "climb", "anneal", "anneal:start=50:end=0:halving=300"}) {
    for (const auto& [setting, target] :
         {std::pair(TParameters{20, 30, 10, 1}, 100), std::pair(TParameters{40, 15, 3, 5}, 0),
          std::pair(TParameters{1, 0, 1, 0}, 0), std::pair(TParameters{30, 60, 20, 50}, 100)}) {
      const TProblem problem{setting, 409, 393};
      const TRun whole = RunAlgorithm(name, problem, 11, 20000, target, 20000);
      const TRun sliced = RunAlgorithm(name, problem, 11, 20000, target, 17);
      EXPECT_EQ(whole.Evaluations, sliced.Evaluations) << name;
      EXPECT_EQ(whole.Best, sliced.Best) << name;
      EXPECT_EQ(whole.Improvements, sliced.Improvements) << name;
      EXPECT_EQ(whole.State, sliced.State) << name;
      EXPECT_LE(whole.Evaluations, 20000) << name;
      // A run that misses the target may stop fewer than ten evaluations short, as one that works
      // in tens cannot use a smaller rest: 19991 passes, 19990 does not.
      EXPECT_TRUE(whole.Best <= target || whole.Evaluations > 20000 - 10) << name;
      // Scores the returned layout separately, which catches a reported best that has drifted from
      // the squares it belongs to.
      EXPECT_EQ(LiteralTotal(whole.Layout), whole.Best) << name;
      ASSERT_EQ(whole.Layout.Count(), setting.Numbers) << name;
      for (std::int32_t k = 0; k < whole.Layout.Count(); ++k) {
        const TBaseRecht& q = whole.Layout[k];
        EXPECT_TRUE(q.Left() >= 0 && q.Top() >= 0 && q.Right() <= 409 && q.Bottom() <= 393) << name;
        EXPECT_EQ(q.Right() - q.Left(), 2 * setting.Size) << name;
      }
      // Both comparisons are strict: an equal total must not be reported again, and no two reports
      // may share an evaluation count.
      for (std::size_t i = 1; i < whole.Improvements.size(); ++i) {
        EXPECT_LT(whole.Improvements[i].second, whole.Improvements[i - 1].second) << name;
        EXPECT_GT(whole.Improvements[i].first, whole.Improvements[i - 1].first) << name;
      }
      EXPECT_EQ(whole.Improvements.back().second, whole.Best) << name;
      // A single square has no other to overlap, so different seeds may give the same improvements
      // and the comparison would prove nothing.
      if (setting.Numbers > 1) {
        EXPECT_NE(RunAlgorithm(name, problem, 12, 20000, target, 20000).Improvements,
                  whole.Improvements)
            << name << ": another seed, another run";
      }
    }
  }
}

// The window's search behind the interface is RunSearch's, ten
// evaluations a generation, also past 100 when a lower target asks for it.
TEST(Algorithms, TheWindowsSearchIsRunSearchsTenEvaluationsAGeneration) {
  for (const std::int32_t target : {100, 0}) {
    TSearch search;
    // Gives the search the generator of seed 99, the seed the ea run below gets; with different
    // generators the two could not be expected to match.
    search.Random() = TRandom(99);
    TFixedView view(OffspringParams({30, 25, 12, 2}, 409, 393));
    const TSearchRun expected =
        RunSearch(search, {30, 25, 12, 2}, 409, 393, 3000, view, nullptr, target);
    // 3000 generations of ten evaluations are 30000, so both sides have the same limit when the
    // target is not reached.
    const TRun run = RunAlgorithm("ea", {{30, 25, 12, 2}, 409, 393}, 99, 30000, target, 30000);
    EXPECT_EQ(run.Evaluations, 10 * std::int64_t{expected.Generations});
    EXPECT_EQ(run.Best, expected.Last.BestTotal);
    EXPECT_EQ(run.State, search.Random().State());
  }
}

}  // namespace
}  // namespace rechtecke

namespace rechtecke {
namespace {

// pagmo's algorithms on the problem: a seed is a run, whatever slices it is
// advanced in; a stop of the algorithm's own starts it again, and the
// evaluations go on to the budget; bad parameters are refused with their
// range.
TEST(PagmoAlgorithms, ASeedIsARunInAnySlicesAndAStopOfItsOwnStartsAgain) {
  if (!HasPagmo()) GTEST_SKIP() << "built without pagmo2";
  const TProblem problem{{20, 30, 10, 1}, 409, 393};
  // A population of 9 does not divide the budget: 333 generations of nine use 2997 evaluations,
  // which leaves 3 for a generation that is cut off.
  for (const char* name : {"cmaes", "xnes", "de", "sade", "pso", "sga", "bee_colony",
                           "compass_search", "simulated_annealing", "de:population=9:f=0.5"}) {
    const TRun whole = RunAlgorithm(name, problem, 5, 3000, 100, 3000);
    const TRun sliced = RunAlgorithm(name, problem, 5, 3000, 100, 17);
    EXPECT_EQ(whole.Improvements, sliced.Improvements) << name;
    EXPECT_EQ(whole.Evaluations, sliced.Evaluations) << name;
    EXPECT_EQ(whole.State, sliced.State) << name;
    EXPECT_EQ(LiteralTotal(whole.Layout), whole.Best) << name;
    // Stricter than the test above: short of the target, the budget must be spent to the last
    // evaluation.
    EXPECT_TRUE(whole.Best <= 100 || whole.Evaluations == 3000) << name;
    EXPECT_NE(RunAlgorithm(name, problem, 6, 3000, 100, 3000).Improvements, whole.Improvements)
        << name;
  }
  // Compass search stops of its own within a few hundred evaluations here;
  // started again, it spends the whole budget.
  const TRun again =
      RunAlgorithm("compass_search:stop=0.05", {{40, 30, 10, 1}, 409, 393}, 3, 20000, 0, 20000);
  EXPECT_EQ(again.Evaluations, 20000);
  EXPECT_GT(again.Improvements.size(), 1u);
  // A sigma of 2 is above the range, and 0.0000001 has seven decimal places. The last row refuses
  // a number without a digit before its point.
  const std::pair<const char*, const char*> bad[] = {
      {"cmaes:sigma=2",
       "cmaes sigma: expected a number from 0.000001 to 1 with at most 6 decimal "
       "places, got '2'"},
      {"cmaes:sigma=0.0000001", "with at most 6 decimal places, got '0.0000001'"},
      {"de:population=3", "de population: expected an integer from 7 to 1000, got '3'"},
      {"de:f=-1", "de f: expected a number from 0 to 2"},
      {"de:cr=.5", "got '.5'"},
  };
  for (const auto& [text, reason] : bad) ExpectRefused(text, reason);
  // The population was not given and appears with its default of 16.
  EXPECT_EQ(ParseAlgorithm("cmaes:sigma=0.05").Text(), "cmaes:population=16:sigma=0.05");
}

}  // namespace
}  // namespace rechtecke
