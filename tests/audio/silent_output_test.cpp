// The silent device's position is the injected clock's time since playback
// started, whatever its thread that pulls the source is doing, and it stops
// at the end of the sound once the source has given all it has.
#include "audio/silent_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

std::atomic<uint64_t> Now{0};  // microseconds of the injected clock
uint64_t FakeClock() { return Now.load(); }

// One second of 44.1 kHz 16-bit stereo, handed over as asked.
constexpr size_t kSoundBytes = 176400;
std::atomic<size_t> Given{0};
size_t OneSecond(uint8_t* out, size_t bytes) {
    const size_t count = std::min(bytes, kSoundBytes - std::min(kSoundBytes, Given.load()));
    std::memset(out, 0, count);
    Given += count;
    return count;
}

// A source that takes its time, as on a machine at full load.
size_t SlowSource(uint8_t* out, size_t bytes) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::memset(out, 0, bytes);
    return bytes;
}

// Waits (in real time, bounded generously) until `done` holds.
template <typename Condition>
bool WaitFor(Condition done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

TEST(SilentOutput, PositionIsTheClocksTimeSincePlaybackInWholeFrames) {
    Now = 7'000'000;
    Given = 0;
    audio::OpenSilentOutput(44100, OneSecond, FakeClock);
    Now += 3'000'000;  // the time before playback counts for nothing
    EXPECT_EQ(audio::SilentBytesPlayed(), 0u);
    audio::StartSilentOutput();
    const uint64_t start = Now;
    const struct {
        uint64_t microseconds;
        uint64_t bytes;
    } cases[] = {
        {0, 0},
        {10, 0},             // 1.764 bytes: not yet a whole frame
        {1'000, 176},        // 176.4 bytes, down to a whole frame
        {250'000, 44100},
        {500'000, 88200},
    };
    for (const auto& c : cases) {
        Now = start + c.microseconds;
        EXPECT_EQ(audio::SilentBytesPlayed(), c.bytes) << c.microseconds << " us";
        EXPECT_FALSE(audio::SilentSourceDrained()) << c.microseconds << " us";
    }
    // Past the end of the sound: the position stops at what the source gave.
    Now = start + 1'500'000;
    ASSERT_TRUE(WaitFor([] { return audio::SilentSourceDrained(); })) << "the source's end was never reached";
    EXPECT_EQ(audio::SilentBytesPlayed(), kSoundBytes);
    Now = start + 60'000'000;
    EXPECT_EQ(audio::SilentBytesPlayed(), kSoundBytes);
    audio::CloseSilentOutput();
    audio::CloseSilentOutput();  // safe twice
    EXPECT_EQ(audio::SilentBytesPlayed(), 0u);
}

TEST(SilentOutput, ASlowSourceDoesNotHoldThePositionBack) {
    Now = 1'000'000;
    audio::OpenSilentOutput(44100, SlowSource, FakeClock);
    audio::StartSilentOutput();
    // Ten seconds of the clock pass while the source has given at most a
    // few pieces: the position is the clock's.
    Now += 10'000'000;
    EXPECT_EQ(audio::SilentBytesPlayed(), 1'764'000u);
    EXPECT_FALSE(audio::SilentSourceDrained());
    audio::CloseSilentOutput();
}

}  // namespace
