/*
 * Checks how an experiment is numbered, written as JSON, read back and refused, and how its result
 * folder is guarded. An experiment expands into settings, each repeated, and the runs are counted
 * through both. The JSON tests mostly compare text: what Json writes, ParseExperimentJson must
 * read into an experiment that writes the same text again. The last two tests call RunExperiment
 * on folders under the test's temporary directory.
 */
#include "experiment/experiment.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "experiment/curves.h"
#include "experiment/experiment_format.h"
#include "experiment/folder_reader.h"
#include "experiment/journal_format.h"
#include "experiment/journal_reader.h"
#include "experiment/numbers.h"
#include "experiment/results.h"
#include "experiment/run.h"
#include "experiment/run_experiment.h"
#include "experiment/value_list.h"
#include "support/journal_text.h"
#include "support/result_texts.h"
#include "toolkit/crc.h"

using namespace rechtecke;

TEST(Experiment, NumbersRunsSettingsAndStartStates) {
  TExperiment e;
  e.Numbers = {5, 6};
  e.Mutates = {0, 1, 2};
  e.Repeat = 4;
  e.Seed = 7;
  // Two numbers times three mutates give six settings, and four repetitions of each give the 24
  // runs below.
  const std::vector<TSetting> settings = e.Settings();
  ASSERT_EQ(settings.size(), 6u);
  EXPECT_EQ(settings[1].Numbers, 5);  // mutate is innermost
  EXPECT_EQ(settings[1].Mutate, 1);
  EXPECT_EQ(settings[3].Numbers, 6);
  EXPECT_EQ(settings[3].Mutate, 0);
  EXPECT_EQ(e.RunCount(), 24);
  for (std::size_t i = 0; i < settings.size(); ++i) EXPECT_EQ(e.SettingAt(i), settings[i]) << i;
  // Two problems (N 5, N 6) of three settings; the reference M 1 of each.
  e.ReferenceMutate = 1;
  EXPECT_EQ(e.ProblemCount(), 2u);
  EXPECT_EQ(e.SettingsPerProblem(), 3u);
  EXPECT_EQ(e.ReferenceIndex(0), 1u);
  EXPECT_EQ(e.ReferenceIndex(1), 4u);
  EXPECT_EQ(e.SettingIndex(9), 2);  // run 9 = setting 2, repetition 0
  EXPECT_EQ(e.Repetition(9), 0);
  // Runs count from 1 and repetitions from 0, with a setting's four runs in a row: run 12 gives
  // (12 - 1) % 4 = 3, and (9 - 1) / 4 = 2 is the setting of run 9.
  EXPECT_EQ(e.Repetition(12), 3);
  // Index 0 gives the seed itself. Index 2 gives 7 + 5308871538, which is 1013904249 after the
  // wrap.
  EXPECT_EQ(e.StartState(0), 7u);
  EXPECT_EQ(e.StartState(2), 7u + 2u * 2654435769u);  // wraps modulo 2^32

  // The shard index counts from 0, so shard 1 of 3 takes every third run starting at run 2.
  // ShardPosition has to undo ShardRun for each of them.
  e.Shard = {1, 3};
  std::vector<std::int64_t> shardRuns;
  for (std::int64_t place = 0; place < e.ShardRunCount(); ++place) {
    shardRuns.push_back(e.ShardRun(place));
    EXPECT_EQ(e.ShardPosition(shardRuns.back()), place);
  }
  EXPECT_EQ(shardRuns, (std::vector<std::int64_t>{2, 5, 8, 11, 14, 17, 20, 23}));
  std::string version;
  const TExperiment back = ParseExperimentJson(e.Json("9.9"), &version);
  EXPECT_EQ(version, "9.9");
  EXPECT_EQ(back.Json("9.9"), e.Json("9.9"));
  EXPECT_EQ(ShardOfJson(e.Json("1")), (TShard{1, 3}));

  // "3/3" fails because the index must be below the count, and "0/0" leaves no valid index at all.
  for (const char* text : {"1", "3/3", "0/0", "a/2", "1/b", "-1/2", "1/2/3"}) {
    EXPECT_THROW(ParseShard(text), std::invalid_argument) << text;
  }
}

