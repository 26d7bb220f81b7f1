// Hierarchical E-divisive on one series, with the exponent 1 of the energy
// distance. For figures on a line the sums of distances that the statistic
// needs for every split of a segment come from two sweeps over it, each
// distance from a point to those already seen read off a Fenwick tree over
// the segment's ranks: O(m log m) per segment instead of O(m^2). A split's
// second end is the segment's end (the variant most tools use), so each
// step looks at every place of every segment once.
#include "instruments/history_changes.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace instruments {

namespace {

// Counts and sums of the values inserted so far, by rank.
struct Fenwick {
    std::vector<double> count, sum;
    explicit Fenwick(size_t n) : count(n + 1, 0), sum(n + 1, 0) {}
    void Add(size_t rank, double value) {
        for (size_t i = rank + 1; i < count.size(); i += i & (~i + 1)) {
            count[i] += 1;
            sum[i] += value;
        }
    }
    // Of the ranks below `rank`.
    void Below(size_t rank, double& n, double& total) const {
        n = total = 0;
        for (size_t i = rank; i > 0; i -= i & (~i + 1)) {
            n += count[i];
            total += sum[i];
        }
    }
};

// within[t]: the sum of |x_i - x_j| over the pairs i < j of the first t
// values of `order` (positions into values).
std::vector<double> WithinSums(const std::vector<double>& values, const std::vector<size_t>& order,
                               const std::vector<size_t>& rankOf) {
    std::vector<double> within(order.size() + 1, 0);
    Fenwick tree(order.size());
    double seen = 0, seenSum = 0;
    for (size_t t = 0; t < order.size(); ++t) {
        const double x = values[order[t]];
        const size_t rank = rankOf[order[t]];
        double below = 0, belowSum = 0;
        tree.Below(rank, below, belowSum);
        const double distances = (below * x - belowSum) + ((seenSum - belowSum) - (seen - below) * x);
        within[t + 1] = within[t] + distances;
        tree.Add(rank, x);
        seen += 1;
        seenSum += x;
    }
    return within;
}

// The largest p-value that still counts below the level, from the count of
// shuffles whose statistic was as large.
double PermutationP(int asLarge, int shuffles) { return (1.0 + asLarge) / (1.0 + shuffles); }

// The best split over all segments (boundaries b0 = 0 < b1 < ... = n).
struct SegmentSplit {
    size_t segment = 0;
    Split split;
};
SegmentSplit BestOverSegments(const std::vector<double>& values, const std::vector<size_t>& bounds,
                              size_t minSegment) {
    SegmentSplit best;
    for (size_t s = 0; s + 1 < bounds.size(); ++s) {
        const Split split = BestSplit(values, bounds[s], bounds[s + 1], minSegment);
        if (split.q > best.split.q) best = {s, split};
    }
    return best;
}

// The permutation test of a split of size q: the runs shuffled within each
// of the current segments, as often as asked or until the p-value can no
// longer fall below the level.
double SplitP(const std::vector<double>& values, const std::vector<size_t>& bounds, double q,
              const ChangeSettings& settings, std::mt19937_64& random) {
    std::vector<double> shuffled = values;
    int asLarge = 0;
    for (int r = 1; r <= settings.permutations; ++r) {
        for (size_t s = 0; s + 1 < bounds.size(); ++s)
            for (size_t i = bounds[s + 1] - 1; i > bounds[s]; --i)
                std::swap(shuffled[i], shuffled[bounds[s] + random() % (i - bounds[s] + 1)]);
        if (BestOverSegments(shuffled, bounds, settings.minSegment).split.q >= q) ++asLarge;
        if (PermutationP(asLarge, settings.permutations) >= settings.significance) break;
    }
    return PermutationP(asLarge, settings.permutations);
}

double RelativeShift(const SegmentLevel& before, const SegmentLevel& after) {
    if (before.median == 0) return after.median == 0 ? 0 : HUGE_VAL;
    return std::fabs(after.median / before.median - 1);
}

}  // namespace

