#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "experiment/curves.h"
#include "experiment/experiment.h"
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
  EXPECT_FALSE(ParseJournalLine(bare, "0a1b2c3e"));  // another experiment's line
  EXPECT_FALSE(ParseJournalLine(std::string("0").append(bare), digest));  // a leading zero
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
