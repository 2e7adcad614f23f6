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

TEST(ValueList, ParsesValuesAndRangesInTheOrderGiven) {
  struct Good {
    const char* text;
    std::vector<std::int32_t> values;
  };
  const Good cases[] = {
      {"7", {7}},
      {"0,1,2:10:2", {0, 1, 2, 4, 6, 8, 10}},
      {"5:7", {5, 6, 7}},
      {"9,3", {9, 3}},
      {"0:50:25", {0, 25, 50}},
      {"1:10:4", {1, 5, 9}},
      {"50", {50}},
  };
  for (const Good& c : cases) EXPECT_EQ(ParseValueList(c.text, 0, 50), c.values) << c.text;

  const char* bad[] = {"",   "1,,2", "1,",   ",1", "1,1",     "1:3,2", "1:5:0", "5:1",
                       "51", "-1",   "0:51", "a",  "1:2:3:4", "1.5",   "1:",    "0x3"};
  for (const char* text : bad) {
    EXPECT_THROW(ParseValueList(text, 0, 50), std::invalid_argument) << text;
  }
  // One form per number: "010" is neither 8 nor 10.
  for (const char* text : {"010", "1,08", "2:010", "00"}) {
    try {
      ParseValueList(text, 0, 50);
      ADD_FAILURE() << text << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("without leading zeros"), std::string::npos) << e.what();
    }
  }

  // Near the top of the int32 range: no overflow, and a cap on the count.
  constexpr std::int32_t kTop = 2147483647;
  EXPECT_EQ(ParseValueList("2147483600:2147483647:40", 0, kTop),
            (std::vector<std::int32_t>{2147483600, 2147483640}));
  EXPECT_EQ(ParseValueList("1:5:9223372036854775807", 0, kTop), (std::vector<std::int32_t>{1}));
  EXPECT_THROW(ParseValueList("1:9223372036854775807", 0, kTop), std::invalid_argument);
  EXPECT_THROW(ParseValueList("0:2147483647", 0, kTop, 1000), std::invalid_argument);
  EXPECT_EQ(ParseValueList("0:999", 0, kTop, 1000).size(), 1000u);
}

TEST(Experiment, NumbersRunsSettingsAndStartStates) {
  TExperiment e;
  e.Numbers = {5, 6};
  e.Mutates = {0, 1, 2};
  e.Repeat = 4;
  e.Seed = 7;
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
  EXPECT_EQ(e.Repetition(12), 3);
  EXPECT_EQ(e.StartState(0), 7u);
  EXPECT_EQ(e.StartState(2), 7u + 2u * 2654435769u);  // wraps modulo 2^32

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

  for (const char* text : {"1", "3/3", "0/0", "a/2", "1/b", "-1/2", "1/2/3"}) {
    EXPECT_THROW(ParseShard(text), std::invalid_argument) << text;
  }
}

// experiment.json's lines follow its format's order, whichever keys an
// experiment writes: the window's search alone leaves out what 1.7.1 did
// not know, one with everything set writes every key.
TEST(Experiment, JsonKeysFollowTheFormat) {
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
  EXPECT_EQ(keys(json), inOrder({experiment_json::kMaxGenerations}));
  std::string version;
  EXPECT_EQ(ParseExperimentJson(json, &version).Json("1"), json);
}

