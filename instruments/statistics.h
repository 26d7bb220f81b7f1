// The statistics of repeated runs: what a set of runs says of one figure
// (mean, median, spread, a bootstrap interval), and whether two sets differ
// (a ratio with its interval, a rank test, a verdict). Every bootstrap uses
// one fixed seed, so a results file and a comparison come out the same each
// time they are made from the same runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace instruments {

struct Interval {
    double low = 0;
    double high = 0;
};

// One figure over the runs. `ci95` is the 95 % percentile bootstrap interval
// of the mean; the relative standard deviation is sd / mean in per cent.
struct Spread {
    int n = 0;
    double mean = 0;
    double median = 0;
    double sd = 0;  // sample standard deviation (n - 1); 0 for one value
    double rsdPercent = 0;
    Interval ci95;
};
Spread Describe(const std::vector<double>& values);
// The median of one value or more: the mean of the two middle ones for an
// even count.
double Median(std::vector<double> values);

// The ratio b / a of two sets of positive figures as the rank test sees it:
// the Hodges-Lehmann estimate, the median of the ratios of every pair (one
// of b over one of a), and its 95 % interval found by inverting the
// Mann-Whitney test on the logarithms: the ratios r by which b could be
// divided and still not differ from a at p < 0.05. So the interval excludes
// 1 exactly where the test (exact, without ties) finds p < 0.05. Empty when
// a side is empty or holds a figure that is not positive; the interval is
// empty too when the runs are too few for the test ever to reach p < 0.05.
struct RankRatio {
    double ratio = 0;
    std::optional<Interval> ci95;
};
std::optional<RankRatio> HodgesLehmannRatio(const std::vector<double>& a, const std::vector<double>& b);

// The Mann-Whitney U test, two-sided. `u` is the count of pairs (x of a,
// y of b) with x > y, ties counting a half. The p-value is exact (every
// ordering of the pooled values equally likely) when there are no ties,
// otherwise from the normal approximation with the tie correction. U comes
// from the ranks of the pooled values, in O((m + n) log(m + n)); a side
// holding NaN gives the empty test (u 0, p 1).
struct RankTest {
    double u = 0;
    double p = 1;
};
RankTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b);

// The smallest p-value a rank test of na against nb values can give (all of
// one side above all of the other): 2 / C(na + nb, na).
double SmallestRankTestP(int na, int nb);

// Runs still needed before the rank test can reach `alpha` at all, added
// one at a time to the side with fewer; {0, 0} when it already can.
struct MoreRuns {
    int a = 0;
    int b = 0;
};
MoreRuns MoreRunsForRankTest(int na, int nb, double alpha);

// What a comparison of a figure where more is faster concludes.
enum class Verdict { kFaster, kSlower, kNoDifference, kNoise, kTooFewRuns };

struct Comparison {
    double ratio = 0;                 // the Hodges-Lehmann ratio of b to a
    std::optional<Interval> ci95;     // of the ratio, from the rank test; decides the verdict
    std::optional<RankTest> test;     // absent with too few runs
    Verdict verdict = Verdict::kTooFewRuns;
    MoreRuns moreRuns;                // with kTooFewRuns: the runs each side still needs
};

constexpr double kAlpha = 0.05;
// Differences of the mean smaller than this share are noise, however
// certain the test is of them: a machine's speed wanders by that much.
constexpr double kNoiseBand = 0.02;

// b against a, both frames per second or points (more is faster). The
// interval decides: faster or slower where it excludes 1, noise where it
// does but the ratio is within kNoiseBand of 1. Without ties that is where
// the rank test's p is below kAlpha.
Comparison CompareRuns(const std::vector<double>& a, const std::vector<double>& b);

// "faster", "slower", "no significant difference", "noise (within 2 %)" or
// "too few runs: 2 more of [2]" (the sides named as given).
std::string VerdictText(const Comparison& comparison, const std::string& nameA = "a", const std::string& nameB = "b");

}  // namespace instruments
