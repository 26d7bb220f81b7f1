#include "audio/music.h"
#include "platform/mp3_decoder.h"
#include "tests/support/test_mp3.h"
#include "tests/support/scratch_dir.h"

#include <SDL2/SDL.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Whatever the file's rate and channels, the output is 44.1 kHz stereo:
// one second of sound decodes to about 176400 bytes.
TEST(Mp3Stream, DecodesToTheOutputFormat) {
    struct Case {
        int rate;
        int channels;
    };
    const Case cases[] = {{44100, 2}, {22050, 1}, {48000, 2}};
    for (const Case& c : cases) {
        testsupport::ScratchDir dir;
        testsupport::WriteTestMp3("t.mp3", 2.0, c.rate, c.channels);
        platform::Mp3Stream* stream = platform::OpenMp3Stream("t.mp3", 44100);
        ASSERT_NE(stream, nullptr) << c.rate;
        std::vector<uint8_t> buffer(65536);
        size_t total = 0;
        while (size_t n = platform::DecodeMp3(stream, buffer.data(), buffer.size())) total += n;
        platform::CloseMp3Stream(stream);
        EXPECT_EQ(total % 4, 0u) << c.rate;
        // Two seconds, give or take the encoder's padding.
        EXPECT_NEAR(static_cast<double>(total), 2 * 176400.0, 176400 * 0.1) << c.rate << " Hz, " << c.channels;
    }
}

// Files that cannot serve do not open, and say why. A named pipe must not
// wait for a writer: the test would hang there.
TEST(Mp3Stream, UnusableFilesDoNotOpenAndSayWhy) {
    testsupport::ScratchDir dir;
    testsupport::WriteFile("bad.mp3", std::string(4000, '\x55'));
    testsupport::WriteFile("empty.mp3", std::string());
    ASSERT_EQ(mkfifo("pipe.mp3", 0644), 0);
    ASSERT_EQ(mkdir("dir.mp3", 0755), 0);
    ASSERT_EQ(symlink("loop.mp3", "loop.mp3"), 0);
    const struct { const char* path; const char* problem; } cases[] = {
        {"none.mp3", "missing"},
        {"bad.mp3", "not an MP3 stream"},
        {"empty.mp3", "empty"},
        {"pipe.mp3", "not a regular file"},
        {"dir.mp3", "not a regular file"},
        {"loop.mp3", "cannot be read (Too many levels of symbolic links)"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(platform::OpenMp3Stream(c.path, 44100, &problem), nullptr) << c.path;
        EXPECT_EQ(problem, c.problem) << c.path;
    }
}

// Milliseconds on SDL's own clock, the one the sound layer reads, to a
// fraction of a millisecond.
double NowMs() { return 1000.0 * static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }

// The silent device plays in real time: the position follows the wall
// clock at 176400 bytes per second and starts from 0 at PlayMusic.
//
// What the position may read is bounded by the test's own clock, read on
// either side of the device's: before PlayMusic and after the reading for
// the most it may be, after PlayMusic and before the reading for the least.
// The device counts each chunk of 1024 sample frames (23.2 ms of sound) as
// it takes it, and SDL's silent driver asks for the next one a whole 23 ms
// later, so on an idle machine the position runs up to 1 % ahead of the wall
// clock, and the millisecond ticks it reads add up to 1 ms more. A busy
// machine only delays the device: the least allows a quarter of a second.
TEST(Music, SilentDevicePositionAdvancesInRealTime) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 3.0);
    audio::UseSilentDevice = true;
    audio::StartMusic(-1, 44100);
    EXPECT_EQ(audio::MusicPosition(), 0u);
    const double beforePlay = NowMs();
    audio::PlayMusic();
    const double afterPlay = NowMs();
    SDL_Delay(600);
    const double beforeReading = NowMs();
    const uint32_t position = audio::MusicPosition();
    const double afterReading = NowMs();
    const double bytesPerMs = audio::kOutputBytesPerSecond / 1000.0;
    auto mostAfter = [&](double now) { return (now - beforePlay + 1) * 1.01 * bytesPerMs; };
    EXPECT_EQ(position % 4, 0u);
    EXPECT_LE(position, mostAfter(afterReading)) << "ahead of " << afterReading - beforePlay << " ms of real time";
    EXPECT_GE(position, (beforeReading - afterPlay - 250) * bytesPerMs)
        << "behind " << beforeReading - afterPlay << " ms of real time";
    // Monotonic from one reading to the next, and never ahead of real time
    // (the readings span a few chunks).
    uint32_t last = position;
    for (int i = 0; i < 50; ++i) {
        const uint32_t now = audio::MusicPosition();
        const double after = NowMs();
        EXPECT_GE(now, last);
        EXPECT_LE(now, mostAfter(after)) << "ahead of " << after - beforePlay << " ms of real time";
        last = now;
        SDL_Delay(2);
    }
    audio::StopMusic();
    audio::StopMusic();  // safe twice
    EXPECT_EQ(audio::MusicPosition(), 0u);
}

}  // namespace
