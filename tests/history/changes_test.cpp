// The change-point search on generated series: each step found at its
// place, outliers and small shifts left alone, and pure noise giving no
// change more often than the level asked for.
#include "instruments/history_changes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using instruments::ChangeSettings;
using instruments::FindChanges;

struct Step {
    size_t at;      // the first run at the new level
    double factor;  // of the level before
};

// n runs around 100 frames per second with normally distributed noise of
// `noisePercent`, the level multiplied by each step's factor from its run
// on, and single runs multiplied by an outlier's.
std::vector<double> Series(size_t n, uint64_t seed, double noisePercent, const std::vector<Step>& steps,
                           const std::vector<Step>& outliers = {}) {
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise(0, noisePercent / 100);
    std::vector<double> values(n);
    double level = 100;
    for (size_t i = 0; i < n; ++i) {
        for (const Step& s : steps)
            if (s.at == i) level *= s.factor;
        values[i] = level * (1 + noise(random));
        for (const Step& o : outliers)
            if (o.at == i) values[i] *= o.factor;
    }
    return values;
}

TEST(ChangePoints, FindsEachStepAtItsPlace) {
    const struct {
        const char* name;
        std::vector<double> values;
        ChangeSettings settings;
        std::vector<size_t> expected;  // the first run after each change
    } cases[] = {
        {"one step up by 10 %", Series(120, 1, 1, {{60, 1.10}}), {}, {60}},
        {"down by 8 % then up by 15 %", Series(130, 2, 1.5, {{40, 0.92}, {90, 1.15}}), {}, {40, 90}},
        {"a step among outliers", Series(100, 3, 1, {{50, 0.85}}, {{10, 0.5}, {27, 1.6}, {71, 0.55}, {88, 0.4}}), {},
         {50}},
        {"outliers alone", Series(100, 4, 1, {}, {{15, 0.5}, {16, 0.45}, {60, 1.7}}), {}, {}},
        // The second test shuffles within each segment: across them, the
        // first step's size would hide the second.
        {"a large step, then a small one", Series(150, 8, 1, {{50, 2.0}, {100, 1.05}}), {}, {50, 100}},
        {"a step near the end", Series(80, 5, 1, {{72, 0.8}}), {}, {72}},
        {"1 % down: real but below the minimum", Series(200, 6, 0.2, {{100, 0.99}}), {}, {}},
        {"1 % down with a 0.5 % minimum", Series(200, 6, 0.2, {{100, 0.99}}), {.minChangePercent = 0.5}, {100}},
        {"a step shorter than the minimum segment", Series(100, 7, 1, {{50, 1.2}, {53, 1 / 1.2}}), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const instruments::Changes changes = FindChanges(c.values, c.settings);
        ASSERT_EQ(changes.points.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(changes.points[i].index), static_cast<double>(c.expected[i]), 1);
            EXPECT_LT(changes.points[i].p, c.settings.significance);
        }
        ASSERT_EQ(changes.levels.size(), c.expected.size() + 1);
        EXPECT_EQ(changes.levels.front().begin, 0u);
        EXPECT_EQ(changes.levels.back().end, c.values.size());
    }
}

// The figures of a change: the medians on its sides, their intervals and
// the ratio.
TEST(ChangePoints, GivesTheLevelsOnEitherSide) {
    std::vector<double> values;
    for (int i = 0; i < 20; ++i) values.push_back(i % 2 == 0 ? 99 : 101);  // median 100
    for (int i = 0; i < 21; ++i) values.push_back(80 + i % 3);             // 80, 81, 82: median 81
    const instruments::Changes changes = FindChanges(values);
    ASSERT_EQ(changes.points.size(), 1u);
    const instruments::ChangePoint& point = changes.points[0];
    EXPECT_EQ(point.index, 20u);
    EXPECT_EQ(point.before.median, 100);
    EXPECT_EQ(point.before.low, 99);
    EXPECT_EQ(point.before.high, 101);
    EXPECT_EQ(point.after.median, 81);
    EXPECT_EQ(point.after.low, 80);
    EXPECT_EQ(point.after.high, 82);
    EXPECT_DOUBLE_EQ(point.ratio, 0.81);
    EXPECT_NEAR(point.p, 1.0 / 200, 1e-12);  // no shuffle comes near
    // Worked by hand: 25 values 1..25 (shuffled) have their median 13 and
    // the order statistics of ranks floor(12.5 - 0.98 * 5) = 7 and
    // ceil(13.5 + 0.98 * 5) = 19 about it.
    std::vector<double> ranks;
    for (int i = 0; i < 25; ++i) ranks.push_back((i * 7) % 25 + 1);
    const instruments::SegmentLevel level = instruments::LevelOf(ranks, 0, 25);
    EXPECT_EQ(level.median, 13);
    EXPECT_EQ(level.low, 7);
    EXPECT_EQ(level.high, 19);
}

// Pure noise, many seeds: how often any change is reported. With the
// minimum size set to 0 only the permutation test stands between the noise
// and a change, so the rate is its level, give or take the spread of a
// count over this many series; at the defaults the minimum keeps out even
// those.
TEST(ChangePoints, PureNoiseGivesNoChangeMoreOftenThanTheLevel) {
    constexpr int kSeeds = 400;
    for (double level : {0.05, 0.01}) {
        SCOPED_TRACE(level);
        int anySignificant = 0, anyAtDefaults = 0;
        for (int seed = 0; seed < kSeeds; ++seed) {
            const std::vector<double> noise = Series(80, 1000 + seed, 2, {});
            anySignificant += !FindChanges(noise, {.significance = level, .minChangePercent = 0}).points.empty();
            anyAtDefaults += !FindChanges(noise, {.significance = level}).points.empty();
        }
        const double spread = 3 * std::sqrt(level * (1 - level) / kSeeds);
        EXPECT_LE(anySignificant / double(kSeeds), level + spread) << anySignificant << " of " << kSeeds;
        EXPECT_EQ(anyAtDefaults, 0);
    }
}

// The statistic itself, worked by hand: 0 0 0 | 1 1 1 splits at 3 with
// Q = (3 * 3 / 6) * (2 * 9 / 9 - 0 - 0) = 3.
TEST(ChangePoints, TheEnergyStatisticOfAPlainStep) {
    const instruments::Split split = instruments::BestSplit({0, 0, 0, 1, 1, 1}, 0, 6, 2);
    EXPECT_EQ(split.at, 3u);
    EXPECT_DOUBLE_EQ(split.q, 3);
    // 0 1 | 0 1 0 1 ...: within sums count too. Split at 2 of 0 1 0 1 gives
    // between 2, within 1 and 1: E = 2*2/4 - 2*1/2 - 2*1/2 = -1, Q = -1; so no
    // split is better than none.
    EXPECT_EQ(instruments::BestSplit({0, 1, 0, 1}, 0, 4, 2).q, 0);
}

}  // namespace
