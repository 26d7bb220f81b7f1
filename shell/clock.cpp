#include "shell/clock.h"

#include "audio/music.h"
#include "display/window.h"

#include <optional>

namespace shell {

bool UseStreamClock = false;

namespace {

StreamReading ReadMusicStream() { return {audio::MusicPosition(), audio::MusicEnded()}; }

MillisecondTimer Timer = display::TimerMs;
StreamReader Stream = ReadMusicStream;
bool StreamHadEnded = false;
uint32_t MsSinceStreamEnded = 0;
uint32_t LastTimerReading = 0;
uint32_t ElapsedMs = 0;

int FixedStepFps = 0;
int64_t FixedStepFrame = 0;
std::optional<float> PinnedTime;

}  // namespace

void SetClockStream(StreamReader reader) { Stream = reader ? reader : ReadMusicStream; }

void SetClockTimer(MillisecondTimer timer) { Timer = timer ? timer : display::TimerMs; }

uint32_t FrameDeltaMs() {
    const uint32_t now = Timer();
    const uint32_t delta = now - LastTimerReading;  // unsigned: wraps modulo 2^32
    LastTimerReading = now;
    return delta;
}

void ResetDemoClock() { static_cast<void>(FrameDeltaMs()); }

void RestartDemoClock() {
    ElapsedMs = 0;
    StreamHadEnded = false;
    MsSinceStreamEnded = 0;
    ResetDemoClock();
}

namespace {

// The stream's position; past its end, the timer's milliseconds since then
// at the timer source's byte rate.
double StreamBytes() {
    const uint32_t delta = FrameDeltaMs();
    const StreamReading reading = Stream();
    if (!reading.ended) {
        StreamHadEnded = false;
        MsSinceStreamEnded = 0;
        return reading.position;
    }
    // Counted from the first reading that saw the end.
    if (StreamHadEnded) MsSinceStreamEnded += delta;
    StreamHadEnded = true;
    return reading.position + static_cast<double>(MsSinceStreamEnded) * kTimerBytesPerMs;
}

}  // namespace

float DemoTime() {
    if (FixedStepFps > 0) return PinnedTime ? *PinnedTime : FixedStepTimeOfFrame(FixedStepFrame);
    if (UseStreamClock) return static_cast<float>(StreamBytes() / kBytesPerUnit);
    ElapsedMs += FrameDeltaMs();
    return static_cast<float>(static_cast<double>(ElapsedMs) * kTimerBytesPerMs / kBytesPerUnit);
}

void UseFixedStep(int framesPerSecond) {
    FixedStepFps = framesPerSecond;
    FixedStepFrame = 0;
    PinnedTime.reset();
}

bool FixedStepActive() { return FixedStepFps > 0; }

void AdvanceFixedStep() {
    if (PinnedTime) {
        PinnedTime.reset();
        return;
    }
    ++FixedStepFrame;
}

float FixedStepTimeOfFrame(int64_t frame) {
    return static_cast<float>(kUnitsPerSecond * static_cast<double>(frame) / FixedStepFps);
}

void PinFixedStepTime(float t) { PinnedTime = t; }

void ResetClockState() {
    Timer = display::TimerMs;
    Stream = ReadMusicStream;
    StreamHadEnded = false;
    MsSinceStreamEnded = 0;
    LastTimerReading = 0;
    ElapsedMs = 0;
    UseStreamClock = false;
    FixedStepFps = 0;
    FixedStepFrame = 0;
    PinnedTime.reset();
}

}  // namespace shell
