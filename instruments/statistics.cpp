#include "instruments/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <random>
#include <utility>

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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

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

// The two-sided p of the rank test for every lower U (the smaller of U and
// m * n - U) from 0 to m * n / 2, for m values against n with the given
// ties: exact without ties, from the normal approximation otherwise. The
// p grows with the lower U.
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

// The differences y - x of every pair (y of ys, x of xs, both in ascending
// order) as an m x n matrix that is never written out: row i is ys[i], and
// its columns take the xs from the largest down, so that every row and
// every column ascends (rounding keeps the order of the exact differences).
struct PairDifferences {
    const std::vector<double>& ys;
    const std::vector<double>& xs;
    size_t Rows() const { return ys.size(); }
    size_t Columns() const { return xs.size(); }
    double At(size_t row, size_t column) const { return ys[row] - xs[xs.size() - 1 - column]; }
};

// Each row's window of the columns that may still hold the difference
// sought, and the counts of a pivot's round.
struct RowWindow {
    size_t low = 0, high = 0;        // the columns low <= c < high
    size_t below = 0, notAbove = 0;  // the row's differences below the pivot, and not above it
};

// Per row, how many of its differences are below `value`, or not above it
// with `orEqual`, into each row's `count`: a row's count is no more than the
// row's above it, so one walk down the rows and left along the columns
// finds them all.
void CountBelow(const PairDifferences& d, double value, bool orEqual, std::vector<RowWindow>& rows,
                size_t RowWindow::*count) {
    size_t column = d.Columns();
    for (size_t row = 0; row < d.Rows(); ++row) {
        while (column > 0 && (orEqual ? d.At(row, column - 1) > value : d.At(row, column - 1) >= value)) --column;
        rows[row].*count = column;
    }
}

// The value whose weight, with the weights of the values below it, first
// reaches half of all the weights: partitioned about a middle element and
// halved in turn, linear in the values' count.
double WeightedMedian(std::vector<std::pair<double, uint64_t>> items) {
    uint64_t total = 0;
    for (const auto& item : items) total += item.second;
    const uint64_t half = (total + 1) / 2;
    auto first = items.begin(), last = items.end();
    uint64_t before = 0;  // the weight left of `first`, below half
    for (;;) {
        const auto middle = first + (last - first) / 2;
        std::nth_element(first, middle, last, [](const auto& a, const auto& b) { return a.first < b.first; });
        uint64_t left = before;
        for (auto it = first; it != middle; ++it) left += it->second;
        if (left >= half) {
            last = middle;
        } else if (left + middle->second >= half) {
            return middle->first;
        } else {
            before = left + middle->second;
            first = middle + 1;
        }
    }
}

// The rank-th smallest of what the windows hold, where `left` differences
// lie below every window.
double NthInWindows(const PairDifferences& d, const std::vector<RowWindow>& rows, uint64_t rank, uint64_t left,
                    uint64_t candidates) {
    std::vector<double> remaining;
    remaining.reserve(static_cast<size_t>(candidates));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = rows[r].low; c < rows[r].high; ++c) remaining.push_back(d.At(r, c));
    const auto nth = remaining.begin() + static_cast<std::ptrdiff_t>(rank - left);
    std::nth_element(remaining.begin(), nth, remaining.end());
    return *nth;
}

// The rank-th smallest (from 0) of the m x n differences, by Johnson and
// Mizoguchi's selection in X + Y: each row keeps a window of the columns
// that may still hold it; the weighted median of the windows' middle
// elements, weighted by the windows' widths, has a quarter of what remains
// on either side, and counting the differences below it and not above it
// shows which side to drop. Each round takes O(m + n), and O(log(m n))
// rounds leave m + n candidates, selected directly.
double SelectDifference(const PairDifferences& d, uint64_t rank) {
    std::vector<RowWindow> rows(d.Rows());
    for (RowWindow& row : rows) row.high = d.Columns();
    std::vector<std::pair<double, uint64_t>> middles;
    for (;;) {
        uint64_t candidates = 0, left = 0;  // left: the differences below every window, all below the answer
        for (const RowWindow& row : rows) candidates += row.high - row.low, left += row.low;
        if (candidates <= rows.size() + d.Columns()) return NthInWindows(d, rows, rank, left, candidates);
        middles.clear();
        for (size_t r = 0; r < rows.size(); ++r) {
            const size_t width = rows[r].high - rows[r].low;
            if (width > 0) middles.emplace_back(d.At(r, rows[r].low + width / 2), width);
        }
        const double pivot = WeightedMedian(middles);
        CountBelow(d, pivot, false, rows, &RowWindow::below);
        CountBelow(d, pivot, true, rows, &RowWindow::notAbove);
        uint64_t below = 0, notAbove = 0;
        for (const RowWindow& row : rows) below += row.below, notAbove += row.notAbove;
        if (rank < below) {
            for (RowWindow& row : rows) row.high = std::min(row.high, row.below);
        } else if (rank >= notAbove) {
            for (RowWindow& row : rows) row.low = std::max(row.low, row.notAbove);
        } else {
            return pivot;
        }
    }
}

