// Where a callback device's sound is heard: a chunk the device takes plays
// after the buffer the device still holds ahead of it, at the byte rate.
#include "platform/sdl/device_playback.h"

#include <gtest/gtest.h>

namespace {

// 44.1 kHz 16-bit stereo, a device holding one buffer of 1024 frames
// (4096 bytes, 23.22 ms) ahead of each chunk of the same size it takes.
constexpr uint64_t kBytesPerSecond = 176400;
constexpr uint64_t kChunk = 4096;

struct Step {
    uint64_t at;         // microseconds since playback started
    uint64_t takes;      // a chunk of this many bytes taken at `at` (0: only a reading)
    bool sourceEnds;     // the chunk is the source's last
    uint64_t heard;      // then the position reads this
    bool playedOut;
    const char* what;
};

TEST(DevicePlayback, AChunkIsHeardAfterWhatTheDeviceHoldsAheadOfIt) {
    const Step steps[] = {
        {0, 0, false, 0, false, "nothing taken yet"},
        {30000, 0, false, 0, false, "no chunk taken: nothing heard, however long"},
        {30000, kChunk, false, 0, false, "the first chunk fills the device"},
        {53220, kChunk, false, 0, false, "the second goes in behind it: the first is about to be heard"},
        {59000, 0, false, 1016, false, "5.78 ms into the first chunk: 1019.6 bytes, down to a whole frame"},
        {76440, 0, false, 4096, false, "the first chunk heard whole"},
        {90000, 0, false, 4096, false, "the next chunk is late: the one held stays ahead"},
        {90000, kChunk, false, 4096, false, "it came"},
        {100000, 0, false, 5860, false, "10 ms later"},
        {100000, 1000, true, 8192, false, "the source's last 1000 bytes"},
        {125000, 0, false, 12600, false, "25 ms later"},
        {128890, 0, false, 13288, true, "everything heard: the device played out what it held"},
        {200000, 0, false, 13288, true, "and the position stands"},
    };
    platform::DevicePlayback playback;
    playback.bytesPerSecond = kBytesPerSecond;
    playback.heldAhead = kChunk;
    uint64_t last = 0;
    for (const Step& step : steps) {
        if (step.takes) platform::TakeChunk(playback, step.takes, step.sourceEnds, step.at);
        const uint64_t heard = platform::BytesHeard(playback, step.at);
        EXPECT_EQ(heard, step.heard) << step.what;
        EXPECT_EQ(platform::PlayedOut(playback, step.at), step.playedOut) << step.what;
        EXPECT_GE(heard, last) << step.what;
        last = heard;
    }
}

}  // namespace