// experiment.json's lines follow its format's order, whichever keys an
// experiment writes: the window's search alone leaves out what 1.7.1 did
// not know, one with everything set writes every key.
TEST(Experiment, JsonKeysFollowTheFormat) {
  // Collects the top-level keys only: the pattern is a line break, two spaces and a quote, so keys
  // nested on the same line or indented deeper do not match. The 4 skips those four characters to
  // reach the key's first letter.
  const auto keys = [](const std::string& json) {
    std::vector<std::string> found;
    for (std::size_t at = json.find("\n  \""); at != std::string::npos;
         at = json.find("\n  \"", at + 1)) {
      found.push_back(json.substr(at + 4, json.find('"', at + 4) - (at + 4)));
    }
    return found;
  };
  const auto inOrder = [](std::initializer_list<const char*> skipped) {
    std::vector<std::string> wanted;
    for (const char* key : experiment_json::kExperimentKeys) {
      // Compared as text through string_view, since == on two const char* would compare addresses.
      if (std::find_if(skipped.begin(), skipped.end(), [key](const char* s) {
            return std::string_view(s) == key;
          }) == skipped.end()) {
        wanted.emplace_back(key);
      }
    }
    return wanted;
  };
  TExperiment plain;
  plain.Numbers = {20};
  EXPECT_EQ(keys(plain.Json("1")),
            inOrder({experiment_json::kAlgorithms, experiment_json::kMaxEvaluations,
                     experiment_json::kTarget, experiment_json::kHolm}));
  TExperiment full = plain;
  SetAlgorithms(full, "ea,anneal");
  full.MaxEvaluations = 5000;
  full.Target = 0;
  full.Holm = THolm::kExperiment;
  const std::string json = full.Json("1");
  // With a budget in evaluations set, max_generations is the one key left out.
  EXPECT_EQ(keys(json), inOrder({experiment_json::kMaxGenerations}));
  std::string version;
  EXPECT_EQ(ParseExperimentJson(json, &version).Json("1"), json);
}

// experiment.json is held to the command line's limits, and a refusal names
// the field.
// An algorithm pinned to its own V and M is one setting among the pairs of
// the lists: what a tuning's confirmation runs.
TEST(Experiment, APinnedAlgorithmRunsOnceWithItsOwnMoves) {
  TExperiment e;
  e.Variations = {10, 5};
  e.MaxEvaluations = 1000;
  // The two pinned entries give one setting each, while climb takes the pairs of the lists, V 10
  // and V 5 with M 1. That makes 1 + 2 + 1 = 4 settings in the order of the list.
  SetAlgorithms(e, "ea:variation=3:mutate=2,climb,ea:mutate=1:variation=20");
  // The options stand in another order here than in the list, and the lookup still finds entry 2.
  e.ReferenceAlgorithm = FindAlgorithm(e, "ea:variation=20:mutate=1");
  ASSERT_EQ(e.ReferenceAlgorithm, std::optional<std::size_t>(2));
  CheckExperiment(e);
  ASSERT_EQ(e.SettingsPerProblem(), 4u);
  const std::vector<std::pair<std::int32_t, std::int32_t>> moves{{3, 2}, {10, 1}, {5, 1}, {20, 1}};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(e.SettingAt(i).Variation, moves[i].first) << i;
    EXPECT_EQ(e.SettingAt(i).Mutate, moves[i].second) << i;
  }
  // Entry 2 of the algorithms is setting 3, because climb before it fills settings 1 and 2.
  EXPECT_EQ(e.ReferenceIndex(0), 3u);
  std::string version;
  const std::string json = e.Json("9.9");
  EXPECT_NE(json.find("\"reference\": {\"algorithm\": \"ea:variation=20:mutate=1\", "
                      "\"variation\": 20, \"mutate\": 1}"),
            std::string::npos)
      << json;
  EXPECT_EQ(ParseExperimentJson(json, &version).Json("9.9"), json);
  // Both ea entries are pinned, so the bare name matches neither.
  EXPECT_EQ(FindAlgorithm(e, "ea"), std::nullopt);

  // The last list names the same moves in a different order, which still counts as a duplicate.
  const std::pair<const char*, const char*> refused[] = {
      {"random:variation=3:mutate=1", "random does not move squares by V and M"},
      {"ea:variation=3", "give both variation and mutate, or neither"},
      {"ea:variation=0:mutate=1", "variation expected an integer from 1 to 100, got '0'"},
      {"ea:variation=3:mutate=2:mutate=2", "mutate given twice"},
      {"ea:variation=3:mutate=2,ea:mutate=2:variation=3", "is listed twice"},
  };
  for (const auto& [list, reason] : refused) {
    TExperiment other;
    try {
      SetAlgorithms(other, list);
      ADD_FAILURE() << list << " was taken";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
    }
  }
  e.ReferenceVariation = 10;
  EXPECT_THROW(CheckExperiment(e), std::invalid_argument);  // the pinned reference runs V 20
}