std::vector<double> SortedLogarithms(const std::vector<double>& values) {
    std::vector<double> logs;
    logs.reserve(values.size());
    for (double v : values) logs.push_back(std::log(v));
    std::sort(logs.begin(), logs.end());
    return logs;
}

}  // namespace

RankTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b) {
    RankTest test;
    if (a.empty() || b.empty()) return test;
    // The pooled values in order, each marked with its side.
    std::vector<std::pair<double, bool>> pooled;
    pooled.reserve(a.size() + b.size());
    for (double x : a) pooled.emplace_back(x, true);
    for (double y : b) pooled.emplace_back(y, false);
    for (const auto& value : pooled)
        if (std::isnan(value.first)) return test;
    std::sort(pooled.begin(), pooled.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    // U from a's rank sum: equal values share the mean of their ranks, so
    // that a tie counts a half, as in the count of pairs. The tie term is
    // the sum of t^3 - t over the groups of t equal values.
    double rankSumA = 0, tieTerm = 0;
    for (size_t i = 0; i < pooled.size();) {
        size_t j = i, ofA = 0;
        for (; j < pooled.size() && pooled[j].first == pooled[i].first; ++j) ofA += pooled[j].second ? 1 : 0;
        const double t = static_cast<double>(j - i);
        rankSumA += static_cast<double>(ofA) * (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
        tieTerm += t * t * t - t;
        i = j;
    }
    const int m = static_cast<int>(a.size()), n = static_cast<int>(b.size());
    const double mn = static_cast<double>(m) * n;
    test.u = rankSumA - static_cast<double>(m) * (m + 1) / 2;
    test.p = RankTestP(m, n, tieTerm)(std::min(test.u, mn - test.u));
    return test;
}

std::optional<RankRatio> HodgesLehmannRatio(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() || b.empty()) return std::nullopt;
    for (const std::vector<double>* side : {&a, &b})
        for (double v : *side)
            if (!(v > 0) || !std::isfinite(v)) return std::nullopt;
    // Every pair's log ratio, log b - log a, selected by its rank.
    const std::vector<double> logA = SortedLogarithms(a), logB = SortedLogarithms(b);
    const PairDifferences differences{logB, logA};
    const uint64_t count = static_cast<uint64_t>(a.size()) * b.size();
    const auto nth = [&](uint64_t rank) { return SelectDifference(differences, rank); };
    RankRatio r;
    r.ratio = std::exp(count % 2 == 1 ? nth(count / 2) : (nth(count / 2 - 1) + nth(count / 2)) / 2);
    // k: how many lower U the test rejects at kAlpha (the first that it
    // does not, the p growing with U). b divided by a ratio between the
    // k-th smallest and the k-th largest pair's ratio still has more than
    // k - 1 pairs on either side, so it does not differ from a. The test is
    // taken without ties: those of the runs as measured are not those of
    // the runs divided by another ratio.
    const RankTestP p(static_cast<int>(a.size()), static_cast<int>(b.size()), 0);
    uint64_t k = 0, notRejected = count / 2 + 1;
    while (k < notRejected) {
        const uint64_t middle = k + (notRejected - k) / 2;
        if (p(static_cast<double>(middle)) < kAlpha) k = middle + 1;
        else notRejected = middle;
    }
    if (k == 0) return r;
    r.ci95 = Interval{std::exp(nth(k - 1)), std::exp(nth(count - k))};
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
