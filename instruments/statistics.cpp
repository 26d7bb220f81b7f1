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

namespace {

// The sum of t^3 - t over groups of t equal values among both sides'.
double TieTerm(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> pooled = a;
    pooled.insert(pooled.end(), b.begin(), b.end());
    std::sort(pooled.begin(), pooled.end());
    double tieTerm = 0;
    for (size_t i = 0; i < pooled.size();) {
        size_t j = i;
        while (j < pooled.size() && pooled[j] == pooled[i]) ++j;
        const double t = static_cast<double>(j - i);
        tieTerm += t * t * t - t;
        i = j;
    }
    return tieTerm;
}

// The two-sided p of the rank test for every lower U (the smaller of U and
// m * n - U) from 0 to m * n / 2, for m values against n with the given
// ties: exact without ties, from the normal approximation otherwise.
class RankTestP {
public:
    RankTestP(int m, int n, double tieTerm) : mn_(static_cast<double>(m) * n) {
        if (tieTerm == 0 && m <= kExactRankTestLimit && n <= kExactRankTestLimit) {
            orderings_ = OrderingsByU(m, n);
            total_ = std::accumulate(orderings_.begin(), orderings_.end(), 0.0);
            return;
        }
        const double count = m + n;
        variance_ = mn_ / 12 * ((count + 1) - tieTerm / (count * (count - 1)));
    }

    double operator()(double lowerU) const {
        if (!orderings_.empty()) {
            double atOrBelow = 0;
            for (size_t u = 0; u <= static_cast<size_t>(lowerU); ++u) atOrBelow += orderings_[u];
            return std::min(1.0, 2 * atOrBelow / total_);
        }
        if (variance_ <= 0) return 1;  // every value equal
        const double z = std::max(0.0, std::fabs(lowerU - mn_ / 2) - 0.5) / std::sqrt(variance_);
        return std::min(1.0, std::erfc(z / std::sqrt(2.0)));
    }

private:
    double mn_;
    std::vector<double> orderings_;
    double total_ = 0;
    double variance_ = 0;
};

}  // namespace

RankTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b) {
    RankTest test;
    if (a.empty() || b.empty()) return test;
    for (double x : a)
        for (double y : b) test.u += x > y ? 1.0 : x == y ? 0.5 : 0.0;
    const int m = static_cast<int>(a.size()), n = static_cast<int>(b.size());
    const double mn = static_cast<double>(m) * n;
    test.p = RankTestP(m, n, TieTerm(a, b))(std::min(test.u, mn - test.u));
    return test;
}

std::optional<RankRatio> HodgesLehmannRatio(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() || b.empty()) return std::nullopt;
    for (const std::vector<double>* side : {&a, &b})
        for (double v : *side)
            if (!(v > 0) || !std::isfinite(v)) return std::nullopt;
    std::vector<double> logA, logB;
    for (double v : a) logA.push_back(std::log(v));
    for (double v : b) logB.push_back(std::log(v));
    // Every pair's log ratio, in order.
    std::vector<double> differences;
    differences.reserve(a.size() * b.size());
    for (double y : logB)
        for (double x : logA) differences.push_back(y - x);
    std::sort(differences.begin(), differences.end());
    const size_t count = differences.size();
    RankRatio r;
    r.ratio = std::exp(count % 2 == 1 ? differences[count / 2]
                                      : (differences[count / 2 - 1] + differences[count / 2]) / 2);
    // k: how many lower U the test rejects at kAlpha. b divided by a ratio
    // between the k-th smallest and the k-th largest pair's ratio still has
    // more than k - 1 pairs on either side, so it does not differ from a.
    // The test is taken without ties: those of the runs as measured are not
    // those of the runs divided by another ratio.
    const RankTestP p(static_cast<int>(a.size()), static_cast<int>(b.size()), 0);
    size_t k = 0;
    while (k <= count / 2 && p(static_cast<double>(k)) < kAlpha) ++k;
    if (k == 0) return r;
    r.ci95 = Interval{std::exp(differences[k - 1]), std::exp(differences[count - k])};
    return r;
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
    const std::optional<RankRatio> ratio = HodgesLehmannRatio(a, b);
    if (!ratio) return c;
    c.ratio = ratio->ratio;
    c.ci95 = ratio->ci95;
    c.moreRuns = MoreRunsForRankTest(static_cast<int>(a.size()), static_cast<int>(b.size()), kAlpha);
    c.test = MannWhitney(a, b);
    if (!c.ci95) {
        if (c.moreRuns.a == 0 && c.moreRuns.b == 0) c.verdict = Verdict::kNoDifference;
        else c.test.reset();
        return c;
    }
    if (c.ci95->low <= 1 && c.ci95->high >= 1) c.verdict = Verdict::kNoDifference;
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
