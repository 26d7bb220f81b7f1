/*
 * Checks the clock arithmetic against a hand-set millisecond counter, so no test waits for real
 * time. The timer cases set FakeNow, call ResetDemoClock to make that the start, then move FakeNow
 * on and compare. The fixed-step and animation cases work from frame numbers and given times
 * instead.
 */
#include "shell/clock.h"
#include "shell/demo.h"

#include <gtest/gtest.h>

namespace {

uint32_t FakeNow = 0;
uint32_t FakeTimer() { return FakeNow; }

class ClockTest : public testing::Test {
protected:
    void SetUp() override {
        shell::ResetClockState();
        shell::SetClockTimer(FakeTimer);
    }
    void TearDown() override { shell::ResetClockState(); }
};

TEST_F(ClockTest, DeltaIsTakenModulo2To32AcrossTheWrap) {
    FakeNow = 0xFFFFFF00u;
    shell::ResetDemoClock();
    FakeNow = 0x00000100u;  // 512 ms later, past the wrap
    EXPECT_EQ(shell::FrameDeltaMs(), 512u);
    FakeNow = 0x00000100u;
    EXPECT_EQ(shell::FrameDeltaMs(), 0u);
}

TEST_F(ClockTest, TimerSourceCountsFromTheResetAndNeverGoesBack) {
    FakeNow = 0xFFFFFFF0u;
    shell::ResetDemoClock();
    FakeNow = 0xFFFFFFF0u + 1000u;  // wraps to 984
    EXPECT_FLOAT_EQ(shell::DemoTime(), static_cast<float>(1000 * 176.37 / 12000));
    // A second reading in the same millisecond gives the same time.
    EXPECT_FLOAT_EQ(shell::DemoTime(), static_cast<float>(1000 * 176.37 / 12000));
    FakeNow += 1000;
    EXPECT_FLOAT_EQ(shell::DemoTime(), static_cast<float>(2000 * 176.37 / 12000));
}

TEST_F(ClockTest, FixedStepShowsExactlyFrameTimesAndPinnedMoments) {
    shell::CaptureGrid grid;
    grid.fps = 10;
    EXPECT_EQ(shell::GridFrameTime(grid), 0.0f);
    shell::AdvanceGrid(grid);
    EXPECT_EQ(shell::GridFrameTime(grid), static_cast<float>(14.7 / 10));
    // Pinning shows another moment without using up a frame: with frame 1 at 1.47, advancing from
    // the pin at 2.0 returns to 1.47, not on to 2.94.
    grid.pinned = 2.0f;
    EXPECT_EQ(shell::GridFrameTime(grid), 2.0f);
    shell::AdvanceGrid(grid);  // leaves the pinned moment, back on the grid
    EXPECT_EQ(shell::GridFrameTime(grid), static_cast<float>(14.7 / 10));
    FakeNow = 123456;  // the timer is not read
    EXPECT_EQ(shell::GridFrameTime(grid), static_cast<float>(14.7 / 10));
}

TEST(AnimFrameIndex, RoundsToNearestFrameOfThe392) {
    struct Case {
        float t;
        int32_t index;
    };
    // Frames lie 2903 / 392, about 7.406, apart, so the first changeover is near 3.703, between
    // 3.70 and 3.71.
    const Case cases[] = {
        {0, 0}, {3.70f, 0}, {3.71f, 1}, {900, 122}, {2903, 392}, {-3.71f, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::AnimFrameIndexFor(c.t), c.index) << "T = " << c.t;
}

}  // namespace
