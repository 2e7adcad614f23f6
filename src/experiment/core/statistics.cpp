/*
 * Computes intervals, rank tests and effect sizes for samples in which an infinite value stands
 * for a run that did not finish. The methods work on ranks and order, so infinities need no
 * special case there and simply tie with each other. Counted turns raw values into ascending
 * distinct values with counts, and the two-sample tests and Kruskal-Wallis merge or pool such
 * samples. The Friedman test instead adds up ranks block by block and is evaluated at the end.
 */
#include "experiment/statistics.h"

#include <algorithm>
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cassert>
#include <cmath>
#include <map>
#include <numeric>

namespace rechtecke {

namespace {

constexpr double kZ95 = 1.959964;

}  // namespace

// The 95 % score interval for a share, which keeps a sensible width at small counts. 5 of 10 give
// p = 0.5, a denominator of 1.384 and a half width of 0.263, so about 0.237 to 0.763. Trials must
// be above 0, as they are divided by.
TShare WilsonInterval(std::int64_t successes, std::int64_t trials) {
  assert(trials > 0 && successes >= 0 && successes <= trials);
  const auto n = static_cast<double>(trials);
  const double p = static_cast<double>(successes) / n;
  const double z2 = kZ95 * kZ95;
  const double denominator = 1 + z2 / n;
  const double centre = (p + z2 / (2 * n)) / denominator;
  const double half = kZ95 / denominator * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  // At 0 and at every trial the bound is exact, whatever the rounding.
  return {p, successes == 0 ? 0.0 : std::max(0.0, centre - half),
          successes == trials ? 1.0 : std::min(1.0, centre + half)};
}

// The sum includes the generations of unfinished runs, while only finished ones divide it: 300
// generations in all with 2 finished give 150. With none finished the result is infinite.
double ExpectedRunningTime(double allGenerations, std::int64_t finished) {
  return finished == 0 ? kInfinite : allGenerations / static_cast<double>(finished);
}

double CensoredMedian(const std::vector<double>& sorted) {
  assert(!sorted.empty() && std::is_sorted(sorted.begin(), sorted.end()));
  const std::size_t below = (sorted.size() - 1) / 2;
  if (sorted.size() % 2 == 1) return sorted[below];
  const double a = sorted[below], b = sorted[below + 1];
  // Interpolating would subtract infinity from infinity when both middle values are infinite,
  // which is not a number. For 10, 20 and two infinities the middle pair is 20 and infinity, so
  // the median is infinite.
  if (std::isinf(a) || std::isinf(b)) return kInfinite;
  return a + 0.5 * (b - a);
}

// Takes the l-th value from each end, with l the largest for which fewer than l successes in n
// fair coin tosses have a probability below 0.025. For n = 6 no success has 1/64 = 0.016, so l is
// 1 and the interval runs from the least to the greatest value. For n = 5 it has 1/32 = 0.031, l
// stays 0 and there is no interval.
std::optional<TInterval> MedianInterval(const std::vector<double>& sorted) {
  assert(std::is_sorted(sorted.begin(), sorted.end()));
  const std::size_t n = sorted.size();
  if (n == 0) return std::nullopt;
  const boost::math::binomial_distribution<double> half(static_cast<double>(n), 0.5);
  std::size_t l = 0;
  while (l < n && boost::math::cdf(half, static_cast<double>(l)) < 0.025) ++l;
  if (l < 1) return std::nullopt;
  return TInterval{sorted[l - 1], sorted[n - l]};
}

namespace {

// The values sorted: themselves when they are, else a sorted copy in `copy`.
const std::vector<double>& Sorted(const std::vector<double>& values, std::vector<double>& copy) {
  // The result refers to one of the two arguments, so both must outlive its use.
  if (std::is_sorted(values.begin(), values.end())) return values;
  copy = values;
  std::sort(copy.begin(), copy.end());
  return copy;
}

}  // namespace

// The values 3, 1, 3 become 1 once and 3 twice. The ascending order and the distinct values are
// what the merging loops below rely on.
TCountedSample Counted(const std::vector<double>& values) {
  std::vector<double> copy;
  const std::vector<double>& sorted = Sorted(values, copy);
  TCountedSample sample;
  for (const double v : sorted) {
    if (sample.empty() || sample.back().Value != v) sample.push_back({v, 0});
    ++sample.back().Count;
  }
  return sample;
}

namespace {

std::int64_t SizeOf(const TCountedSample& sample) {
  std::int64_t n = 0;
  for (const TCountedValue& v : sample) n += v.Count;
  return n;
}

}  // namespace

double MannWhitneyP(const std::vector<double>& x, const std::vector<double>& y) {
  return MannWhitneyP(Counted(x), Counted(y));
}

// Two-sided p-value by the normal approximation, with corrections for ties and continuity. For x =
// 1, 2 and y = 2, 3 the rank sum of x is 1 + 2.5 = 3.5, u1 is 0.5 and u is 3.5. The variance is
// 1.5, z is 1 / 1.225 = 0.816 and p is about 0.41. An empty sample gives 1, no evidence of a
// difference.
double MannWhitneyP(const TCountedSample& x, const TCountedSample& y) {
  const std::int64_t n1 = SizeOf(x), n2 = SizeOf(y);
  if (n1 == 0 || n2 == 0) return 1;
  // Midranks of the pooled values, a group of equal values at a time, by
  // merging the sorted samples; infinities tie with each other. The sums
  // are of halves and stay exact.
  double rankSumX = 0, tieTerm = 0;
  std::int64_t before = 0;
  std::size_t i = 0, j = 0;
  while (i < x.size() || j < y.size()) {
    const double value =
        j == y.size() || (i < x.size() && x[i].Value < y[j].Value) ? x[i].Value : y[j].Value;
    std::int64_t fromX = 0, fromY = 0;
    if (i < x.size() && x[i].Value == value) fromX = x[i++].Count;
    if (j < y.size() && y[j].Value == value) fromY = y[j++].Count;
    const auto t = static_cast<double>(fromX + fromY);
    const auto b = static_cast<double>(before);
    // The group takes the ranks b + 1 to b + t, and each member gets their mean: 1 value before
    // and 2 equal ones give (2 + 3) / 2 = 2.5.
    const double midrank = (b + 1 + b + t) / 2;
    rankSumX += static_cast<double>(fromX) * midrank;
    tieTerm += t * t * t - t;
    before += fromX + fromY;
  }
  const auto m1 = static_cast<double>(n1), m2 = static_cast<double>(n2),
             m = static_cast<double>(n1 + n2);
  const double u1 = rankSumX - m1 * (m1 + 1) / 2;
  // The larger of the two U values puts z in the upper tail, whichever sample ranks higher, so
  // that doubling this one tail is enough.
  const double u = std::max(u1, m1 * m2 - u1);
  const double variance = m1 * m2 / 12 * ((m + 1) - tieTerm / (m * (m - 1)));
  if (!(variance > 0)) return 1;  // every value the same
  const double z = (u - m1 * m2 / 2 - 0.5) / std::sqrt(variance);
  const boost::math::normal_distribution<double> normal;
  // The clamp is needed: where u equals its mean, the continuity correction makes z negative and
  // the doubled tail exceeds 1.
  return std::clamp(2 * boost::math::cdf(boost::math::complement(normal, z)), 0.0, 1.0);
}

// Holm's step-down adjustment, returned in the order of the input. For 0.01, 0.04, 0.03 the
// ascending values are multiplied by 3, 2 and 1 to 0.03, 0.06 and 0.04. The running maximum lifts
// the last to 0.06, so a larger p never gets a smaller adjusted one, and the result is 0.03, 0.06,
// 0.06.
std::vector<double> HolmAdjusted(const std::vector<double>& p) {
  const std::size_t m = p.size();
  std::vector<std::size_t> order(m);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&p](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  std::vector<double> adjusted(m);
  double running = 0;
  for (std::size_t k = 0; k < m; ++k) {
    running = std::max(running, std::min(1.0, static_cast<double>(m - k) * p[order[k]]));
    adjusted[order[k]] = running;
  }
  return adjusted;
}

double VarghaDelaneyA(const std::vector<double>& a, const std::vector<double>& b) {
  return VarghaDelaneyA(Counted(a), Counted(b));
}

// The chance that a value of b lies above one of a, ties counting one half, so above 0.5 means
// that a tends to be smaller. For a = 1, 2 and b = 2, 3 the wins are 2 + 1.5 = 3.5 of 4 pairs,
// which is 0.875. An empty sample gives the neutral 0.5.
double VarghaDelaneyA(const TCountedSample& a, const TCountedSample& b) {
  const std::int64_t na = SizeOf(a), nb = SizeOf(b);
  if (na == 0 || nb == 0) return 0.5;
  // For each value of a: the values of b above it, and half of those equal
  // to it.
  double wins = 0;
  std::int64_t below = 0, equal = 0;  // of b: less than u, equal to u
  std::size_t k = 0;                  // b[0, k) < u
  // Both samples ascend, so k only moves forward and one pass over each is enough.
  for (const TCountedValue& u : a) {
    while (k < b.size() && b[k].Value < u.Value) below += b[k++].Count;
    equal = k < b.size() && b[k].Value == u.Value ? b[k].Count : 0;
    wins += static_cast<double>(u.Count) *
            (static_cast<double>(nb - below - equal) + 0.5 * static_cast<double>(equal));
  }
  return wins / (static_cast<double>(na) * static_cast<double>(nb));
}

namespace {

// The mean and sample variance of the placements of the values of `of`
// among those of `among`: the share of `among` below a value, ties counting
// one half.
struct TPlacements {
  double Mean = 0, Variance = 0;
};
// Both samples must hold values, since their sizes are divided by; A12Interval checks this before
// it calls.
TPlacements Placements(const TCountedSample& of, const TCountedSample& among) {
  const auto n = static_cast<double>(SizeOf(of));
  const auto m = static_cast<double>(SizeOf(among));
  std::vector<std::pair<double, std::int64_t>> placed;  // placement, count
  std::int64_t below = 0;
  std::size_t k = 0;
  for (const TCountedValue& v : of) {
    while (k < among.size() && among[k].Value < v.Value) below += among[k++].Count;
    const std::int64_t equal = k < among.size() && among[k].Value == v.Value ? among[k].Count : 0;
    placed.emplace_back((static_cast<double>(below) + 0.5 * static_cast<double>(equal)) / m,
                        v.Count);
  }
  TPlacements result;
  for (const auto& [value, count] : placed) result.Mean += value * static_cast<double>(count);
  result.Mean /= n;
  for (const auto& [value, count] : placed) {
    result.Variance += (value - result.Mean) * (value - result.Mean) * static_cast<double>(count);
  }
  // A single value tells nothing of the spread, hence infinity instead of a division by 0.
  result.Variance = n > 1 ? result.Variance / (n - 1) : kInfinite;
  return result;
}

}  // namespace

// Collects each theta whose distance from a12 is within z standard errors, with the error taken at
// theta and not at a12. That keeps the interval from shrinking to a point when a12 is 0 or 1.
TInterval A12ScoreInterval(double a12, std::int64_t na, std::int64_t nb) {
  if (na < 1 || nb < 1) return {0, 1};
  // Hanley and McNeil's variance at theta with both samples taken as
  // (na + nb) / 2 values (Newcombe's method 5).
  const double half = static_cast<double>(na + nb) / 2;
  const double pairs = static_cast<double>(na) * static_cast<double>(nb);
  const boost::math::normal_distribution<double> normal;
  const double z = boost::math::quantile(boost::math::complement(normal, 0.025));
  const auto outside = [&](double theta) {
    const double variance =
        theta * (1 - theta) / pairs *
        (1 + (half - 1) * (1 - theta) / (2 - theta) + (half - 1) * theta / (1 + theta));
    return (a12 - theta) * (a12 - theta) > z * z * variance;
  };
  // Each bound by bisection between a12, inside, and the end of [0, 1]
  // beyond it, which is outside unless a12 lies there.
  const auto bound = [&](double end) {
    // With a12 at 0, the distance and the variance at theta 0 are both 0, so that end is not
    // outside and is itself the bound.
    if (!outside(end)) return end;
    double inside = a12;
    // A hundred halvings exhaust the precision of a double. The value returned is the last one
    // found inside.
    for (int i = 0; i < 100; ++i) {
      const double middle = (inside + end) / 2;
      (outside(middle) ? end : inside) = middle;
    }
    return inside;
  };
  return {bound(0), bound(1)};
}

// An interval by Student's t with degrees of freedom estimated from the two variances, as in
// Welch's test. For a = 1, 2 and b = 2, 3 the placements of b are 0.75 and 1, so a12 is 0.875.
// Both parts are 0.015625, the degrees come to 2, and the interval is about 0.11 to 1 after the
// cut at 1.
TInterval A12Interval(const TCountedSample& a, const TCountedSample& b) {
  const std::int64_t na = SizeOf(a), nb = SizeOf(b);
  if (na < 2 || nb < 2) return {0, 1};
  // A12 is the mean placement of b among a; its variance that of the mean
  // placements of both samples, each among the other.
  const TPlacements ofB = Placements(b, a), ofA = Placements(a, b);
  const double a12 = ofB.Mean;
  const double partA = ofA.Variance / static_cast<double>(na);
  const double partB = ofB.Variance / static_cast<double>(nb);
  const double variance = partA + partB;
  // Fully separated samples have equal placements throughout and so no variance; the t interval
  // would have no width and its degrees would be 0 / 0.
  if (!(variance > 0)) return A12ScoreInterval(a12, na, nb);
  const double degrees =
      variance * variance /
      (partA * partA / static_cast<double>(na - 1) + partB * partB / static_cast<double>(nb - 1));
  const boost::math::students_t_distribution<double> t(degrees);
  const double half = boost::math::quantile(t, 0.975) * std::sqrt(variance);
  return {std::max(0.0, a12 - half), std::min(1.0, a12 + half)};
}

// Approximate power of the two-sided test: the chance that a normal value moved by shift passes
// either critical point. At a12 = 0.5 the shift is 0 and the result is the level itself. With 20
// values each, a12 = 0.7 and level 0.05, the shift is 2.16 against 1.96, which gives about 0.58.
double MannWhitneyPower(std::int64_t n1, std::int64_t n2, double a12, double level) {
  if (n1 < 1 || n2 < 1) return 0;
  const auto m1 = static_cast<double>(n1), m2 = static_cast<double>(n2);
  const double shift = std::abs(a12 - 0.5) * std::sqrt(12 * m1 * m2 / (m1 + m2 + 1));
  const boost::math::normal_distribution<double> normal;
  const double critical = boost::math::quantile(boost::math::complement(normal, level / 2));
  return boost::math::cdf(normal, shift - critical) + boost::math::cdf(normal, -shift - critical);
}

// Ranks from 1 in the order of the input, with the mean rank for equal values: 5, 3, 5 give 2.5,
// 1, 2.5.
std::vector<double> MidRanks(const std::vector<double>& values) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&values](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  std::vector<double> ranks(values.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i;
    while (j < order.size() && values[order[j]] == values[order[i]]) ++j;
    const double midrank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
    for (std::size_t k = i; k < j; ++k) ranks[order[k]] = midrank;
    i = j;
  }
  return ranks;
}