TEST(Statistics, QuantilesAndSummaryOnAHandMadeTable) {
  EXPECT_EQ(Quantile({10}, 0.25), 10);
  EXPECT_EQ(Quantile({1, 2, 3, 4}, 0.5), 2.5);
  EXPECT_EQ(Quantile({1, 2, 3, 4}, 0.25), 1.75);
  EXPECT_EQ(Quantile({1, 2, 3, 4, 5}, 0.75), 4);
  EXPECT_EQ(FormatNumber(40), "40");
  EXPECT_EQ(FormatNumber(40.5), "40.5");
  EXPECT_EQ(FormatNumber(40.25), "40.25");
  // The extremes of double fit and read back: 309 digits, 5e-324.
  for (const double extreme :
       {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), -1e300}) {
    const std::string text = FormatNumber(extreme);
    double back = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size()) << text;
    EXPECT_EQ(back, extreme);
  }

  // Two settings: one with four runs of which three finished (odd count of
  // finished, even count of all), one where none finished.
  TExperiment e;
  e.Mutates = {0, 1};
  e.Repeat = 4;
  e.MaxGenerations = 500;  // where the unfinished runs stop
  const auto run = [](std::int64_t number, std::int32_t generations, std::int32_t total,
                      std::int64_t micros) {
    return TRunResult{number, generations, total, total <= 100, micros, {}};
  };
  const std::vector<TRunResult> runs = {
      run(1, 40, 90, 1000), run(2, 10, 100, 3000), run(3, 500, 300, 2000), run(4, 25, 0, 4000),
      run(5, 500, 101, 7),  run(6, 500, 150, 8),   run(7, 500, 120, 9),    run(8, 500, 400, 10),
  };
  EXPECT_EQ(SummaryCsv(e, runs),
            "numbers,size,variation,mutate,runs,finished,generations_median,generations_q1,"
            "generations_q3,best_total_median,best_total_min,best_total_max,seconds_median,"
            "success_rate,success_low,success_high,ert,generations_all_median,"
            "generations_all_low,generations_all_high,ert_low,ert_high,ert_interval\n"
            // 3 of 4 finished: ERT (40 + 10 + 500 + 25) / 3; median of 10 25 40 inf;
            // fewer than 6 runs, so no interval of the median. The ERT's
            // interval (recomputed by tests/experiment/ert_interval_check.py)
            // reaches up to what the success rate alone allows: the budget
            // 500 over the Wilson interval's lower end 0.30064...
            "20,30,10,0,4,3,25,17.5,32.5,95,0,300,0.0025,0.75,0.3006418400969081,"
            "0.954412739704631,191.66666666666666,32.5,,,30.599737599943914,1663.108500928651,"
            "bootstrap-t-log\n"
            // None finished: the interval starts where the Wilson interval's
            // upper end 0.48989... puts it, 500 (1 - p) / p = 520.64.
            "20,30,10,1,4,0,,,,135,101,400,0.0000085,0,0,0.4898908403969213,inf,inf,,,520."
            "635535040598,inf,"
            "bootstrap-t-log\n");
  EXPECT_EQ(RunsCsv(e, {runs[4]}),
            "run,numbers,size,variation,mutate,repetition,seed,generations,best_total,finished,"
            "seconds\n"
            "5,20,30,10,1,0,0,500,101,0,0.000007\n");
}

TEST(Journal, LinesCarryAChecksumOverTheExperimentAndThemselves) {
  // CRC-32C's check value.
  EXPECT_EQ(Crc32c("123456789"), 0xE3069283u);
  const std::string digest = "0a1b2c3d";
  const TRunResult r{12, 1500, 88, true, 4321, {{1, 900}, {1000, 120}, {1500, 88}}};
  const std::string line = JournalLine(r, digest);
  EXPECT_EQ(line.substr(0, line.rfind(',')), "12,1500,88,1,4321,1:900;1000:120;1500:88");
  const std::string_view bare = std::string_view(line).substr(0, line.size() - 1);
  const auto back = ParseJournalLine(bare, digest);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->History, r.History);
  EXPECT_EQ(back->Microseconds, 4321);
  EXPECT_FALSE(ParseJournalLine(bare, "0a1b2c3e"));                 // another experiment's line
  EXPECT_FALSE(ParseJournalLine("0" + std::string(bare), digest));  // a leading zero
  std::string changed(bare);
  changed[5] = changed[5] == '0' ? '1' : '0';
  EXPECT_FALSE(ParseJournalLine(changed, digest));
  EXPECT_TRUE(ParseJournalLine(std::string(bare) + "\r", digest));  // a CRLF file's line
}

