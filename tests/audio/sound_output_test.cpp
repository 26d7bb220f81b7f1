// The sound output on SDL's dummy driver, whose buffer is the 1024 frames
// asked for (4096 bytes): the play position never counts what the device
// still holds, and starts from 0.
#include "platform/sound_output.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t kDeviceBuffer = 4096;

std::atomic<uint64_t> Given{0};
size_t CountedSilence(uint8_t* out, size_t bytes) {
    std::memset(out, 0, bytes);
    Given += bytes;
    return bytes;
}

// The chunk just handed over and the buffer ahead of it are not yet heard:
// the position stays at least one buffer behind what the source gave.
TEST(SoundOutput, PositionLeavesOutWhatTheDeviceHolds) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Given = 0;
    ASSERT_TRUE(platform::OpenSoundOutput(-1, 44100, 0.5, CountedSilence));
    EXPECT_STREQ(platform::SoundDriverName(), "dummy");
    EXPECT_EQ(platform::SoundBytesPlayed(), 0u);
    platform::StartSoundOutput();
    uint64_t last = 0;
    for (int i = 0; i < 60; ++i) {
        SDL_Delay(10);
        // Read before what was given: the source only gives more meanwhile.
        const uint64_t position = platform::SoundBytesPlayed();
        const uint64_t given = Given;
        EXPECT_EQ(position % 4, 0u);
        EXPECT_GE(position, last);
        // Until the device has taken a whole buffer (on a busy machine its
        // thread may not have run yet) nothing is heard.
        EXPECT_LE(position, given > kDeviceBuffer ? given - kDeviceBuffer : 0)
            << "reading " << i << ": " << position << " of " << given;
        last = position;
    }
    EXPECT_GT(last, 0u) << "the position never advanced";
    EXPECT_FALSE(platform::SoundSourceDrained());
    platform::CloseSoundOutput();
    EXPECT_EQ(platform::SoundBytesPlayed(), 0u);
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
