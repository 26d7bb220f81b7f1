// The statistics of repeated runs on samples whose answers are known.
#include "instruments/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using instruments::CompareRuns;
using instruments::Verdict;

// U and the two-sided p-value, worked with python3: exact ones by listing
// every choice of positions for the first side (itertools.combinations),
// the tied one from the normal approximation with the tie correction,
//   var = m*n/12 * ((N+1) - sum(t^3 - t) / (N*(N-1))),
//   z = (|U - m*n/2| - 0.5) / sqrt(var), p = erfc(z / sqrt(2)).
TEST(Statistics, RankTestOnWorkedSamples) {
    struct Case {
        std::vector<double> a, b;
        double u, p;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, 0, 2.0 / 252},          // apart: the smallest p of 5 against 5
        {{6, 7, 8, 9, 10}, {1, 2, 3, 4, 5}, 25, 2.0 / 252},         // the same the other way round
        {{1, 3, 5, 7, 9}, {2, 4, 6, 8, 10}, 10, 0.6904761904761905},  // interleaved
        {{10, 11, 12}, {1, 2, 3, 4}, 12, 0.05714285714285714},      // apart, but too few to be sure
        {{1, 2, 2, 3, 3}, {3, 4, 4, 5, 6}, 1, 0.01924356579907484},  // ties
        {{7, 7, 7}, {7, 7, 7}, 4.5, 1},                              // nothing but ties
    };
    for (const Case& c : cases) {
        const instruments::RankTest test = instruments::MannWhitney(c.a, c.b);
        EXPECT_DOUBLE_EQ(test.u, c.u) << c.u;
        EXPECT_NEAR(test.p, c.p, 1e-12) << c.u;
    }
    EXPECT_DOUBLE_EQ(instruments::SmallestRankTestP(4, 4), 2.0 / 70);
    // Runs added to the side with fewer until the smallest p is below 0.05.
    struct More {
        int na, nb, moreA, moreB;
    };
    for (const More& c : {More{1, 1, 3, 3},    // 4 against 4: p 2/70
                          More{3, 4, 1, 0},    // 4 against 4
                          More{5, 1, 0, 2},    // 5 against 3: p 2/56 (5 against 2: 2/21)
                          More{4, 4, 0, 0}}) {
        const instruments::MoreRuns more = instruments::MoreRunsForRankTest(c.na, c.nb, 0.05);
        EXPECT_EQ(more.a, c.moreA) << c.na << " against " << c.nb;
        EXPECT_EQ(more.b, c.moreB) << c.na << " against " << c.nb;
    }
}

// The figures of a sample, and the bootstrap interval of its mean: fixed by
// the seed (pinned), inside the sample's range, around its mean, and a
// point where every value is equal.
TEST(Statistics, DescribeGivesTheFiguresAndAFixedInterval) {
    const instruments::Spread s = instruments::Describe({2, 4, 4, 4, 5, 5, 7, 9});
    EXPECT_EQ(s.n, 8);
    EXPECT_DOUBLE_EQ(s.mean, 5);
    EXPECT_DOUBLE_EQ(s.median, 4.5);
    EXPECT_NEAR(s.sd, 2.138089935299395, 1e-12);  // sqrt(32 / 7)
    EXPECT_NEAR(s.rsdPercent, 42.7617987059879, 1e-9);
    EXPECT_DOUBLE_EQ(s.ci95.low, 3.75);
    EXPECT_DOUBLE_EQ(s.ci95.high, 6.5);
    EXPECT_LT(s.ci95.low, s.mean);
    EXPECT_GT(s.ci95.high, s.mean);
    EXPECT_GE(s.ci95.low, 2);
    EXPECT_LE(s.ci95.high, 9);

    const instruments::Spread flat = instruments::Describe({61, 61, 61});
    EXPECT_EQ(flat.sd, 0);
    EXPECT_EQ(flat.ci95.low, 61);
    EXPECT_EQ(flat.ci95.high, 61);
}

