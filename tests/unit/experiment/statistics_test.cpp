// The statistics on hand-made tables with known answers. The Mann-Whitney
// figures were computed once with scipy 1.10 (mannwhitneyu, two-sided,
// asymptotic, with continuity correction), the median intervals' l with
// scipy.stats.binom, and the Wilson bounds from the formula.

#include "experiment/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "experiment/across.h"
#include "experiment/comparison.h"
#include "experiment/curves.h"
#include "experiment/ert_intervals.h"
#include "experiment/experiment.h"
#include "experiment/numbers.h"
#include "experiment/result_rows.h"
#include "experiment/results.h"
#include "experiment/run.h"
#include "support/result_texts.h"
#include "toolkit/text.h"

using namespace rechtecke;

namespace {

constexpr double inf = kInfinite;

}  // namespace

TEST(Statistics, MannWhitneyWithTiesAndCensoredRunsAgreesWithScipy) {
  struct Case {
    std::vector<double> x, y;
    double p;
  };
  const Case cases[] = {
      {{10, 20, 20, 30, inf, inf}, {15, 20, 25, 40, 50, inf, inf, inf}, 0.5505719696920873},
      {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, 0.012185780355344813},
      {{3, 3, 3}, {3, 3, 4}, 0.5049850750938458},
      {{100, 200, inf, inf, inf}, {50, 60, 70, 80, 90, inf}, 0.03982330611197051},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(MannWhitneyP(c.x, c.y), c.p, 1e-12);
    EXPECT_NEAR(MannWhitneyP(c.y, c.x), c.p, 1e-12);  // two-sided: symmetric
    // The samples in any order give the same figure as sorted ones.
    const std::vector<double> x(c.x.rbegin(), c.x.rend()), y(c.y.rbegin(), c.y.rend());
    EXPECT_EQ(MannWhitneyP(x, y), MannWhitneyP(c.x, c.y));
  }
  EXPECT_EQ(MannWhitneyP({7, 7, 7}, {7, 7}), 1.0);            // every value the same
  EXPECT_EQ(MannWhitneyP({inf, inf}, {inf, inf, inf}), 1.0);  // nothing finished anywhere
}

// scipy 1.10 (Debian's python3-scipy): stats.kruskal([3, 5, 5, inf],
// [2, 5, 7, inf, inf], [1, 1, 9]) and stats.friedmanchisquare over the
// columns of the blocks below; infinities stand for censored runs and tie
// with each other above every finished one.
TEST(Statistics, KruskalWallisAndFriedmanWithTiesAndCensoredRunsAgreeWithScipy) {
  const std::optional<TRankTest> kw =
      KruskalWallis({{3, 5, 5, inf}, {2, 5, 7, inf, inf}, {1, 1, 9}});
  ASSERT_TRUE(kw);
  EXPECT_NEAR(kw->Statistic, 2.1801444043321343, 1e-12);
  EXPECT_NEAR(kw->P, 0.3361922190239731, 1e-12);
  const std::optional<TRankTest> f = Friedman({{1, 2, 3}, {2, 2, 5}, {3, 1, 2}, {inf, 4, 4}});
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->Statistic, 1.8571428571428572, 1e-12);
  EXPECT_NEAR(f->P, 0.39511776132688736, 1e-12);

  // Too little to test, and all ties.
  EXPECT_FALSE(KruskalWallis({{1, 2}, {}}));
  EXPECT_FALSE(Friedman({{1, 2}, {2, 1}}));  // two treatments: scipy refuses too
  EXPECT_FALSE(Friedman({{1, 2, 3}}));
  const std::optional<TRankTest> same = KruskalWallis({{inf, inf}, {inf}});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->Statistic, 0);
  EXPECT_EQ(same->P, 1);
  EXPECT_EQ(MidRanks({5, inf, 1, 5, inf}), (std::vector<double>{2.5, 4.5, 1, 2.5, 4.5}));
}