Split BestSplit(const std::vector<double>& values, size_t begin, size_t end, size_t minSegment) {
    minSegment = std::max<size_t>(minSegment, 2);
    const size_t m = end - begin;
    if (m < 2 * minSegment) return {};
    std::vector<size_t> forward(m);
    std::iota(forward.begin(), forward.end(), begin);
    std::vector<size_t> sorted = forward;
    std::sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
    std::vector<size_t> rankOf(values.size());
    for (size_t r = 0; r < m; ++r) rankOf[sorted[r]] = r;
    const std::vector<double> left = WithinSums(values, forward, rankOf);
    std::vector<size_t> backward(forward.rbegin(), forward.rend());
    const std::vector<double> rightReversed = WithinSums(values, backward, rankOf);
    const double all = left[m];
    Split best;
    for (size_t tau = minSegment; tau + minSegment <= m; ++tau) {
        const double m1 = static_cast<double>(tau), m2 = static_cast<double>(m - tau);
        const double within1 = left[tau], within2 = rightReversed[m - tau];
        const double between = all - within1 - within2;
        const double energy = 2 * between / (m1 * m2) - 2 * within1 / (m1 * (m1 - 1)) - 2 * within2 / (m2 * (m2 - 1));
        const double q = m1 * m2 / (m1 + m2) * energy;
        if (q > best.q) best = {begin + tau, q};
    }
    return best;
}

SegmentLevel LevelOf(const std::vector<double>& values, size_t begin, size_t end) {
    SegmentLevel level{begin, end, 0, 0, 0};
    if (end <= begin) return level;
    std::vector<double> sorted(values.begin() + static_cast<std::ptrdiff_t>(begin),
                               values.begin() + static_cast<std::ptrdiff_t>(end));
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    level.median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    level.low = sorted.front();
    level.high = sorted.back();
    if (n < 6) return level;
    // Ranks j and k (from 1) with at least 95 % of the binomial(n, 1/2) between them.
    const double half = 0.98 * std::sqrt(static_cast<double>(n));
    const auto j = static_cast<size_t>(std::max(1.0, std::floor(n / 2.0 - half)));
    const auto k = static_cast<size_t>(std::min(static_cast<double>(n), std::ceil(1 + n / 2.0 + half)));
    level.low = sorted[j - 1];
    level.high = sorted[k - 1];
    return level;
}

Changes FindChanges(const std::vector<double>& values, const ChangeSettings& settings) {
    std::mt19937_64 random(settings.seed);
    std::vector<size_t> bounds = {0, values.size()};
    std::vector<double> pOf(values.size() + 1, 1);
    // One split at a time, each tested against shuffles of the segments it was found among.
    while (true) {
        const SegmentSplit best = BestOverSegments(values, bounds, settings.minSegment);
        if (best.split.q <= 0) break;
        const double p = SplitP(values, bounds, best.split.q, settings, random);
        if (!(p < settings.significance)) break;
        bounds.insert(bounds.begin() + static_cast<std::ptrdiff_t>(best.segment) + 1, best.split.at);
        pOf[best.split.at] = p;
    }
    // Shifts smaller than the minimum go, the smallest first: each one gone
    // joins two segments and moves the medians beside it.
    while (bounds.size() > 2) {
        size_t smallest = 0;
        double shift = HUGE_VAL;
        for (size_t b = 1; b + 1 < bounds.size(); ++b) {
            const double s = RelativeShift(LevelOf(values, bounds[b - 1], bounds[b]), LevelOf(values, bounds[b], bounds[b + 1]));
            if (s < shift) {
                shift = s;
                smallest = b;
            }
        }
        if (shift * 100 >= settings.minChangePercent) break;
        bounds.erase(bounds.begin() + static_cast<std::ptrdiff_t>(smallest));
    }
    Changes changes;
    for (size_t b = 0; b + 1 < bounds.size(); ++b) changes.levels.push_back(LevelOf(values, bounds[b], bounds[b + 1]));
    for (size_t b = 1; b < changes.levels.size(); ++b) {
        ChangePoint point;
        point.index = bounds[b];
        point.p = pOf[bounds[b]];
        point.before = changes.levels[b - 1];
        point.after = changes.levels[b];
        point.ratio = point.before.median != 0 ? point.after.median / point.before.median : HUGE_VAL;
        changes.points.push_back(point);
    }
    return changes;
}

}  // namespace instruments
