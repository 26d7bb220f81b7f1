// A sound track that stops before the timeline ends: the sound layer says
// so once everything decoded has been played, and the stream clock then
// carries on from the timer, so a short or damaged track cannot freeze the
// demo time (and with it the run) for ever.
#include "audio/music.h"
#include "shell/clock.h"
#include "tests/support/test_mp3.h"
#include "tests/support/scratch_dir.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

uint32_t FakeNow = 0;
shell::StreamReading FakeStream;
uint32_t FakeTimer() { return FakeNow; }
shell::StreamReading FakeStreamReader() { return FakeStream; }

class StreamClockTest : public testing::Test {
protected:
    void SetUp() override {
        shell::ResetClockState();
        shell::UseStreamClock = true;
        shell::SetClockTimer(FakeTimer);
        shell::SetClockStream(FakeStreamReader);
        FakeNow = 5000;
        FakeStream = {};
        shell::ResetDemoClock();
    }
    void TearDown() override { shell::ResetClockState(); }
};

// Steps of (timer ms, stream position, stream ended) and the time expected.
TEST_F(StreamClockTest, FollowsTheStreamThenTheTimerPastItsEnd) {
    struct Step {
        uint32_t now;
        uint32_t position;
        bool ended;
        double bytes;
    };
    const Step steps[] = {
        {5000, 0, false, 0},
        {6000, 176400, false, 176400},
        {7000, 176400, false, 176400},         // a stalled stream holds the time
        {8000, 1764000, true, 1764000},        // ended: its last position first ...
        {9000, 1764000, true, 1764000 + 1000 * 176.37},  // ... then the timer's rate
        {9000, 1764000, true, 1764000 + 1000 * 176.37},  // same millisecond, same time
    };
    for (const Step& step : steps) {
        FakeNow = step.now;
        FakeStream = {step.position, step.ended};
        EXPECT_FLOAT_EQ(shell::DemoTime(), static_cast<float>(step.bytes / 12000)) << "at " << step.now << " ms";
    }
}

// The real sound layer on the silent device: a one-second track has ended
// (and stands at its full length) a little after one second of playback.
TEST(MusicEnd, ShortTrackEndsAfterItHasPlayed) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    audio::UseSilentDevice = true;
    audio::StartMusic(-1, 44100);
    // The clock is read before playback starts: read after, a busy machine
    // could let the device play on before the test's clock starts.
    const uint64_t start = SDL_GetTicks64();
    audio::PlayMusic();
    EXPECT_FALSE(audio::MusicEnded());
    // The wait ends as soon as the track has ended; the deadline only keeps
    // a fault from hanging the test, so a busy machine cannot reach it.
    while (!audio::MusicEnded() && SDL_GetTicks64() - start < 120000) SDL_Delay(10);
    const uint64_t endedAfter = SDL_GetTicks64() - start;
    EXPECT_TRUE(audio::MusicEnded());
    EXPECT_GE(endedAfter, 900u);
    const uint32_t position = audio::MusicPosition();
    EXPECT_NEAR(position, 176400.0, 176400.0 * 0.1);
    SDL_Delay(200);
    EXPECT_EQ(audio::MusicPosition(), position);
    audio::StopMusic();
    EXPECT_FALSE(audio::MusicEnded());
}

}  // namespace
