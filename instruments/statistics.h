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

// The 95 % percentile bootstrap interval of mean(b) / mean(a), each side
// resampled on its own; empty when a side is empty or its mean is 0.
std::optional<Interval> RatioInterval(const std::vector<double>& a, const std::vector<double>& b);

// The Mann-Whitney U test, two-sided. `u` is the count of pairs (x of a,
// y of b) with x > y, ties counting a half. The p-value is exact (every
// ordering of the pooled values equally likely) when there are no ties,
// otherwise from the normal approximation with the tie correction.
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
    double ratio = 0;                 // mean(b) / mean(a)
    std::optional<Interval> ci95;     // of the ratio
    std::optional<RankTest> test;     // absent with too few runs
    Verdict verdict = Verdict::kTooFewRuns;
    MoreRuns moreRuns;                // with kTooFewRuns: the runs each side still needs
};

constexpr double kAlpha = 0.05;
// Differences of the mean smaller than this share are noise, however
// certain the test is of them: a machine's speed wanders by that much.
constexpr double kNoiseBand = 0.02;

// b against a, both frames per second or points (more is faster).
Comparison CompareRuns(const std::vector<double>& a, const std::vector<double>& b);

// "faster", "slower", "no significant difference", "noise (within 2 %)" or
// "too few runs: 2 more of [2]" (the sides named as given).
std::string VerdictText(const Comparison& comparison, const std::string& nameA = "a", const std::string& nameB = "b");

}  // namespace instruments