TEST(Experiment, AnExperimentFileOutsideTheCommandLinesLimitsIsRefusedByField) {
  // Json writes the values without checking them, which lets a case produce a file that the parser
  // must refuse.
  const auto edited = [](const std::function<void(TExperiment&)>& edit) {
    TExperiment e;
    edit(e);
    return e.Json("1.3.0");
  };
  struct Case {
    std::function<void(TExperiment&)> Edit;
    const char* Message;
  };
  const Case cases[] = {
      {[](TExperiment& e) { e.Repeat = -5; }, "\"repeat\": -5 is not from 1 to 100000"},
      {[](TExperiment& e) { e.Repeat = 0; }, "\"repeat\": 0 is not from 1 to 100000"},
      {[](TExperiment& e) { e.Repeat = 2147483647; }, "\"repeat\": 2147483647 is not from 1"},
      {[](TExperiment& e) {
         // All three values are out of range, but the message is expected to start with the first,
         // 0.
         e.Numbers = {0, -7, 5000};
       },
       "\"numbers\": 0 is not from 1 to 100"},
      {[](TExperiment& e) {
         e.Mutates = {1, 1};
       },
       "\"mutate\": 1 appears twice"},
      {[](TExperiment& e) { e.Width = 0; }, "\"width\": 0 is not from 1 to 4096"},
      {[](TExperiment& e) { e.Height = 60; }, "\"height\": 60 is not from 61 to 4096"},
      {[](TExperiment& e) { e.MaxGenerations = 0; }, "\"max_generations\": 0 is not from 1"},
      {[](TExperiment& e) { e.ReferenceMutate = 7; },
       "\"reference\": mutate 7 is not among \"mutate\""},
      {[](TExperiment& e) {
         // Four variations times eight mutates make the 32 settings, two above the limit for
         // comparing all pairs.
         e.Variations = {1, 2, 3, 4};
         e.Mutates = {0, 1, 2, 3, 4, 5, 6, 7};
         e.Compare = TCompare::kAll;
       },
       "\"compare\": all pairs of 32 settings a problem, at most 30"},
  };
  for (const Case& c : cases) {
    std::string version;
    try {
      ParseExperimentJson(edited(c.Edit), &version);
      ADD_FAILURE() << c.Message << ": accepted";
    } catch (const std::invalid_argument& e) {
      // Only the start is compared, so a case may cut its message short, as the one for 2147483647
      // does.
      EXPECT_TRUE(std::string(e.what()).starts_with(c.Message)) << e.what();
    }
  }
  EXPECT_THROW(RequireVersion("1.1.0", "1.3.0"), std::invalid_argument);
  // Repeated to see the message, which EXPECT_THROW does not show. If nothing were thrown this
  // block would pass silently, so the check above is the one that demands the exception.
  try {
    RequireVersion("1.1.0", "1.3.0");
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "another version (1.1.0, this is 1.3.0)");
  }
}

TEST(Experiment, RunningWithoutAJobIsRefusedBeforeAnythingIsWritten) {
  const std::string dir = ::testing::TempDir() + "rechtecke-no-jobs";
  EXPECT_THROW(RunExperiment(TExperiment{}, dir, {.Jobs = 0, .Version = "test"}),
               std::invalid_argument);
  // The stream is not good when the file cannot be opened, which is how the test sees that no
  // experiment.json was written.
  EXPECT_FALSE(std::ifstream(dir + "/experiment.json").good());
}

namespace rechtecke {
namespace {

// A kill between the result files' renames leaves files of two writes: no
// reader takes them for a set, and the next start writes the set anew.
TEST(Experiment, ResultFilesOfTwoWritesAreRefusedUntilTheNextStart) {
  const std::string dir = ::testing::TempDir() + "rechtecke-two-writes";
  // Clears what an earlier, aborted test may have left, so the first start begins with an empty
  // folder.
  std::filesystem::remove_all(dir);
  TExperiment e;
  e.Numbers = {8};
  e.Repeat = 3;
  // Called twice on the same folder: the second call is the next start, which has to repair the
  // set.
  const auto run = [&] { RunExperiment(e, dir, {.Jobs = 1, .Version = "test"}); };
  run();
  EXPECT_EQ(ReadExperimentFolder(dir).Runs.size(), 3u);
  // The summary of another write (its seconds differ) beside the old list.
  std::ofstream(dir + "/summary.csv", std::ios::app) << "\n";
  // The extra line break changes summary.csv alone, so it no longer matches its set. The reader
  // must refuse the whole folder and name that file, not return the runs it could still read.
  try {
    ReadExperimentFolder(dir);
    ADD_FAILURE() << "a mixed result set was read";
  } catch (const TFolderUnreadable& error) {
    EXPECT_NE(std::string(error.what()).find("summary.csv' is not the one of its result set"),
              std::string::npos)
        << error.what();
  }
  // The same experiment again, without clearing the folder: afterwards it reads as one set with
  // its three runs.
  run();
  EXPECT_EQ(ReadExperimentFolder(dir).Runs.size(), 3u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rechtecke