// Demšar's worked example (2006, section 3.2.2): four algorithms over 14
// data sets with the mean ranks 3.143, 2.000, 2.893 and 1.964, here as
// blocks with those rank sums (one of them with a tie). He gives chi2_F
// 9.28 and F_F 3.69 with 3 and 39 degrees of freedom.
TEST(Statistics, FriedmanAsDemsarReportsIt) {
  const std::vector<std::vector<double>> blocks = {
      {3, 4, 2, 1}, {3, 2, 4, 1}, {1, 3, 2, 4}, {2, 3, 4, 1},    {4, 3, 2, 1},
      {3, 1, 4, 2}, {3, 2, 4, 1}, {3, 1, 4, 2}, {4, 1, 2, 3},    {2, 1, 3, 4},
      {4, 1, 2, 3}, {4, 1, 3, 2}, {4, 2, 3, 1}, {4, 3, 1.5, 1.5}};
  TFriedmanSums sums;
  for (const std::vector<double>& block : blocks) sums.Add(block);
  EXPECT_EQ(sums.RankSums(), (std::vector<double>{44, 28, 40.5, 27.5}));
  const std::optional<TFriedmanTest> f = sums.Test();
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->ChiSquareF, 9.28, 0.005);
  EXPECT_NEAR(f->ChiSquareF,
              12.0 * 14 / 20 * (44.0 * 44 + 28 * 28 + 40.5 * 40.5 + 27.5 * 27.5) / (14 * 14) -
                  12.0 * 14 / 20 * 25,
              1e-9);
  EXPECT_NEAR(f->FF, 3.69, 0.005);
  EXPECT_EQ(f->Df1, 3);
  EXPECT_EQ(f->Df2, 39);
  EXPECT_NEAR(f->PF, 0.0198, 0.0005);
  // The tie-corrected statistic is larger by the one tie's correction.
  EXPECT_NEAR(f->Statistic, f->ChiSquareF / (1 - 6.0 / (14 * 4 * 15)), 1e-9);
  // All ties: nothing to tell apart in either form.
  const std::optional<TFriedmanTest> same = Friedman({{1, 1, 1}, {2, 2, 2}});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->ChiSquareF, 0);
  EXPECT_EQ(same->FF, 0);
  EXPECT_EQ(same->PF, 1);
}

// The bootstrap interval of the ERT: the same for the same seed, another for
// another seed, a point when every run finished alike, and infinite when no
// run finished.
TEST(Statistics, BootstrapErtInterval) {
  const std::vector<double> finished = {10, 12, 15, 20, 40, 90}, unfinished = {500, 500};
  const TInterval a = BootstrapErt(finished, unfinished, 7);
  const TInterval b = BootstrapErt(finished, unfinished, 7);
  const TInterval c = BootstrapErt(finished, unfinished, 8);
  EXPECT_EQ(a.Low, b.Low);
  EXPECT_EQ(a.High, b.High);
  EXPECT_TRUE(a.Low != c.Low || a.High != c.High);
  const double ert = ExpectedRunningTime(10 + 12 + 15 + 20 + 40 + 90 + 500 + 500, 6);
  EXPECT_LT(a.Low, ert);
  EXPECT_GT(a.High, ert);
  const std::vector<double> none = {}, alikeRuns = {30, 30, 30}, lost = {500, 500};
  const TInterval alike = BootstrapErt(alikeRuns, none, 1);
  EXPECT_EQ(alike.Low, 30);
  EXPECT_EQ(alike.High, 30);
  const TInterval never = BootstrapErt(none, lost, 1);
  EXPECT_TRUE(std::isinf(never.Low) && std::isinf(never.High));

  // Without a finished run, Wilson's upper bound on the success rate still
  // bounds the ERT from below: 0 of 60 runs at a budget of 2,000 give
  // 2,000 (1 - p_high) / p_high, about 31,238.
  const std::vector<double> sixty(60, 2000.0);
  const TInterval bounded = BootstrapErtT(none, sixty, 2000, 1);
  const double high = WilsonInterval(0, 60).High;
  EXPECT_DOUBLE_EQ(bounded.Low, 2000 * (1 - high) / high);
  EXPECT_NEAR(bounded.Low, 31238, 1);
  EXPECT_TRUE(std::isinf(bounded.High));
}

