#pragma once

// The ERT's 95 % intervals and the ratio of two ERTs with its interval, by
// resampling a setting's runs: what summary.csv and comparison.csv hold.

#include <cstdint>
#include <optional>
#include <span>

#include "experiment/statistics.h"

namespace rechtecke {

// The 95 % bootstrap interval of the ERT of runs, given as the generations of
// the finished runs and of the unfinished ones (each in a fixed order, e.g.
// sorted): `resamples` resamples of all runs with replacement, each one's
// ERT (infinite without a finished run), sorted; the 25th and 975th of 1,000
// (in general the values at 2.5 % and 97.5 % of the way). The draws come
// from a stream seeded by `seed` alone, so the interval depends on nothing
// but the runs and the seed.
TInterval BootstrapErt(std::span<const double> finished, std::span<const double> unfinished,
                       std::uint64_t seed, int resamples = 1000);

// The 95 % interval of the ERT by the studentized bootstrap on the log
// scale (bootstrap-t), from the same resamples and stream as BootstrapErt:
// each resample's t = (log ERT* - log ERT) / se*, with se the delta-method
// standard error of log ERT = log(mean generations) - log(share finished);
// the interval is ERT * exp(-t[97.5 %] se) to ERT * exp(-t[2.5 %] se), its
// lower end at least one generation. A heavy tail of slow runs, which a
// sample of a hundred usually misses, makes the percentile interval sit too
// low; the t of such samples is large, and this interval reaches higher.
// A few runs can make some resamples' se tiny and their t huge; the ends
// are kept within what the success rate alone bounds: every unfinished run
// costs the budget and no run costs more, so budget (1 - p) / p <= ERT <=
// budget / p, with p at the ends of its Wilson interval (and the ERT at
// least one generation). Without a finished run that bound is all there is:
// [budget (1 - p_high) / p_high, infinity).
TInterval BootstrapErtT(std::span<const double> finished, std::span<const double> unfinished,
                        double budget, std::uint64_t seed, int resamples = 1000);

// The ratio of the ERT of runs A to that of runs B with its 95 % interval
// by the studentized bootstrap on the log scale, as BootstrapErtT: every
// resample draws A's runs, then B's, from the one stream seeded by `seed`;
// its t = (log ratio* - log ratio) / se*, se the root of the sum of both
// delta-method variances of log ERT (a resample without a finished run of A
// makes t infinite, of B minus infinite, of neither either, by the stream's
// next bit). The ends are kept within what the success rates alone bound
// (ERT A's least over B's most, to A's most over B's least). Infinite with
// its interval open above when A has no finished run, 0 when B has none;
// nothing when neither has.
struct TErtRatio {
  double Ratio = 1;
  TInterval Interval;
};
std::optional<TErtRatio> BootstrapErtRatio(std::span<const double> finishedA,
                                           std::span<const double> unfinishedA,
                                           std::span<const double> finishedB,
                                           std::span<const double> unfinishedB, double budget,
                                           std::uint64_t seed, int resamples = 1000);

}  // namespace rechtecke