// Every kind of line a journal may hold, read against one experiment of 12
// runs with a budget of 500 generations: good lines are kept wherever they
// stand, everything else is skipped and counted.
TEST(Journal, ReadingKeepsTheGoodLinesAndSkipsDamagedForeignAndInconsistentOnes) {
  TExperiment e;
  e.Mutates = {0, 1, 2};
  e.Repeat = 4;
  e.MaxGenerations = 500;
  const std::string digest = JournalDigest(e.Json("test"));
  const auto run = [](std::int64_t number, std::int32_t generations, std::int32_t total) {
    return TRunResult{number,       generations, total,
                      total <= 100, 7,           {{1, 900}, {generations, total}}};
  };
  const std::string good1 = JournalLine(run(1, 40, 90), digest);
  const std::string good5 = JournalLine(run(5, 500, 300), digest);
  struct Case {
    const char* what;
    std::string bad;
  };
  TRunResult disagreeing = run(3, 40, 90);
  disagreeing.BestTotal = 9;  // its history ends at 90
  const Case cases[] = {
      {"NUL bytes", std::string(good1.size() - 1, '\0') + '\n'},
      {"another experiment's line", JournalLine(run(2, 40, 90), "ffffffff")},
      {"a run beyond the experiment", JournalLine(run(13, 40, 90), digest)},
      {"a best total other than its history's", JournalLine(disagreeing, digest)},
      {"unfinished before the budget", JournalLine(run(4, 300, 400), digest)},
      {"beyond the budget", JournalLine(run(6, 600, 400), digest)},
      {"finished above the threshold",
       [&] {
         TRunResult r = run(7, 40, 150);
         r.Finished = true;
         return JournalLine(r, digest);
       }()},
      {"a repeated run", good1},
      // Fields that a valid checksum does not make true.
      {"negative seconds",
       [&] {
         TRunResult r = run(2, 40, 90);
         r.Microseconds = -1;
         return JournalLine(r, digest);
       }()},
      {"a history that rises",
       [&] {
         TRunResult r = run(2, 40, 90);
         r.History = {{1, 900}, {20, 50}, {40, 90}};
         return JournalLine(r, digest);
       }()},
      {"a history that goes back",
       [&] {
         TRunResult r = run(2, 40, 90);
         r.History = {{1, 900}, {30, 95}, {20, 92}, {40, 90}};
         return JournalLine(r, digest);
       }()},
      {"a line longer than a journal holds", std::string(kMaxJournalLine + 10, '7') + '\n'},
      {"a header out of place", JournalHeader(digest)},
  };
  for (const Case& c : cases) {
    const std::string text = JournalHeader(digest) + good1 + c.bad + good5;
    const TJournalContents read = ParseJournal(text, digest, e);
    ASSERT_EQ(read.Runs.size(), 2u) << c.what;
    EXPECT_EQ(read.Runs[0].Run, 1) << c.what;
    EXPECT_EQ(read.Runs[1].Run, 5) << c.what;
    EXPECT_EQ(read.Skipped, 1) << c.what;
    EXPECT_EQ(read.FirstSkipped, 3) << c.what;
    EXPECT_FALSE(read.Canonical) << c.what;
  }
  const std::string whole = JournalText(digest, {run(1, 40, 90), run(5, 500, 300)});
  EXPECT_TRUE(ParseJournal(whole, digest, e).Canonical);
  // A cut last line is skipped; a missing header only makes it not canonical.
  const TJournalContents cut = ParseJournal(whole.substr(0, whole.size() - 3), digest, e);
  EXPECT_EQ(cut.Runs.size(), 1u);
  EXPECT_EQ(cut.FirstSkipped, 3);
  const TJournalContents headless = ParseJournal(good1 + good5, digest, e);
  EXPECT_EQ(headless.Runs.size(), 2u);
  EXPECT_EQ(headless.Skipped, 0);
  EXPECT_FALSE(headless.Canonical);
  // In a shard, the other shards' runs are foreign too.
  e.Shard = {1, 2};
  EXPECT_EQ(ParseJournal(whole, digest, e).Runs.size(), 0u);
  // Another experiment's header is named, for the message.
  e.Shard = {};
  const TJournalContents other = ParseJournal(JournalHeader("0badf00d") + good1, digest, e);
  EXPECT_EQ(other.ForeignHeader, "0badf00d");
  EXPECT_EQ(other.Runs.size(), 1u);
}