// Verdicts of b against a, more being faster: a clear gain and loss (the
// ratio's interval excluding 1), a shuffle, an outlier, a certain but tiny
// difference, and too few runs (the number still needed instead, and no
// interval, since no ratio could be told from 1).
TEST(Statistics, ComparisonVerdicts) {
    const std::vector<double> base = {100, 102, 98, 101, 99};
    struct Case {
        std::vector<double> b;
        Verdict verdict;
        const char* text;
    };
    const Case cases[] = {
        {{120, 122, 118, 121, 119}, Verdict::kFaster, "faster"},
        {{50, 51, 49, 50.5, 49.5}, Verdict::kSlower, "slower"},
        {{101, 99, 100, 98.5, 101.5}, Verdict::kNoDifference, "no significant difference"},
        // One slow outlier moves the mean 10 %, not the ranks.
        {{98.5, 99.5, 100.5, 101.5, 150}, Verdict::kNoDifference, "no significant difference"},
        {{120, 121}, Verdict::kTooFewRuns, "too few runs: 1 more of b"}  // 5 against 3: p 2/56,
    };
    for (const Case& c : cases) {
        const instruments::Comparison r = CompareRuns(base, c.b);
        EXPECT_EQ(r.verdict, c.verdict) << c.text;
        EXPECT_EQ(instruments::VerdictText(r), c.text);
        if (c.verdict == Verdict::kTooFewRuns) {
            EXPECT_FALSE(r.ci95.has_value()) << c.text;
            EXPECT_FALSE(r.test.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(r.ci95.has_value()) << c.text;
        EXPECT_LE(r.ci95->low, r.ratio) << c.text;
        EXPECT_GE(r.ci95->high, r.ratio) << c.text;
        EXPECT_EQ(c.verdict == Verdict::kFaster, r.ci95->low > 1) << c.text;
        EXPECT_EQ(c.verdict == Verdict::kSlower, r.ci95->high < 1) << c.text;
    }
    // Apart on every run, yet 1 % apart: noise.
    const instruments::Comparison tiny = CompareRuns({100, 100.1, 100.2, 100.3, 100.4}, {101, 101.1, 101.2, 101.3, 101.4});
    EXPECT_EQ(instruments::VerdictText(tiny), "noise (within 2 %)");
    // One run against one: no interval, and how many runs each side needs.
    const instruments::Comparison single = CompareRuns({100}, {130});
    EXPECT_FALSE(single.ci95.has_value());
    EXPECT_EQ(instruments::VerdictText(single, "[1]", "[2]"), "too few runs: 3 more of [1] and 3 more of [2]");
}

// The Hodges-Lehmann ratio (the median of every pair's ratio) and its
// interval from inverting the rank test, worked with python3 by listing
// every ordering (itertools.combinations) for the exact p of each U. The
// last sample is one where a bootstrap interval of the ratio of the means
// excluded 1 while the rank test found no difference; here both agree.
TEST(Statistics, HodgesLehmannRatioOnWorkedSamples) {
    struct Case {
        std::vector<double> a, b;
        double ratio, low, high;
    };
    const Case cases[] = {
        {{100, 102, 98, 101, 99}, {130, 131, 129, 130.5, 129.5}, 1.3, 1.2745098039215685, 1.3265306122448979},
        {{2000, 2010, 1990, 2005, 1995}, {2400, 2410, 2390, 2405, 2395}, 1.2, 1.1920199501246875, 1.2080200501253129},
        {{1, 2, 3, 4}, {5, 6, 7, 8}, 2.5819888974716108, 1.25, 8},  // 4 against 4: only all apart is certain
        {{100, 102, 98, 101, 99}, {60, 62, 64, 110, 112}, 0.64, 0.6, 1.1224489795918366},
    };
    for (const Case& c : cases) {
        const auto r = instruments::HodgesLehmannRatio(c.a, c.b);
        ASSERT_TRUE(r && r->ci95) << c.ratio;
        EXPECT_NEAR(r->ratio, c.ratio, 1e-12);
        EXPECT_NEAR(r->ci95->low, c.low, 1e-12) << c.ratio;
        EXPECT_NEAR(r->ci95->high, c.high, 1e-12) << c.ratio;
    }
    EXPECT_FALSE(instruments::HodgesLehmannRatio({100, 0}, {100, 101}).has_value());  // no ratio of a zero
    EXPECT_FALSE(instruments::HodgesLehmannRatio({100, 101, 102}, {90, 91, 92})->ci95.has_value());  // 3 against 3

    // Without ties the interval excludes 1 exactly where p < 0.05: over
    // samples of every size from 4 to 7 a side, drawn from a fixed sequence
    // (a linear congruential generator, the same on every platform).
    uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return 50 + static_cast<double>(state >> 40) / static_cast<double>(1ull << 24) * 100;
    };
    int significant = 0;
    for (int sample = 0; sample < 400; ++sample) {
        std::vector<double> a(4 + sample % 4), b(4 + sample / 4 % 4);
        for (double& v : a) v = next();
        const double shift = 0.5 + (sample % 7) * 0.2;
        for (double& v : b) v = next() * shift;
        const auto r = instruments::HodgesLehmannRatio(a, b);
        ASSERT_TRUE(r && r->ci95);
        const bool excludesOne = r->ci95->low > 1 || r->ci95->high < 1;
        EXPECT_EQ(excludesOne, instruments::MannWhitney(a, b).p < 0.05) << "sample " << sample;
        significant += excludesOne;
    }
    EXPECT_GT(significant, 40);  // the property was tried on both sides of the line
    EXPECT_LT(significant, 360);
}

// The figures as every pair gives them, listed: U by counting the pairs,
// the ratio as the median of the sorted log ratios of every pair, the
// interval at the k-th pair from either end, k the count of lower U that
// the test rejects, each U's p taken from a sample made to have that U.
double PairsU(const std::vector<double>& a, const std::vector<double>& b) {
    double u = 0;
    for (double x : a)
        for (double y : b) u += x > y ? 1.0 : x == y ? 0.5 : 0.0;
    return u;
}

// m values against n, no two equal, whose U is u: b at 0 .. n-1, and each
// value of a just above the b values it passes.
double POfU(size_t m, size_t n, uint64_t u) {
    std::vector<double> a, b;
    for (size_t j = 0; j < n; ++j) b.push_back(static_cast<double>(j));
    for (size_t i = 0; i < m; ++i) {
        const uint64_t passes = std::min<uint64_t>(u, n);
        u -= passes;
        a.push_back(static_cast<double>(passes) - 0.5 + static_cast<double>(i + 1) / static_cast<double>(2 * m + 2));
    }
    return instruments::MannWhitney(a, b).p;
}

std::optional<instruments::RankRatio> PairsRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> logs;
    for (double y : b)
        for (double x : a) logs.push_back(std::log(y) - std::log(x));
    std::sort(logs.begin(), logs.end());
    const size_t count = logs.size();
    instruments::RankRatio r;
    r.ratio = std::exp(count % 2 == 1 ? logs[count / 2] : (logs[count / 2 - 1] + logs[count / 2]) / 2);
    // The first lower U the test does not reject, p growing with U.
    size_t k = 0, kept = count / 2 + 1;
    while (k < kept) {
        const size_t u = (k + kept) / 2;
        if (POfU(a.size(), b.size(), u) < 0.05) k = u + 1;
        else kept = u;
    }
    if (k > 0) r.ci95 = instruments::Interval{std::exp(logs[k - 1]), std::exp(logs[count - k])};
    return r;
}