TEST(Statistics, HolmIsMonotoneAndAtMostOne) {
  EXPECT_EQ(HolmAdjusted({0.01, 0.04, 0.03, 0.5}), (std::vector<double>{0.04, 0.09, 0.09, 0.5}));
  EXPECT_EQ(HolmAdjusted({0.5, 0.9}), (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(HolmAdjusted({0.02}), (std::vector<double>{0.02}));
  EXPECT_TRUE(HolmAdjusted({}).empty());
  // Ties keep their order and get the same adjusted value.
  EXPECT_EQ(HolmAdjusted({0.01, 0.01, 0.2}), (std::vector<double>{0.03, 0.03, 0.2}));
}

TEST(Statistics, VarghaDelaneyCountsTiesAsHalf) {
  EXPECT_DOUBLE_EQ(VarghaDelaneyA({1, 2, 2}, {2, 3}), 5.0 / 6.0);
  EXPECT_DOUBLE_EQ(VarghaDelaneyA({1, 2}, {3, 4}), 1.0);
  EXPECT_DOUBLE_EQ(VarghaDelaneyA({3, 4}, {1, 2}), 0.0);
  EXPECT_DOUBLE_EQ(VarghaDelaneyA({5, inf}, {inf, inf}), 0.75);    // unfinished runs tie
  EXPECT_DOUBLE_EQ(VarghaDelaneyA({2, 1, 2}, {3, 2}), 5.0 / 6.0);  // in any order
}

// Samples apart, or tied throughout, leave Brunner and Munzel's variance at
// 0; the interval is then Newcombe's score interval, never of width 0. The
// bounds are scipy's brentq on his formula.
TEST(Statistics, A12IntervalKeepsItsWidthWhereTheSamplesSeparateOrTie) {
  std::vector<double> low(30), high(30), unfinished(30, inf);
  for (std::size_t i = 0; i < 30; ++i) {
    low[i] = static_cast<double>(i);
    high[i] = 100.0 + static_cast<double>(i);
  }
  const TInterval apart = A12Interval(Counted(low), Counted(high));
  EXPECT_DOUBLE_EQ(apart.High, 1);
  EXPECT_NEAR(apart.Low, 0.933023821819488, 1e-12);
  const TInterval mirrored = A12Interval(Counted(high), Counted(low));
  EXPECT_NEAR(mirrored.Low, 0, 1e-15);
  EXPECT_NEAR(mirrored.High, 1 - 0.933023821819488, 1e-12);
  const TInterval tied = A12Interval(Counted(unfinished), Counted(unfinished));
  EXPECT_LT(tied.Low, 0.5);
  EXPECT_NEAR(tied.Low + tied.High, 1, 1e-12);  // symmetric about 0.5
  EXPECT_NEAR(tied.High, 0.6402004336508366, 1e-12);
  // Overlapping samples keep Brunner and Munzel's interval.
  const TInterval overlapping = A12Interval(Counted({1, 3, 5, 7}), Counted({2, 4, 6, 8}));
  EXPECT_NE(overlapping.Low, A12ScoreInterval(0.625, 4, 4).Low);
}

TEST(Statistics, WilsonIntervalErtAndCensoredMedians) {
  const TShare seven = WilsonInterval(7, 10);
  EXPECT_DOUBLE_EQ(seven.Rate, 0.7);
  EXPECT_NEAR(seven.Low, 0.3967781453459709, 1e-12);
  EXPECT_NEAR(seven.High, 0.892208733443606, 1e-12);
  const TShare none = WilsonInterval(0, 30);
  EXPECT_EQ(none.Rate, 0.0);
  EXPECT_EQ(none.Low, 0.0);  // never below 0
  EXPECT_NEAR(none.High, 0.11351339476145206, 1e-12);
  EXPECT_EQ(WilsonInterval(30, 30).High, 1.0);

  EXPECT_EQ(ExpectedRunningTime(10 + 20 + 100, 2), 65.0);
  EXPECT_TRUE(std::isinf(ExpectedRunningTime(300, 0)));

  EXPECT_EQ(CensoredMedian({5}), 5.0);
  EXPECT_EQ(CensoredMedian({1, 2, 3, inf}), 2.5);
  EXPECT_TRUE(std::isinf(CensoredMedian({1, 2, inf, inf})));  // inf on one side
  EXPECT_TRUE(std::isinf(CensoredMedian({1, inf, inf})));
  EXPECT_EQ(CensoredMedian({1, 4, inf}), 4.0);
}

TEST(Statistics, MedianIntervalFromTheBinomial) {
  const auto values = [](int n) {
    std::vector<double> v;
    for (int i = 1; i <= n; ++i) v.push_back(i * 10);
    return v;
  };
  EXPECT_FALSE(MedianInterval(values(5)));  // l = 0
  struct Case {
    int n;
    double low, high;  // x(l), x(n - l + 1) with l = 1, 2, 6
  };
  for (const Case c : {Case{6, 10, 60}, Case{10, 20, 90}, Case{20, 60, 150}}) {
    const auto interval = MedianInterval(values(c.n));
    ASSERT_TRUE(interval) << c.n;
    EXPECT_EQ(interval->Low, c.low) << c.n;
    EXPECT_EQ(interval->High, c.high) << c.n;
  }
  std::vector<double> censored = values(10);
  censored[8] = censored[9] = inf;
  EXPECT_TRUE(std::isinf(MedianInterval(censored)->High));
}

// A hand-made experiment of three settings: the reference is the one with
// the least ERT, the others compared against it; the summary's new columns
// count unfinished runs as infinite; the targets count first reaching.
TEST(Statistics, SummaryComparisonAndTargetsOfAHandMadeExperiment) {
  TExperiment e;
  e.Mutates = {0, 1, 2};
  e.Repeat = 6;
  e.MaxGenerations = 1000;
  std::vector<TRunResult> runs;
  const auto add = [&runs](std::int32_t generations, bool finished) {
    TRunResult r;
    r.Run = static_cast<std::int64_t>(runs.size()) + 1;
    r.Generations = generations;
    r.Finished = finished;
    r.BestTotal = finished ? 90 : 300;
    r.History = {
        {1, 2500}, {generations / 2 > 1 ? generations / 2 : 2, 400}, {generations, r.BestTotal}};
    runs.push_back(r);
  };
  // M 0: two of six unfinished. M 1: all fast. M 2: none finished.
  for (const int g : {100, 200, 300, 400}) add(g, true);
  add(1000, false);
  add(1000, false);
  for (const int g : {50, 60, 70, 80, 90, 95}) add(g, true);
  for (int k = 0; k < 6; ++k) add(1000, false);

  const std::string summary = SummaryCsv(e, runs);
  // M 0: success 4/6, ERT (100+200+300+400+2000)/4 = 750, median of
  // 100 200 300 400 inf inf = 350, l = 1: [100, inf].
  EXPECT_NE(summary.find(",0.6666666666666666,0.29999"), std::string::npos) << summary;
  EXPECT_NE(summary.find(",750,350,100,inf,"), std::string::npos) << summary;
  // M 2: nothing finished: ERT and median inf; the ERT's interval reaches
  // down to what the success rate's Wilson bound allows, 1000 (1 - p) / p
  // for p = 0.3903 (0 of 6).
  EXPECT_NE(summary.find(",0,0,0.3903"), std::string::npos) << summary;
  const double p = WilsonInterval(0, 6).High;
  EXPECT_NE(summary.find(",inf,inf,inf,inf," + FormatNumber(1000 * (1 - p) / p) +
                         ",inf,bootstrap-t-log\n"),
            std::string::npos)
      << summary;

  // A setting without runs (a shard's, say) has a row of the schema's
  // columns too, empty but for its setting and counts.
  TExperiment more = e;
  more.Mutates.push_back(3);
  const std::string rows = SummaryCsv(more, runs);
  const std::string last = rows.substr(rows.rfind('\n', rows.size() - 2) + 1);
  EXPECT_EQ(last, "20,30,10,3,0,0,,,,,,,,,,,,,,,,,\n");

  // The reference is the first setting, M 0; every other setting of the
  // problem is compared with it. p-values from scipy 1.10
  // (mannwhitneyu(x, m0, alternative='two-sided', method='asymptotic'), the
  // unfinished runs as 1e9): M 1 0.004998124765082457, M 2
  // 0.028440662266474792; Holm doubles the smaller. A12 is the chance that an
  // M 0 run needs fewer generations: never against M 1, and (4 * 6 + 2 * 6 / 2)
  // / 36 against M 2, whose runs all failed.
  //
  // A12's interval: M 1 lies wholly below M 0, every placement alike, so the
  // interval is Newcombe's score interval, [0, 0.31076942526954476] by
  // scipy's brentq on his formula with 6 and 6 runs; against M 2, scipy 1.10's
  // brunnermunzel(m0, m2).statistic gives the standard error, with t(0.975,
  // df) and df by Welch-Satterthwaite: [0.5623702161479536, 1]. The power
  // at 0.05 / 2 (Holm over two) for A12 0.42 with 6 and 6 runs:
  // norm.cdf(0.08 * sqrt(12 * 36 / 13) - norm.isf(0.0125)) + norm.cdf(...)
  // = 0.04095913169958095. The ERT ratio of M 1: (50 + ... + 95) / 6 over
  // 750; M 2 finished nothing, so its ratio is infinite, open above, from
  // its least ERT over M 0's most (Wilson bounds of 0/6 and 4/6):
  // 1000 (1 - 0.3903) / 0.3903 / (1000 / 0.29999) = 0.4685615370588593.
  const std::string comparison = ComparisonCsv(e, runs);
  const std::vector<std::string> lines = Split(comparison, '\n');
  ASSERT_EQ(lines.size(), 4u) << comparison;  // the header, two rows, the last newline
  EXPECT_EQ(lines[0],
            "numbers,size,variation,mutate,other_variation,other_mutate,p_value,p_holm,a12,"
            "indistinguishable,a12_low,a12_high,ert_ratio,ert_ratio_low,ert_ratio_high,"
            "power_a12_042");
  const struct {
    const char* Setting;
    double P, PHolm, A12, A12Low, A12High, Ratio;
  } expected[] = {{"20,30,10,1,10,0", 0.004998124765082457, 2 * 0.004998124765082457, 0, 0,
                   0.31076942526954476, (50 + 60 + 70 + 80 + 90 + 95) / 6.0 / 750},
                  {"20,30,10,2,10,0", 0.028440662266474792, 0.028440662266474792, 30.0 / 36,
                   0.5623702161479536, 1, inf}};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::vector<std::string> f = Split(lines[i + 1], ',');
    ASSERT_EQ(f.size(), 16u) << lines[i + 1];
    EXPECT_TRUE(lines[i + 1].starts_with(expected[i].Setting)) << lines[i + 1];
    EXPECT_NEAR(std::stod(f[6]), expected[i].P, 1e-14);
    EXPECT_NEAR(std::stod(f[7]), expected[i].PHolm, 1e-14);
    EXPECT_NEAR(std::stod(f[8]), expected[i].A12, 1e-14);
    EXPECT_EQ(f[9], "0");
    EXPECT_NEAR(std::stod(f[10]), expected[i].A12Low, 1e-9) << lines[i + 1];
    EXPECT_NEAR(std::stod(f[11]), expected[i].A12High, 1e-9) << lines[i + 1];
    EXPECT_DOUBLE_EQ(std::stod(f[12]), expected[i].Ratio) << lines[i + 1];
    EXPECT_LE(std::stod(f[13]), std::stod(f[12])) << lines[i + 1];
    EXPECT_GE(std::stod(f[14]), std::stod(f[12])) << lines[i + 1];
    EXPECT_NEAR(std::stod(f[15]), 0.04095913169958095, 1e-12);
  }
  EXPECT_NEAR(std::stod(Split(lines[2], ',')[13]), 0.4685615370588593, 1e-9);
  EXPECT_EQ(Split(lines[2], ',')[14], "inf");

  // The comparisons in memory are the file's rows. A pair of settings alone
  // (the others without runs, as the page compares two) keeps its p-value,
  // A12 and ERT ratio; Holm's family is then the pair, so p_holm = p.
  const std::vector<TComparison> all = CompareRuns(e, runs);
  ASSERT_EQ(all.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::vector<std::string> f = Split(lines[i + 1], ',');
    EXPECT_EQ(FormatNumber(all[i].P), f[6]);
    EXPECT_EQ(FormatNumber(all[i].PHolm), f[7]);
    EXPECT_EQ(FormatNumber(all[i].A12), f[8]);
    EXPECT_EQ(FormatNumber(all[i].A12Bounds.Low), f[10]);
    EXPECT_EQ(FormatNumber(all[i].A12Bounds.High), f[11]);
    ASSERT_TRUE(all[i].Ratio);
    EXPECT_EQ(FormatNumber(all[i].Ratio->Ratio), f[12]);
    EXPECT_EQ(FormatNumber(all[i].Ratio->Interval.Low), f[13]);
    EXPECT_EQ(FormatNumber(all[i].Ratio->Interval.High), f[14]);
  }
  std::vector<TRunResult> pair(runs.begin(), runs.begin() + 6);
  pair.insert(pair.end(), runs.begin() + 12, runs.end());
  const std::vector<TComparison> alone = CompareRuns(e, pair);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].Setting, 2u);
  EXPECT_EQ(alone[0].Other, 0u);
  EXPECT_EQ(alone[0].P, all[1].P);
  EXPECT_EQ(alone[0].PHolm, all[1].P);
  EXPECT_EQ(alone[0].A12, all[1].A12);
  EXPECT_EQ(alone[0].Ratio->Interval.Low, all[1].Ratio->Interval.Low);

  EXPECT_EQ(DefaultTargets(runs), (std::vector<std::int32_t>{100, 200, 500, 1000, 2000}));
  const std::string targets = TargetsCsv(e, runs, {100, 500});
  // M 0, target 500: every run reached 400 at half its generations:
  // (50+100+150+200+500+500)/6 = 250.
  EXPECT_NE(targets.find("20,30,10,0,500,6,250\n"), std::string::npos) << targets;
  // M 0, target 100: the four finished runs, spending all their generations,
  // and the two others their whole budget: (1000+2000)/4 = 750.
  EXPECT_NE(targets.find("20,30,10,0,100,4,750\n"), std::string::npos) << targets;
  EXPECT_NE(targets.find("20,30,10,2,100,0,inf\n"), std::string::npos) << targets;
}