// A journal is read back in run order whatever order its lines stand in:
// the late lines a resume appends, damaged and too long lines between them,
// repeats, and ranges asked for backwards. A journal in run order, as the
// tool writes it with any number of jobs, has no late line.
TEST(Journal, RunsAreReadBackInRunOrderWhateverTheOrderOfTheLines) {
  TExperiment e;
  e.Mutates = {0, 1, 2};
  e.Repeat = 300;  // 900 runs: several marks of every 256th line
  e.MaxGenerations = 500;
  const std::string digest = JournalDigest(e.Json("test"));
  const auto run = [](std::int64_t number) {
    const auto generations = static_cast<std::int32_t>(number % 400 + 2);
    return TRunResult{number, generations, 50, true, number, {{1, 900}, {generations, 50}}};
  };
  // Runs 1..900 but for every 7th, which follow at the end backwards, and
  // junk lines every 50th line.
  std::string text = JournalHeader(digest);
  std::vector<std::int64_t> late;
  for (std::int64_t r = 1; r <= 900; ++r) {
    if (r % 7 == 0) {
      late.insert(late.begin(), r);
      continue;
    }
    text += JournalLine(run(r), digest);
    if (r % 50 == 0) text += "damaged\n" + std::string(kMaxJournalLine + 5, '1') + '\n';
    if (r % 90 == 0) text += JournalLine(run(r), digest);  // a repeat
  }
  for (const std::int64_t r : late) text += JournalLine(run(r), digest);
  const std::string dir = ::testing::TempDir() + "rechtecke-journal-order";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/journal.csv", std::ios::binary) << text;

  TJournalRuns runs(dir + "/journal.csv", digest, e);
  EXPECT_EQ(runs.Scan().Kept, 900);
  EXPECT_EQ(runs.LateLines(), late.size());
  const auto visit = [&runs, &run](std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> seen;
    runs.Visit(first, last, [&](const TRunResult& r) {
      EXPECT_EQ(r.Generations, run(r.Run).Generations);
      EXPECT_EQ(r.Microseconds, r.Run);
      seen.push_back(r.Run);
    });
    return seen;
  };
  const auto numbers = [](std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> all;
    for (std::int64_t r = first; r <= last; ++r) all.push_back(r);
    return all;
  };
  EXPECT_EQ(visit(1, 900), numbers(1, 900));
  EXPECT_EQ(visit(600, 700), numbers(600, 700));  // back from the end
  EXPECT_EQ(visit(10, 20), numbers(10, 20));
  EXPECT_EQ(visit(880, 950), numbers(880, 900));

  // The tool's own journal, made on four threads.
  const std::string made = ::testing::TempDir() + "rechtecke-journal-jobs";
  std::filesystem::remove_all(made);
  TExperiment small;
  small.Numbers = {8, 10};
  small.Mutates = {0, 5};
  small.Repeat = 40;
  small.MaxGenerations = 300;
  RunExperiment(small, made, {.Jobs = 4, .Version = "test"});
  const TJournalRuns ordered(made + "/journal.csv", JournalDigest(small.Json("test")), small);
  EXPECT_EQ(ordered.Scan().Kept, 160);
  EXPECT_EQ(ordered.LateLines(), 0u);
  EXPECT_TRUE(ordered.Scan().Canonical);
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(made);
}

