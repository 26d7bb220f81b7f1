#include "instruments/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <random>

namespace instruments {

namespace {

constexpr int kResamples = 2000;
constexpr uint64_t kBootstrapSeed = 20261216;
// Exact rank-test p-values up to this many values a side; the normal
// approximation beyond is within a few thousandths.
constexpr int kExactRankTestLimit = 40;

double Mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The mean of a resample with replacement. The index is taken straight from
// the generator's output (whose sequence the standard fixes), not through a
// distribution (whose algorithm each library chooses), so every platform
// draws the same resamples.
double ResampledMean(const std::vector<double>& values, std::mt19937_64& random) {
    double sum = 0;
    for (size_t i = 0; i < values.size(); ++i) sum += values[random() % values.size()];
    return sum / static_cast<double>(values.size());
}

// The middle 95 % of the bootstrap figures, nearest rank.
Interval Percentiles95(std::vector<double> figures) {
    std::sort(figures.begin(), figures.end());
    const auto rank = [&](double share) {
        const auto r = static_cast<size_t>(std::ceil(share * static_cast<double>(figures.size())));
        return figures[std::max<size_t>(r, 1) - 1];
    };
    return {rank(0.025), rank(0.975)};
}

// How many of the C(m + n, m) orderings of m values of one side and n of the
// other give each U from 0 to m * n (the largest value, when it is one of the
// m, stands above all n of the others).
std::vector<double> OrderingsByU(int m, int n) {
    // counts[j][u] for the current i: orderings of i and j values with that U.
    std::vector<std::vector<double>> counts(static_cast<size_t>(n) + 1);
    for (int j = 0; j <= n; ++j) counts[static_cast<size_t>(j)] = {1.0};
    for (int i = 1; i <= m; ++i) {
        std::vector<std::vector<double>> next(static_cast<size_t>(n) + 1);
        next[0] = {1.0};
        for (int j = 1; j <= n; ++j) {
            std::vector<double>& row = next[static_cast<size_t>(j)];
            row.assign(static_cast<size_t>(i * j) + 1, 0.0);
            // Largest is one of the i: it adds j; otherwise one of the j: adds nothing.
            const std::vector<double>& aLargest = counts[static_cast<size_t>(j)];
            for (size_t u = 0; u < aLargest.size(); ++u) row[u + static_cast<size_t>(j)] += aLargest[u];
            const std::vector<double>& bLargest = next[static_cast<size_t>(j) - 1];
            for (size_t u = 0; u < bLargest.size(); ++u) row[u] += bLargest[u];
        }
        counts = std::move(next);
    }
    return counts[static_cast<size_t>(n)];
}

}  // namespace

Spread Describe(const std::vector<double>& values) {
    Spread s;
    s.n = static_cast<int>(values.size());
    if (values.empty()) return s;
    s.mean = Mean(values);
    s.median = Median(values);
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    s.sd = values.size() > 1 ? std::sqrt(squares / static_cast<double>(values.size() - 1)) : 0;
    s.rsdPercent = s.mean != 0 ? 100 * s.sd / std::fabs(s.mean) : 0;
    std::mt19937_64 random(kBootstrapSeed);
    std::vector<double> means(kResamples);
    for (double& m : means) m = ResampledMean(values, random);
    s.ci95 = Percentiles95(std::move(means));
    return s;
}

std::optional<Interval> RatioInterval(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() || b.empty() || Mean(a) == 0) return std::nullopt;
    std::mt19937_64 random(kBootstrapSeed);
    std::vector<double> ratios;
    ratios.reserve(kResamples);
    for (int r = 0; r < kResamples; ++r) {
        const double meanA = ResampledMean(a, random);
        const double meanB = ResampledMean(b, random);
        if (meanA != 0) ratios.push_back(meanB / meanA);
    }
    if (ratios.empty()) return std::nullopt;
    return Percentiles95(std::move(ratios));
}

RankTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b) {
    RankTest test;
    if (a.empty() || b.empty()) return test;
    for (double x : a)
        for (double y : b) test.u += x > y ? 1.0 : x == y ? 0.5 : 0.0;
    std::vector<double> pooled = a;
    pooled.insert(pooled.end(), b.begin(), b.end());
    std::sort(pooled.begin(), pooled.end());
    double tieTerm = 0;  // the sum of t^3 - t over groups of t equal values
    for (size_t i = 0; i < pooled.size();) {
        size_t j = i;
        while (j < pooled.size() && pooled[j] == pooled[i]) ++j;
        const double t = static_cast<double>(j - i);
        tieTerm += t * t * t - t;
        i = j;
    }
    const int m = static_cast<int>(a.size()), n = static_cast<int>(b.size());
    const double mn = static_cast<double>(m) * n;
    const double lowerU = std::min(test.u, mn - test.u);
    if (tieTerm == 0 && m <= kExactRankTestLimit && n <= kExactRankTestLimit) {
        const std::vector<double> orderings = OrderingsByU(m, n);
        const double total = std::accumulate(orderings.begin(), orderings.end(), 0.0);
        double atOrBelow = 0;
        for (size_t u = 0; u <= static_cast<size_t>(lowerU); ++u) atOrBelow += orderings[u];
        test.p = std::min(1.0, 2 * atOrBelow / total);
        return test;
    }
    const double count = m + n;
    const double variance = mn / 12 * ((count + 1) - tieTerm / (count * (count - 1)));
    if (variance <= 0) return test;  // every value equal
    const double z = std::max(0.0, std::fabs(test.u - mn / 2) - 0.5) / std::sqrt(variance);
    test.p = std::min(1.0, std::erfc(z / std::sqrt(2.0)));
    return test;
}

double SmallestRankTestP(int na, int nb) {
    // 2 / C(na + nb, na), the binomial coefficient built up as a product.
    double orderings = 1;
    for (int k = 1; k <= na; ++k) orderings = orderings * (nb + k) / k;
    return std::min(1.0, 2 / orderings);
}

MoreRuns MoreRunsForRankTest(int na, int nb, double alpha) {
    MoreRuns more;
    while (SmallestRankTestP(na + more.a, nb + more.b) > alpha) {
        if (na + more.a < nb + more.b) ++more.a;
        else ++more.b;
    }
    return more;
}

Comparison CompareRuns(const std::vector<double>& a, const std::vector<double>& b) {
    Comparison c;
    if (a.empty() || b.empty()) return c;
    const double meanA = Mean(a);
    c.ratio = meanA != 0 ? Mean(b) / meanA : 0;
    c.ci95 = RatioInterval(a, b);
    c.moreRuns = MoreRunsForRankTest(static_cast<int>(a.size()), static_cast<int>(b.size()), kAlpha);
    if (c.moreRuns.a > 0 || c.moreRuns.b > 0) return c;
    c.test = MannWhitney(a, b);
    if (c.test->p >= kAlpha) c.verdict = Verdict::kNoDifference;
    else if (std::fabs(c.ratio - 1) < kNoiseBand) c.verdict = Verdict::kNoise;
    else c.verdict = c.ratio > 1 ? Verdict::kFaster : Verdict::kSlower;
    return c;
}

std::string VerdictText(const Comparison& c, const std::string& nameA, const std::string& nameB) {
    switch (c.verdict) {
    case Verdict::kFaster: return "faster";
    case Verdict::kSlower: return "slower";
    case Verdict::kNoDifference: return "no significant difference";
    case Verdict::kNoise: {
        char text[64];
        std::snprintf(text, sizeof text, "noise (within %.0f %%)", 100 * kNoiseBand);
        return text;
    }
    case Verdict::kTooFewRuns: {
        std::string more;
        if (c.moreRuns.a > 0) more += std::to_string(c.moreRuns.a) + " more of " + nameA;
        if (c.moreRuns.a > 0 && c.moreRuns.b > 0) more += " and ";
        if (c.moreRuns.b > 0) more += std::to_string(c.moreRuns.b) + " more of " + nameB;
        return "too few runs: " + more;
    }
    }
    return "";
}

}  // namespace instruments
