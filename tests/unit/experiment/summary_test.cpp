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