// experiment.json is held to the command line's limits, and a refusal names
// the field.
// An algorithm pinned to its own V and M is one setting among the pairs of
// the lists: what a tuning's confirmation runs.
TEST(Experiment, APinnedAlgorithmRunsOnceWithItsOwnMoves) {
  TExperiment e;
  e.Variations = {10, 5};
  e.MaxEvaluations = 1000;
  SetAlgorithms(e, "ea:variation=3:mutate=2,climb,ea:mutate=1:variation=20");
  e.ReferenceAlgorithm = FindAlgorithm(e, "ea:variation=20:mutate=1");
  ASSERT_EQ(e.ReferenceAlgorithm, std::optional<std::size_t>(2));
  CheckExperiment(e);
  ASSERT_EQ(e.SettingsPerProblem(), 4u);
  const std::vector<std::pair<std::int32_t, std::int32_t>> moves{{3, 2}, {10, 1}, {5, 1}, {20, 1}};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(e.SettingAt(i).Variation, moves[i].first) << i;
    EXPECT_EQ(e.SettingAt(i).Mutate, moves[i].second) << i;
  }
  EXPECT_EQ(e.ReferenceIndex(0), 3u);
  std::string version;
  const std::string json = e.Json("9.9");
  EXPECT_NE(json.find("\"reference\": {\"algorithm\": \"ea:variation=20:mutate=1\", "
                      "\"variation\": 20, \"mutate\": 1}"),
            std::string::npos)
      << json;
  EXPECT_EQ(ParseExperimentJson(json, &version).Json("9.9"), json);
  EXPECT_EQ(FindAlgorithm(e, "ea"), std::nullopt);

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
      EXPECT_TRUE(std::string(e.what()).starts_with(c.Message)) << e.what();
    }
  }
  EXPECT_THROW(RequireVersion("1.1.0", "1.3.0"), std::invalid_argument);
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
  EXPECT_FALSE(std::ifstream(dir + "/experiment.json").good());
}

