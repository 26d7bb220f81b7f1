/*
 * Asks shell::TimelineAt for the frame at chosen demo times and checks the steps it returns. The
 * first test compares whole frames with a table of expected rows, calls and arguments; the second
 * probes the edges of each window from row 2 on; the third checks that arguments are rounded to
 * float just once. The tests keep no state between them, so a failure depends on the time passed
 * in alone.
 */
#include "shell/timeline.h"

#include <gtest/gtest.h>

#include <cmath>

#include <ostream>
#include <vector>

namespace shell {
// A call by its name in failure messages.
void PrintTo(const TimelineCall& call, std::ostream* os) { *os << TimelineCallName(call); }
}  // namespace shell

namespace {

using Call = shell::TimelineCall;

// The scene calls, by the scene table's index.
constexpr Call Star = shell::SceneCall(effects::kStar), Lens = shell::SceneCall(effects::kLens),
               RotatingText = shell::SceneCall(effects::kRotatingText), Tunnel = shell::SceneCall(effects::kTunnel),
               Platform = shell::SceneCall(effects::kPlatform), Android = shell::SceneCall(effects::kAndroid),
               City = shell::SceneCall(effects::kCity);

// The size of args is checked too, so an empty list, as for ClosingPicture, demands a step with no
// arguments.
struct ExpectedStep {
    int row;
    Call call;
    std::vector<float> args;
};

// Empty steps mean that nothing at all may be due at t.
struct TimelineCase {
    float t;
    std::vector<ExpectedStep> steps;
};

// The calls due at each moment, in table order, with their arguments.
const std::vector<TimelineCase> kCases = {
    {0, {{1, Star, {0}}}},
    {435, {{1, Star, {27.1875f}}}},
    {436, {}},  // neither the star scene (T < 436) nor the lens scene (436 < T)
    {437, {{2, Lens, {4}}}},
    {625, {{2, Lens, {756}}}},
    {630, {{2, Lens, {776}}, {3, Call::Fade, {1.0f / 3}}, {4, RotatingText, {5, 1.0f / 3}}}},
    {640, {{2, Lens, {816}}, {3, Call::Fade, {1}}, {4, RotatingText, {15, 1}}}},
    {640.5f, {{4, RotatingText, {15.5f, 15.5f / 15}}}},
    {825, {{4, RotatingText, {200, 200.0f / 15}}}},
    {840, {{4, RotatingText, {215, 215.0f / 15}}, {5, Call::Fade, {1}}}},
    {855, {{6, Tunnel, {255}}, {7, Call::Fade, {0}}}},
    {900, {{6, Tunnel, {300}}}},
    {1020, {{6, Tunnel, {420}}}},
    {1035, {{6, Tunnel, {435}}, {8, Call::Fade, {1}}}},
    {1050, {{9, Android, {0.9375f}}, {10, Call::Fade, {0}}}},
    {1660, {{9, Android, {39.0625f}}}},
    {1675, {{9, Android, {40}}, {11, Call::Fade, {1}}}},
    {1690, {{12, Platform, {24}}, {13, Call::Fade, {0}}}},
    {2035, {{12, Platform, {576}}}},
    {2050, {{12, Platform, {600}}, {14, Call::Fade, {1}}}},
    // Row 16 ramps over 15 units of its 25: negative opacity from 2065 on.
    {2070, {{15, City, {-0.75f}}, {16, Call::Fade, {-1.0f / 3}}}},
    {2075, {{15, City, {-0.625f}}, {16, Call::Fade, {-2.0f / 3}}}},
    {2685, {{15, City, {14.625f}}}},
    {2700, {{15, City, {15}}, {17, Call::Fade, {1}}}},
    {2700.5f, {{18, Call::ClosingPicture, {}}, {19, Call::Fade, {0.995f}}}},
    {2800, {{18, Call::ClosingPicture, {}}, {19, Call::Fade, {0}}}},
    {2900, {{18, Call::ClosingPicture, {}}, {20, Call::Fade, {1}}}},
    {2900.01f, {}},
};

TEST(Timeline, CallsAndArgumentsInTableOrder) {
    for (const TimelineCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "T = " << c.t);
        const shell::TimelineFrame frame = shell::TimelineAt(c.t);
        // Must stop the test on a mismatch: the loop below indexes frame.steps by the expected
        // size and would read past the steps in use.
        ASSERT_EQ(frame.count, static_cast<int>(c.steps.size()));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const shell::TimelineStep& got = frame.steps[i];
            EXPECT_EQ(got.row, c.steps[i].row);
            EXPECT_EQ(got.call, c.steps[i].call);
            ASSERT_EQ(got.argCount, static_cast<int>(c.steps[i].args.size())) << "row " << got.row;
            // Allows a few units in the last place, as expected values such as 1.0f / 3 are
            // themselves float arithmetic.
            for (size_t a = 0; a < c.steps[i].args.size(); ++a) EXPECT_FLOAT_EQ(got.args[a], c.steps[i].args[a]);
        }
    }
}