// The rank test and the ratio never list the pairs; over random samples of
// 1 to 60 values a side, and a few of hundreds, with and without ties
// (values of a few levels only), they give exactly what the pairs give.
TEST(Statistics, RankFiguresEqualThoseOfEveryPair) {
    uint64_t state = 987654321;
    auto next = [&](uint64_t range) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % range;
    };
    for (int sample = 0; sample < 240; ++sample) {
        const bool large = sample % 40 == 39;
        const size_t m = large ? 150 + next(100) : 1 + next(60), n = large ? 150 + next(100) : 1 + next(60);
        const bool tied = sample % 3 == 0;
        const double shift = 0.8 + static_cast<double>(next(5)) * 0.1;
        std::vector<double> a(m), b(n);
        for (double& v : a) v = tied ? 10.0 + static_cast<double>(next(6)) : 50 + static_cast<double>(next(1u << 20)) / 1e4;
        for (double& v : b) v = (tied ? 10.0 + static_cast<double>(next(6)) : 50 + static_cast<double>(next(1u << 20)) / 1e4) * shift;
        SCOPED_TRACE(testing::Message() << "sample " << sample << ": " << m << " against " << n << (tied ? ", tied" : ""));
        EXPECT_EQ(instruments::MannWhitney(a, b).u, PairsU(a, b));
        const auto fast = instruments::HodgesLehmannRatio(a, b), pairs = PairsRatio(a, b);
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(fast->ratio, pairs->ratio);
        ASSERT_EQ(fast->ci95.has_value(), pairs->ci95.has_value());
        if (!fast->ci95) continue;
        EXPECT_EQ(fast->ci95->low, pairs->ci95->low);
        EXPECT_EQ(fast->ci95->high, pairs->ci95->high);
    }
}

}  // namespace
