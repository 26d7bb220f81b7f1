// Change points of a series of figures (a scene's frames per second, run
// after run): hierarchical E-divisive (Matteson and James, "A Nonparametric
// Approach for Multiple Change Point Analysis of Multivariate Data", 2014)
// with its permutation test. The series is split where the energy distance
// between the runs before and after is largest, one split at a time; each
// split must be significant against splits of the same segments shuffled.
// Of those, only shifts of at least a minimum size are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace instruments {

inline constexpr double kDefaultSignificance = 0.05;
inline constexpr double kDefaultMinChangePercent = 3.0;

struct ChangeSettings {
    double significance = kDefaultSignificance;  // a split is kept when its p-value is below this
    double minChangePercent = kDefaultMinChangePercent;  // and the medians on its sides differ by this much
    size_t minSegment = 5;    // runs on each side of a split, at least
    int permutations = 199;   // shuffles per test; p = (1 + as large) / (1 + shuffles)
    uint64_t seed = 20140101; // the shuffles' seed: the same series gives the same answer
};

// The median of a segment and its 95 % interval from the order statistics
// (distribution-free; the whole range for fewer than six runs).
struct SegmentLevel {
    size_t begin = 0, end = 0;  // runs [begin, end)
    double median = 0;
    double low = 0, high = 0;
};

struct ChangePoint {
    size_t index = 0;  // the first run after the change
    double p = 1;      // of the permutation test that found it
    SegmentLevel before, after;
    double ratio = 1;  // after.median / before.median
};

struct Changes {
    std::vector<ChangePoint> points;   // in the order of the series
    std::vector<SegmentLevel> levels;  // the segments between them
};

Changes FindChanges(const std::vector<double>& values, const ChangeSettings& settings = {});

// The energy statistic of the best split of values[begin, end) with at
// least minSegment runs on each side: its place and its size (0 and 0
// when the segment is too short). For the tests and the benchmark.
struct Split {
    size_t at = 0;
    double q = 0;
};
Split BestSplit(const std::vector<double>& values, size_t begin, size_t end, size_t minSegment);

SegmentLevel LevelOf(const std::vector<double>& values, size_t begin, size_t end);

}  // namespace instruments