// Row 1 does not fit this pattern: the star scene is already gone at 436, its upper bound.
TEST(Timeline, EveryRowOpensAboveItsLowerBoundAndClosesAtItsUpperBound) {
    // Each window's call is missing at lo and present just above it and at hi.
    const std::vector<std::pair<float, float>> windows = {
        {436, 640}, {625, 640}, {625, 840}, {825, 840}, {840, 1035}, {840, 855}, {1020, 1035},
        {1035, 1675}, {1035, 1050}, {1660, 1675}, {1675, 2050}, {1675, 1690}, {2035, 2050},
        {2050, 2700}, {2050, 2075}, {2685, 2700}, {2700, 2900}, {2700, 2800}, {2800, 2900}};
    for (size_t i = 0; i < windows.size(); ++i) {
        // The list starts at row 2, so index 0 is row 2 and index 18 is row 20; a window inserted
        // in the middle shifts all rows after it.
        const int row = static_cast<int>(i) + 2;
        // Looks for the row and not the call, because Fade serves many rows and windows overlap:
        // at 840 rows 4 and 5 are both due.
        auto has = [row](float t) {
            const shell::TimelineFrame f = shell::TimelineAt(t);
            for (int k = 0; k < f.count; ++k)
                if (f.steps[static_cast<size_t>(k)].row == row) return true;
            return false;
        };
        const auto [lo, hi] = windows[i];
        EXPECT_FALSE(has(lo)) << "row " << row;
        // The very next float above lo. The 3000 only gives the direction and must stay above
        // every bound; the step grows with the time, from about 0.00003 at 436 to about 0.00024 at
        // 2700.
        EXPECT_TRUE(has(std::nextafter(lo, 3000.0f))) << "row " << row;
        EXPECT_TRUE(has(hi)) << "row " << row;
        EXPECT_FALSE(has(std::nextafter(hi, 3000.0f))) << "row " << row;
    }
}

// Where evaluating the argument in float would round differently from the
// extended precision the table asks for, the argument must be the double
// result rounded once: worked out here from the table's own expression.
TEST(Timeline, ArgumentsAreRoundedOnceFromDoubleWhereFloatWouldDiffer) {
    struct Case {
        float t;
        int row;
        // Takes a double, so the float time is widened without loss and the whole expression runs
        // in double. For 854.99 the quotient is about 0.9993, and taking it from 1 leaves about
        // 0.0007, small enough for a float quotient's rounding error to show.
        double (*exact)(double t);
        float (*inFloat)(float t);
    };
    const Case cases[] = {
        {854.99f, 7, [](double t) { return 1 - (t - 840) / 15; }, [](float t) { return 1.0f - (t - 840.0f) / 15.0f; }},
        {1049.99f, 10, [](double t) { return 1 - (t - 1035) / 15; }, [](float t) { return 1.0f - (t - 1035.0f) / 15.0f; }},
        {1675.09f, 12, [](double t) { return 1.6 * (t - 1675); }, [](float t) { return 1.6f * (t - 1675.0f); }},
        {1689.99f, 13, [](double t) { return 1 - (t - 1675) / 15; }, [](float t) { return 1.0f - (t - 1675.0f) / 15.0f; }},
        {2064.99f, 16, [](double t) { return 1 - (t - 2050) / 15; }, [](float t) { return 1.0f - (t - 2050.0f) / 15.0f; }},
        {2799.99f, 19, [](double t) { return 1 - (t - 2700) / 100; }, [](float t) { return 1.0f - (t - 2700.0f) / 100.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "T = " << c.t << ", row " << c.row);
        const float expected = static_cast<float>(c.exact(c.t));
        volatile float t = c.t;   // keep the float evaluation in float
        // Keeps each case meaningful: where both ways agree, an evaluation in float would pass
        // unnoticed.
        ASSERT_NE(c.inFloat(t), expected) << "not a point where float and double differ";
        const shell::TimelineFrame frame = shell::TimelineAt(c.t);
        bool found = false;
        for (int i = 0; i < frame.count; ++i) {
            const shell::TimelineStep& step = frame.steps[static_cast<size_t>(i)];
            // Other rows can be due at the same time, as row 6 is beside row 7 at 854.99.
            if (step.row != c.row) continue;
            found = true;
            // Exact equality, since a tolerance of a few units would accept the float result as
            // well.
            EXPECT_EQ(step.args[0], expected);
        }
        // Without this a missing row would pass, as the comparison above would never run.
        EXPECT_TRUE(found);
    }
}

}  // namespace