namespace {

// The sum of t^3 - t over the groups of equal values of sorted values.
double TieTerm(std::vector<double> values) {
  // The sort works on the parameter's own copy, so the caller's block keeps its order.
  std::sort(values.begin(), values.end());
  double term = 0;
  for (std::size_t i = 0; i < values.size();) {
    std::size_t j = i;
    while (j < values.size() && values[j] == values[i]) ++j;
    const auto t = static_cast<double>(j - i);
    term += t * t * t - t;
    i = j;
  }
  return term;
}

double ChiSquareP(double statistic, double degrees) {
  const boost::math::chi_squared_distribution<double> chi(degrees);
  // Rounding can push a statistic just below 0, which the distribution does not accept.
  return std::clamp(boost::math::cdf(boost::math::complement(chi, std::max(0.0, statistic))), 0.0,
                    1.0);
}

}  // namespace

std::optional<TRankTest> KruskalWallis(const std::vector<std::vector<double>>& groups) {
  std::vector<TCountedSample> counted;
  counted.reserve(groups.size());
  for (const std::vector<double>& g : groups) counted.push_back(Counted(g));
  return KruskalWallis(counted);
}

// Ranks all groups together and compares their rank sums. For the groups 1, 2 and 3, 4 the rank
// sums are 3 and 7, sum is 4.5 + 24.5 = 29 and h is 12 / 20 * 29 - 15 = 2.4, with one degree of
// freedom. Empty groups are left out of both the sum and the degrees.
std::optional<TRankTest> KruskalWallis(const std::vector<TCountedSample>& groups) {
  // The pooled distinct values with their counts, and each group's.
  std::map<double, std::int64_t> pooled;
  std::size_t present = 0;
  for (const TCountedSample& g : groups) {
    if (!g.empty()) ++present;
    for (const TCountedValue& v : g) pooled[v.Value] += v.Count;
  }
  if (present < 2) return std::nullopt;
  // Each distinct value's midrank, and the tie term.
  std::map<double, double> midrank;
  std::int64_t before = 0;
  double ties = 0;
  for (const auto& [value, count] : pooled) {
    const auto t = static_cast<double>(count);
    midrank[value] = (2 * static_cast<double>(before) + 1 + t) / 2;
    ties += t * t * t - t;
    before += count;
  }
  const auto n = static_cast<double>(before);
  double sum = 0;
  for (const TCountedSample& g : groups) {
    if (g.empty()) continue;
    double rankSum = 0, size = 0;
    for (const TCountedValue& v : g) {
      rankSum += static_cast<double>(v.Count) * midrank[v.Value];
      size += static_cast<double>(v.Count);
    }
    sum += rankSum * rankSum / size;
  }
  const double correction = 1 - ties / (n * n * n - n);
  // When all pooled values are equal, ties is n^3 - n and the correction is 0; there is then no
  // difference to find, and h would divide by 0.
  if (correction <= 0) return TRankTest{0, 1};
  const double h = (12 / (n * (n + 1)) * sum - 3 * (n + 1)) / correction;
  return TRankTest{h, ChiSquareP(h, static_cast<double>(present - 1))};
}