// The studentized range with infinite degrees of freedom, which Nemenyi's
// test and the critical difference need; figures from scipy 1.10
// (studentized_range.cdf(q, k, np.inf) and .ppf(0.95, k, np.inf)).
TEST(Statistics, StudentizedRangeAgreesWithScipy) {
  const struct {
    int K;
    double Q, Cdf, Q95;
  } cases[] = {{2, 1.0, 0.5204998778130465, 2.771807648699355},
               {3, 2.0, 0.66650067495985, 3.314493155398122},
               {5, 3.858, 0.9500334404478242, 3.857655510378623},
               {10, 4.474, 0.9499867584069467, 4.474124221725907}};
  for (const auto& c : cases) {
    EXPECT_NEAR(StudentizedRangeCdf(c.Q, c.K), c.Cdf, 1e-9) << c.K;
    EXPECT_NEAR(StudentizedRangeQuantile(0.95, c.K), c.Q95, 1e-8) << c.K;
  }
  // Demšar's table: q(0.05) / sqrt(2) for k = 4 is 2.569; n = 3 problems.
  EXPECT_NEAR(CriticalDifference(4, 3), 2.569 * std::sqrt(20.0 / 18), 1e-3);
  EXPECT_NEAR(NemenyiP(2, 2, 4, 3), 1, 1e-12);
}

