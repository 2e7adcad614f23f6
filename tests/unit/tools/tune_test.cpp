#include "tune.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace rechtecke {
namespace {

// The least budgets irace 3.5 itself names for 3, 5, 16 and 40 parameters
// ("Insufficient budget ... at least '96'").
TEST(Tuning, TheLeastBudgetIsIracesOwn) {
  const std::pair<std::size_t, std::int64_t> cases[] = {{3, 96}, {5, 180}, {16, 504}, {40, 728}};
  for (const auto& [parameters, least] : cases) {
    EXPECT_EQ(LeastIraceBudget(parameters), least) << parameters;
  }
}

// irace's parameters: V and M only where an algorithm moves squares, a
// fixed parameter left out, and an order that runs would refuse forbidden.
TEST(Tuning, IracesFilesTuneWhatIsNotFixedAndForbidWhatARunRefuses) {
  TTuning t;
  t.Numbers = {20, 22};
  t.Sizes = {30};
  t.Budget = 500;
  t.Algorithms = ParseTunedAlgorithms("random,anneal:end=1");
  const TIraceFiles files = IraceFiles(t);
  EXPECT_EQ(files.ParameterCount, 5u);  // algorithm, V, M, start, halving
  for (const char* line :
       {"algorithm \"--algorithm \" c (\"random\", \"anneal:end=1\")\n",
        "variation \"--variation \" i,log (1, 100) | algorithm %in% c(\"anneal:end=1\")\n",
        "anneal_start \":start=\" i,log (1, 10000000) | algorithm == \"anneal:end=1\"\n"}) {
    EXPECT_NE(files.Parameters.find(line), std::string::npos) << line << files.Parameters;
  }
  EXPECT_EQ(files.Parameters.find("anneal_end"), std::string::npos);
  EXPECT_EQ(files.Forbidden, "!is.na(anneal_start) & anneal_start <= 1\n");
  EXPECT_EQ(files.Instances, "20:30\n22:30\n");
  EXPECT_NE(files.Scenario.find("maxExperiments = 500\n"), std::string::npos);
  EXPECT_NE(files.Scenario.find("forbiddenFile"), std::string::npos);

  t.Algorithms = ParseTunedAlgorithms("anneal");
  EXPECT_EQ(IraceFiles(t).Forbidden, "!is.na(anneal_end) & anneal_end >= anneal_start\n");
  EXPECT_THROW(ParseTunedAlgorithms("climb,anneal,climb"), std::invalid_argument);
}

TEST(Tuning, AnElitesCommandLineIsAnItemOfTheConfirmation) {
  const std::pair<const char*, const char*> cases[] = {
      {"  --algorithm anneal:end=1 :start=40 :halving=500 --variation 3 --mutate 2",
       "anneal:end=1:start=40:halving=500:variation=3:mutate=2"},
      {"--algorithm climb --variation 48 --mutate 14", "climb:variation=48:mutate=14"},
      {"--algorithm random", "random"},
  };
  for (const auto& [line, item] : cases) EXPECT_EQ(EliteItem(line), item) << line;
  for (const TAlgorithmKind& kind : AlgorithmKinds()) {
    if (std::string(kind.Name) == "cmaes") {  // R writes a small real as 1e-04
      EXPECT_EQ(EliteItem("--algorithm cmaes :sigma=1e-04 :population=8"),
                "cmaes:sigma=0.0001:population=8");
    }
  }
  for (const char* bad :
       {"--variation 3", "--algorithm", "--algorithm ea --speed 3", "--algorithm climb :start=4"}) {
    EXPECT_THROW(EliteItem(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace rechtecke
