/*
 * Turns either elapsed milliseconds or the music stream's play position into demo time, by
 * bringing both to a byte count and dividing by 12000. One ClockState holds the running totals,
 * and both sources take their milliseconds through FrameDeltaMs, so a reading uses up the time
 * since the one before it. The grid functions at the end touch none of that state and work on the
 * CaptureGrid they are given.
 */
#include "shell/clock.h"

#include "audio/music.h"
#include "platform/timer.h"

namespace shell {

bool UseStreamClock = false;

namespace {

StreamReading ReadMusicStream() { return {audio::MusicPosition(), audio::MusicEnded()}; }

// Everything the clock carries from one reading to the next.
struct ClockState {
    MillisecondTimer timer = platform::Milliseconds;
    StreamReader stream = ReadMusicStream;
    bool streamHadEnded = false;
    uint32_t msSinceStreamEnded = 0;
    uint32_t lastTimerReading = 0;
    uint32_t elapsedMs = 0;
};
ClockState Clock;

}  // namespace

void SetClockStream(StreamReader reader) { Clock.stream = reader ? reader : ReadMusicStream; }

void SetClockTimer(MillisecondTimer timer) { Clock.timer = timer ? timer : platform::Milliseconds; }

uint32_t FrameDeltaMs() {
    const uint32_t now = Clock.timer();
    const uint32_t delta = now - Clock.lastTimerReading;  // unsigned: wraps modulo 2^32
    Clock.lastTimerReading = now;
    return delta;
}

void ResetDemoClock() { static_cast<void>(FrameDeltaMs()); }

void RestartDemoClock() {
    Clock.elapsedMs = 0;
    Clock.streamHadEnded = false;
    Clock.msSinceStreamEnded = 0;
    ResetDemoClock();
}

namespace {

// The stream's position; past its end, the timer's milliseconds since then
// at the timer source's byte rate.
double StreamBytes() {
    // Taken even while the stream plays, so that the first delta after its end covers one reading,
    // not the whole track.
    const uint32_t delta = FrameDeltaMs();
    const StreamReading reading = Clock.stream();
    if (!reading.ended) {
        Clock.streamHadEnded = false;
        Clock.msSinceStreamEnded = 0;
        return reading.position;
    }
    // Counted from the first reading that saw the end.
    if (Clock.streamHadEnded) Clock.msSinceStreamEnded += delta;
    // Set after the test, so the first ended reading adds nothing: readings 20 ms apart give 0,
    // 20, 40.
    Clock.streamHadEnded = true;
    return reading.position + static_cast<double>(Clock.msSinceStreamEnded) * kTimerBytesPerMs;
}

}  // namespace

float DemoTime() {
    if (UseStreamClock) return static_cast<float>(StreamBytes() / kBytesPerUnit);
    Clock.elapsedMs += FrameDeltaMs();
    return static_cast<float>(static_cast<double>(Clock.elapsedMs) * kTimerBytesPerMs / kBytesPerUnit);
}

void ResetClockState() {
    // This also drops an injected timer or stream reader, since both are members.
    Clock = ClockState{};
    UseStreamClock = false;
}

float GridTime(int64_t frame, int framesPerSecond) {
    return static_cast<float>(kUnitsPerSecond * static_cast<double>(frame) / framesPerSecond);
}

float GridFrameTime(const CaptureGrid& grid) { return grid.pinned ? *grid.pinned : GridTime(grid.frame, grid.fps); }

void AdvanceGrid(CaptureGrid& grid) {
    if (grid.pinned) grid.pinned.reset();
    else ++grid.frame;
}

}  // namespace shell