// A run's best total at a budget, and its share of the area under the
// runtime distribution on the log scale.
TEST(Statistics, BestAtABudgetAndAreaShare) {
  TRunResult r;
  r.History = {{1, 900}, {8, 500}, {100, 90}};
  r.BestTotal = 90;
  EXPECT_EQ(BestAt(r, 1), 900);
  EXPECT_EQ(BestAt(r, 10), 500);
  EXPECT_EQ(BestAt(r, 100), 90);
  EXPECT_EQ(BudgetLadder(1000), (std::vector<std::int32_t>{10, 100, 1000}));
  EXPECT_EQ(BudgetLadder(9999), (std::vector<std::int32_t>{10, 100, 1000, 9999}));
  EXPECT_EQ(BudgetLadder(9), (std::vector<std::int32_t>{9}));
  // Budget 10,000 (log 4 decades): 1000 at the first generation counts 1,
  // 500 at 8 counts 1 - log 8 / log 10^4, 100 at 100 counts 1/2, 50 never.
  const double share = AreaShare(r, {50, 100, 500, 1000}, 10000);
  EXPECT_NEAR(share, (1 + (1 - std::log10(8.0) / 4) + 0.5 + 0) / 4, 1e-12);
  // A budget below the run's reaching it: not reached.
  EXPECT_NEAR(AreaShare(r, {100}, 99), 0, 1e-12);
}