// The first block fixes the number of columns. Later blocks must have as many, in the same order,
// because ranks are summed by position.
void TFriedmanSums::Add(const std::vector<double>& block) {
  if (blocks_ == 0) rankSums_.assign(block.size(), 0);
  assert(block.size() == rankSums_.size());
  const std::vector<double> ranks = MidRanks(block);
  for (std::size_t j = 0; j < ranks.size(); ++j) rankSums_[j] += ranks[j];
  ties_ += TieTerm(block);
  ++blocks_;
}

// Changes nothing, so blocks may still be added afterwards. Two blocks that both rank three
// columns 1, 2, 3 have the rank sums 2, 4, 6 and squares of 56, so ChiSquareF is 28 - 24 = 4.
std::optional<TFriedmanTest> TFriedmanSums::Test() const {
  if (blocks_ < 2 || rankSums_.size() < 3) return std::nullopt;
  const auto n = static_cast<double>(blocks_);
  const auto kk = static_cast<double>(rankSums_.size());
  double squares = 0;
  for (const double r : rankSums_) squares += r * r;
  TFriedmanTest test;
  test.Df1 = kk - 1;
  test.Df2 = (kk - 1) * (n - 1);
  // Rounding can leave a hair below 0 where every rank sum is the same.
  test.ChiSquareF = std::max(0.0, 12 / (kk * n * (kk + 1)) * squares - 3 * n * (kk + 1));
  const double rest = n * (kk - 1) - test.ChiSquareF;
  // When all blocks agree on one order without ties, ChiSquareF reaches its maximum n * (kk - 1)
  // and nothing is left to divide by. FF is then infinite and its p-value is set to 0 without
  // asking the distribution.
  test.FF = rest > 0 ? (n - 1) * test.ChiSquareF / rest : kInfinite;
  if (std::isinf(test.FF)) {
    test.PF = 0;
  } else {
    const boost::math::fisher_f_distribution<double> f(test.Df1, test.Df2);
    test.PF = std::clamp(boost::math::cdf(boost::math::complement(f, test.FF)), 0.0, 1.0);
  }
  // Each block adds at most kk^3 - kk to ties_, reached when all its values are equal. If that
  // holds for every block, the correction is 0 and the test reports no difference. FF above uses
  // the statistic without this correction.
  const double correction = 1 - ties_ / (n * kk * (kk * kk - 1));
  if (correction <= 0) {
    test.Statistic = 0;
    test.P = 1;
    return test;
  }
  test.Statistic = test.ChiSquareF / correction;
  test.P = ChiSquareP(test.Statistic, kk - 1);
  return test;
}

std::optional<TFriedmanTest> Friedman(const std::vector<std::vector<double>>& blocks) {
  TFriedmanSums sums;
  for (const std::vector<double>& block : blocks) sums.Add(block);
  return sums.Test();
}

}  // namespace rechtecke