namespace rechtecke {
namespace {

// A kill between the result files' renames leaves files of two writes: no
// reader takes them for a set, and the next start writes the set anew.
TEST(Experiment, ResultFilesOfTwoWritesAreRefusedUntilTheNextStart) {
  const std::string dir = ::testing::TempDir() + "rechtecke-two-writes";
  std::filesystem::remove_all(dir);
  TExperiment e;
  e.Numbers = {8};
  e.Repeat = 3;
  const auto run = [&] { RunExperiment(e, dir, {.Jobs = 1, .Version = "test"}); };
  run();
  EXPECT_EQ(ReadExperimentFolder(dir).Runs.size(), 3u);
  // The summary of another write (its seconds differ) beside the old list.
  std::ofstream(dir + "/summary.csv", std::ios::app) << "\n";
  try {
    ReadExperimentFolder(dir);
    ADD_FAILURE() << "a mixed result set was read";
  } catch (const TFolderUnreadable& error) {
    EXPECT_NE(std::string(error.what()).find("summary.csv' is not the one of its result set"),
              std::string::npos)
        << error.what();
  }
  run();
  EXPECT_EQ(ReadExperimentFolder(dir).Runs.size(), 3u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rechtecke

// What is unknown is never drawn as if it were fast: an infinite ERT or
// median goes in the band above every measured value, an interval without
// an upper bound runs to the band's top, and a finite point lies within its
// own interval. The budget is marked only where the axis reaches it.
TEST(SweepLayout, TheUnknownIsDrawnAboveEverythingMeasured) {
  TSweep sweep;
  sweep.Budget = 3000;
  const auto point = [](std::int32_t value, double ert, double low, double high, double median,
                        std::optional<TInterval> interval) {
    TSweep::TPoint p;
    p.Value = value;
    p.Ert = ert;
    p.ErtLow = low;
    p.ErtHigh = high;
    p.MedianAll = median;
    p.MedianInterval = interval;
    return p;
  };
  sweep.Points = {
      point(0, 200, 150, 260, 180, TInterval{150, 210}),
      point(1, kInfinite, kInfinite, kInfinite, kInfinite, TInterval{kInfinite, kInfinite}),
      point(2, 28509, 8509, kInfinite, kInfinite, TInterval{2000, kInfinite}),
      point(3, 8185, 5000, 12000, 3000, std::nullopt),
  };
  const TSweepLayout layout = LayOutSweep(sweep);
  ASSERT_TRUE(layout.LogScale);  // 150 to 28,509
  double highestMeasured = -kInfinite;
  for (std::size_t i = 0; i < sweep.Points.size(); ++i) {
    for (const TSweepLayout::TMark& m : {layout.Erts[i], layout.Medians[i]}) {
      if (!m.Unknown) highestMeasured = std::max(highestMeasured, m.Y);
    }
    for (const auto& bar : {layout.ErtBars[i], layout.MedianBars[i]}) {
      if (bar && !bar->OpenAbove) highestMeasured = std::max(highestMeasured, bar->High);
    }
  }
  EXPECT_LE(highestMeasured, layout.AxisHigh);
  for (const auto& [mark, unknown] :
       {std::pair{layout.Erts[1], true}, std::pair{layout.Medians[1], true},
        std::pair{layout.Medians[2], true}, std::pair{layout.Erts[2], false},
        std::pair{layout.Erts[0], false}}) {
    EXPECT_EQ(mark.Unknown, unknown);
    if (unknown) {
      EXPECT_GT(mark.Y, layout.AxisHigh);
      EXPECT_LT(mark.Y, layout.BandHigh);
    }
  }
  // Nothing bounds point 1; point 2's ERT (28,509, [8,509, ∞]) lies on its
  // bar, which leaves the chart at the top, as does its median's.
  EXPECT_FALSE(layout.ErtBars[1]);
  ASSERT_TRUE(layout.ErtBars[2] && layout.MedianBars[2]);
  EXPECT_NEAR(layout.ErtBars[2]->Low, std::log10(8509), 1e-12);
  EXPECT_LE(layout.ErtBars[2]->Low, layout.Erts[2].Y);
  EXPECT_TRUE(layout.ErtBars[2]->OpenAbove);
  EXPECT_EQ(layout.ErtBars[2]->High, layout.BandHigh);
  EXPECT_TRUE(layout.MedianBars[2]->OpenAbove);
  EXPECT_FALSE(layout.MedianBars[3]);  // no interval below six runs
  EXPECT_NEAR(layout.Budget, std::log10(3000), 1e-12);
  EXPECT_EQ(layout.Ticks.back().Text, "too few finished");

  // Data far below a budget of a million: the axis fits the data.
  sweep.Budget = 1000000;
  sweep.Points = {point(0, 200, 150, 260, 180, std::nullopt),
                  point(1, 1100, 900, 1300, 1000, std::nullopt),
                  point(2, kInfinite, kInfinite, kInfinite, kInfinite, std::nullopt)};
  const TSweepLayout fitted = LayOutSweep(sweep);
  EXPECT_FALSE(fitted.LogScale);
  EXPECT_LT(fitted.AxisHigh, 2000);
  EXPECT_GE(fitted.AxisHigh, 1300);
  EXPECT_TRUE(std::isnan(fitted.Budget));
  EXPECT_EQ(fitted.Ticks.back().Text, "too few finished");
  EXPECT_TRUE(fitted.Erts[2].Unknown);
  EXPECT_GT(fitted.Erts[2].Y, fitted.AxisHigh);
  // Nothing unknown: no band.
  sweep.Points.pop_back();
  const TSweepLayout known = LayOutSweep(sweep);
  EXPECT_EQ(known.BandHigh, known.AxisHigh);
  EXPECT_NE(known.Ticks.back().Text, "too few finished");
}