namespace {

// A run of `setting` (its repetition `repetition`) whose best total goes
// from 150 at the first generation to 50 at `reached` (0: never, ending at
// `generations` on 150).
TRunResult RunReaching(const TExperiment& e, std::size_t setting, std::int32_t repetition,
                       std::int32_t reached, std::int32_t generations) {
  TRunResult r;
  r.Run = static_cast<std::int64_t>(setting) * e.Repeat + repetition + 1;
  r.Finished = reached > 0;
  r.Generations = reached > 0 ? reached : generations;
  r.BestTotal = reached > 0 ? 50 : 150;
  r.History = {{1, 150}};
  if (reached > 0) r.History.push_back({reached, 50});
  return r;
}

}  // namespace

// Across problems: the runtime distribution aggregated as the mean of each
// problem's, and the critical-difference diagram's ranks, difference and
// groups.
TEST(Statistics, AggregatedDistributionAndRankDiagram) {
  TExperiment e;
  e.Numbers = {8, 10};
  e.Repeat = 2;
  e.MaxGenerations = 1000;
  // Problem N 8 reaches the target 100 at 5 and 10, N 10 at 20 and never.
  std::vector<TRunResult> runs = {RunReaching(e, 0, 0, 5, 0), RunReaching(e, 0, 1, 10, 0),
                                  RunReaching(e, 1, 0, 20, 0), RunReaching(e, 1, 1, 0, 1000)};
  TRunsInMemory source(runs);
  const std::vector<TEcdf> all = AggregatedDistributions(e, source, {100, 200}, {0});
  ASSERT_EQ(all.size(), 1u);
  const std::vector<std::pair<std::int32_t, double>> expected = {{5, 0.25}, {10, 0.5}, {20, 0.75}};
  ASSERT_EQ(all[0].Steps.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(all[0].Steps[k].Generation, expected[k].first);
    EXPECT_DOUBLE_EQ(all[0].Steps[k].Share, expected[k].second);
  }

  // Three problems where M 0 is fastest and M 2 slowest: Friedman's chi2 is
  // 6, p = exp(-3) < 0.05; mean ranks 1, 2, 3; the critical difference
  // q(0.95, 3) / sqrt(2) sqrt(3 * 4 / 18) = 1.9137 (scipy's q 3.3145); M 0
  // and M 1 lie within it, M 1 and M 2 too, M 0 and M 2 do not.
  e.Numbers = {8, 10, 12};
  e.Mutates = {0, 1, 2};
  runs.clear();
  for (std::size_t setting = 0; setting < 9; ++setting) {
    for (std::int32_t k = 0; k < 2; ++k) {
      runs.push_back(
          RunReaching(e, setting, k, 10 * static_cast<std::int32_t>(setting % 3 + 1), 0));
    }
  }
  TRunsInMemory ranked(runs);
  const std::optional<TRankDiagram> diagram = RankDiagram(e, ranked);
  ASSERT_TRUE(diagram);
  EXPECT_NEAR(diagram->P, std::exp(-3.0), 1e-12);
  EXPECT_EQ(diagram->MeanRanks, (std::vector<double>{1, 2, 3}));
  EXPECT_NEAR(diagram->CriticalDifference,
              3.314493155398122 / std::sqrt(2.0) * std::sqrt(12.0 / 18), 1e-8);
  EXPECT_EQ(diagram->Groups, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 2}}));
  EXPECT_EQ(diagram->Names, (std::vector<std::string>{"M 0", "M 1", "M 2"}));
  // Two problems are too few for the test: no diagram.
  e.Numbers = {8, 10};
  runs.resize(12);
  TRunsInMemory two(runs);
  EXPECT_FALSE(RankDiagram(e, two));
}
