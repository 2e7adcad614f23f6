#pragma once

// Statistics as the benchmarking of evolutionary search reports them. A run
// that did not finish within its budget is censored: its generations count
// as infinite (larger than every finished run's, equal to every other
// unfinished run's), never dropped.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace rechtecke {

inline constexpr double kInfinite = std::numeric_limits<double>::infinity();

// The level of every test the tool reports: a p below it tells two
// settings apart (after Holm's correction where a family is tested).
inline constexpr double kLevel = 0.05;

// A p-value as the page shows it: to three places, and below 0.001 as
// "p < 0.001" (Below, with the bound as Value).
inline constexpr double kSmallestShownP = 0.001;
struct TShownP {
  bool Below = false;
  double Value = 1;
};
inline TShownP ShownP(double p) {
  return p < kSmallestShownP ? TShownP{true, kSmallestShownP} : TShownP{false, p};
}

// A share with its 95 % Wilson score interval.
struct TShare {
  double Rate = 0, Low = 0, High = 0;
};
TShare WilsonInterval(std::int64_t successes, std::int64_t trials);

// The expected running time: all runs' generations, finished or not, over
// the finished runs; infinite when none finished.
double ExpectedRunningTime(double allGenerations, std::int64_t finished);

// The type-7 median of sorted values that may hold infinities; a median
// between a finite value and an infinite one is infinite. Needs a value.
double CensoredMedian(const std::vector<double>& sorted);

// The distribution-free 95 % interval of the median of n sorted values:
// l is the least k with P(Binomial(n, 1/2) <= k) >= 0.025, the interval
// [x(l), x(n - l + 1)] (1-based). Nothing when l < 1 (n < 6).
struct TInterval {
  double Low = 0, High = 0;
};
std::optional<TInterval> MedianInterval(const std::vector<double>& sorted);

// A sample held as its distinct values, ascending (infinities last), each
// with how often it occurs: all that the rank tests need, in memory that
// grows with the distinct values (generation counts, which the budget caps),
// not with the runs.
struct TCountedValue {
  double Value = 0;
  std::int64_t Count = 0;
  friend bool operator==(const TCountedValue&, const TCountedValue&) = default;
};
using TCountedSample = std::vector<TCountedValue>;
TCountedSample Counted(const std::vector<double>& values);

// The two-sided Mann-Whitney U test of x against y by the normal
// approximation, with the tie correction and a continuity correction of 0.5
// (scipy.stats.mannwhitneyu(x, y, alternative='two-sided',
// method='asymptotic')); 1 when every value of both is the same.
double MannWhitneyP(const std::vector<double>& x, const std::vector<double>& y);
double MannWhitneyP(const TCountedSample& x, const TCountedSample& y);

// Holm's step-down adjustment of p-values, in their order: monotone in the
// p-values and at most 1.
std::vector<double> HolmAdjusted(const std::vector<double>& p);

// The Vargha-Delaney effect size: the probability that a value of a is less
// than a value of b, ties counting one half.
double VarghaDelaneyA(const std::vector<double>& a, const std::vector<double>& b);
double VarghaDelaneyA(const TCountedSample& a, const TCountedSample& b);

// The 95 % interval of VarghaDelaneyA(a, b) by Brunner and Munzel's
// variance: A12 is the mean placement of b's values among a's (the share of
// a below, ties counting one half); its variance is estimated from both
// samples' placements among each other, var(placements of a) / na +
// var(placements of b) / nb, and the interval is A12 -+ t(0.975, df) times
// its root, df by Welch and Satterthwaite's rule, cut to [0, 1]. The same
// standard error as scipy.stats.brunnermunzel. [0, 1] when a sample has
// fewer than two values. Where both samples' placements are all equal (the
// samples apart, or every value the same) that variance is 0, and the
// interval A12ScoreInterval, which keeps its width there.
TInterval A12Interval(const TCountedSample& a, const TCountedSample& b);

// A score interval for a probability of superiority: every theta whose
// distance from the estimate is within 1.96 of its standard error at theta
// itself, by Hanley and McNeil's variance with both samples taken as their
// mean size (Newcombe 2006, method 5). Wide enough at 0, 1 and where every
// value ties, as Wilson's interval is for a share.
TInterval A12ScoreInterval(double a12, std::int64_t na, std::int64_t nb);

// The chance that a two-sided Mann-Whitney test at `level` finds a true
// A12 (or 1 - A12) between samples of n1 and n2 values without ties, by
// Noether's normal approximation.
double MannWhitneyPower(std::int64_t n1, std::int64_t n2, double a12, double level);

// The ranks of values, 1 for the least, equal values sharing the mean of
// their ranks; infinities tie with each other above every finite value.
std::vector<double> MidRanks(const std::vector<double>& values);

// A rank test's statistic and p-value.
struct TRankTest {
  double Statistic = 0, P = 1;
};

// The Kruskal-Wallis H test over groups: ranks of the pooled values (ties and
// censored runs as MidRanks), H corrected for ties, p from the chi-square
// distribution with groups - 1 degrees of freedom
// (scipy.stats.kruskal). Empty groups take no part; nothing when fewer than
// two groups are left. When every value is the same, H is 0 and p is 1.
std::optional<TRankTest> KruskalWallis(const std::vector<std::vector<double>>& groups);
std::optional<TRankTest> KruskalWallis(const std::vector<TCountedSample>& groups);

// The Friedman test as Demšar (2006) reports it, beside the tie-corrected
// statistic and p of TRankTest: his chi-square without the tie correction,
// chi2_F = 12 / (n k (k + 1)) * sum R_j^2 - 3 n (k + 1) over the rank sums
// R_j, and Iman and Davenport's F_F = (n - 1) chi2_F / (n (k - 1) - chi2_F)
// with k - 1 and (k - 1)(n - 1) degrees of freedom and its p from the F
// distribution (Boost.Math).
struct TFriedmanTest : TRankTest {
  double ChiSquareF = 0, FF = 0, PF = 1;
  double Df1 = 0, Df2 = 0;
};

// The Friedman test over blocks (rows) of k treatments each: ranks within a
// block (ties as MidRanks), the statistic corrected for ties, p from the
// chi-square distribution with k - 1 degrees of freedom
// (scipy.stats.friedmanchisquare). Nothing for fewer than two blocks or
// three treatments (scipy refuses those too). When every block is all ties, the statistic is 0 and
// p is 1.
std::optional<TFriedmanTest> Friedman(const std::vector<std::vector<double>>& blocks);

// The same test with its blocks added one at a time: only the rank sums are
// held, never the blocks.
class TFriedmanSums {
 public:
  // A block of k values; every block must have as many as the first.
  void Add(const std::vector<double>& block);
  std::size_t Blocks() const { return blocks_; }
  // Each treatment's sum of ranks over the blocks.
  const std::vector<double>& RankSums() const { return rankSums_; }
  std::optional<TFriedmanTest> Test() const;

 private:
  std::vector<double> rankSums_;
  double ties_ = 0;
  std::size_t blocks_ = 0;
};

}  // namespace rechtecke
