// The IOHprofiler export of a hand-made experiment, byte for byte: two
// settings of one problem, one whose runs finished (one in its first
// generation) and one whose runs did not. What the files must say follows
// IOHanalyzer's reader (R/readFiles.R, read_IOH_v1plus and
// read_index_file__json):
//  - "version" 0.3.3 or later selects the reader of the JSON's "attributes";
//    listing "evaluations" keeps the runtimes of the .dat instead of
//    numbering its rows 1, 2, 3, ...;
//  - a .dat line whose first field holds no digit starts a run, so every run
//    starts with the header line "evaluations raw_y";
//  - a run's "evals" is its budget used (maxRT), and a run that never reached
//    a target must end with a line at that last evaluation, or its cost is
//    undercounted;
//  - "best" holds the evaluation and value of the run's best.

#include "experiment/export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/folder_reader.h"
#include "experiment/iohprofiler.h"
#include "experiment/results.h"
#include "experiment/run.h"
#include "toolkit/crc.h"

using namespace rechtecke;
namespace fs = std::filesystem;

namespace {

TExperiment HandMade() {
  TExperiment e;
  e.Numbers = {4};
  e.Sizes = {5};
  e.Variations = {2};
  e.Mutates = {1, 4};
  e.Width = 40;
  e.Height = 30;
  e.Repeat = 2;
  e.Seed = 7;
  e.MaxGenerations = 50;
  return e;
}

std::vector<TRunResult> HandMadeRuns() {
  return {
      {.Run = 1,
       .Generations = 12,
       .BestTotal = 90,
       .Finished = true,
       .Microseconds = 900,
       .History = {{1, 350}, {4, 210}, {12, 90}}},
      {.Run = 2,
       .Generations = 1,
       .BestTotal = 80,
       .Finished = true,
       .Microseconds = 80,
       .History = {{1, 80}}},
      {.Run = 3,
       .Generations = 50,
       .BestTotal = 300,
       .Finished = false,
       .Microseconds = 4000,
       .History = {{1, 400}, {7, 300}, {50, 300}}},
      {.Run = 4,
       .Generations = 50,
       .BestTotal = 110,
       .Finished = false,
       .Microseconds = 4100,
       .History = {{1, 500}, {20, 120}, {33, 110}, {50, 110}}},
  };
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const char* const kInfo =
    "rechtecke 9.9.9, seed 7, budget 50 generations; 10 evaluations = 1 generation "
    "(every generation scores all 10 layouts); y = the best total overlap area in square pixels";

}  // namespace

TEST(IohProfilerExport, WritesWhatIohAnalyzerReads) {
  const fs::path root = fs::path(::testing::TempDir()) / "rechtecke-export";
  fs::remove_all(root);
  fs::create_directories(root / "experiment");
  const TExperiment experiment = HandMade();
  const std::vector<TRunResult> runs = HandMadeRuns();
  TRunsInMemory source(runs);
  WriteResultFiles((root / "experiment").string(), experiment, source, "9.9.9");

  ExportIohProfiler((root / "experiment").string(), (root / "ioh").string(), false, "9.9.9");

  const fs::path out = root / "ioh";
  EXPECT_EQ(Read(out / "IOHprofiler_f5_S5_40x30_DIM8_rechtecke_V2_M1.json"),
            std::string("{\n"
                        "  \"version\": \"0.3.3\",\n"
                        "  \"suite\": \"rechtecke\",\n"
                        "  \"function_id\": 5,\n"
                        "  \"function_name\": \"S5_40x30\",\n"
                        "  \"maximization\": false,\n"
                        "  \"algorithm\": {\"name\": \"rechtecke_V2_M1\", \"info\": \"") +
                kInfo +
                "\"},\n"
                "  \"attributes\": [\"evaluations\", \"raw_y\"],\n"
                "  \"scenarios\": [\n"
                "    {\"dimension\": 8, \"path\": "
                "\"data_f5_S5_40x30_rechtecke_V2_M1/IOHprofiler_f5_DIM8.dat\", \"runs\": [\n"
                "      {\"instance\": 1, \"evals\": 120, \"best\": {\"evals\": 120, \"y\": 90}},\n"
                "      {\"instance\": 1, \"evals\": 10, \"best\": {\"evals\": 10, \"y\": 80}}\n"
                "    ]}\n"
                "  ]\n"
                "}\n");
  EXPECT_EQ(Read(out / "data_f5_S5_40x30_rechtecke_V2_M1/IOHprofiler_f5_DIM8.dat"),
            "evaluations raw_y\n"
            "10 350\n"
            "40 210\n"
            "120 90\n"
            "evaluations raw_y\n"
            "10 80\n");
  // The unfinished runs end at their budget, 500 evaluations; their best
  // came earlier.
  const std::string unfinished = Read(out / "IOHprofiler_f5_S5_40x30_DIM8_rechtecke_V2_M4.json");
  EXPECT_NE(unfinished.find("\"algorithm\": {\"name\": \"rechtecke_V2_M4\""), std::string::npos);
  EXPECT_NE(
      unfinished.find(
          "      {\"instance\": 1, \"evals\": 500, \"best\": {\"evals\": 70, \"y\": 300}},\n"
          "      {\"instance\": 1, \"evals\": 500, \"best\": {\"evals\": 330, \"y\": 110}}\n"),
      std::string::npos)
      << unfinished;
  EXPECT_EQ(Read(out / "data_f5_S5_40x30_rechtecke_V2_M4/IOHprofiler_f5_DIM8.dat"),
            "evaluations raw_y\n"
            "10 400\n"
            "70 300\n"
            "500 300\n"
            "evaluations raw_y\n"
            "10 500\n"
            "200 120\n"
            "330 110\n"
            "500 110\n");
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (entry.is_regular_file()) ++files;
  }
  EXPECT_EQ(files, 5u);  // two settings' JSON and .dat, and the marker

  // The page's zip holds the same files, a setting's JSON before its .dat.
  const std::string zip = IohProfilerZip(experiment, runs, "9.9.9");
  std::size_t at = 0;
  for (const char* name : {"IOHprofiler_f5_S5_40x30_DIM8_rechtecke_V2_M1.json",
                           "data_f5_S5_40x30_rechtecke_V2_M1/IOHprofiler_f5_DIM8.dat",
                           "IOHprofiler_f5_S5_40x30_DIM8_rechtecke_V2_M4.json",
                           "data_f5_S5_40x30_rechtecke_V2_M4/IOHprofiler_f5_DIM8.dat"}) {
    const std::string text = Read(out / name);
    const std::size_t entry = zip.find(std::string(name) + text, at);
    ASSERT_NE(entry, std::string::npos) << name;
    at = entry + text.size();
  }
}

TEST(Checksums, GiveTheStandardCheckValues) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32c("123456789"), 0xE3069283u);
  EXPECT_EQ(Crc32("6789", Crc32("12345")), Crc32("123456789"));
}
