// The demo clock: DemoTime units (12000 bytes of 44.1 kHz 16-bit stereo
// sound, 14.7 per second) from the system millisecond timer or from the
// music stream's play position; and the grid of a capture, where frame k
// shows a time that depends on k alone.
#pragma once

#include <cstdint>
#include <optional>

namespace shell {

inline constexpr double kUnitsPerSecond = 14.7;
inline constexpr double kBytesPerUnit = 12000.0;
// The timer source's stand-in for the stream's bytes per millisecond. The
// sound itself plays 176 400 bytes a second (44.1 kHz, 16-bit stereo), but
// the timer clock has always counted 176.37 a millisecond: 0.017 % slower,
// 34 ms over the whole timeline. Every score and timing of the demo was
// made with this rate, so it stays as it is rather than being "corrected".
inline constexpr double kTimerBytesPerMs = 176.37;

// True when the first argument is "/basstime".
extern bool UseStreamClock;

// The millisecond timer the clock reads (platform::Milliseconds unless a test injects one).
using MillisecondTimer = uint32_t (*)();
void SetClockTimer(MillisecondTimer timer);

// The music stream as the clock reads it: the play position in bytes and
// whether the stream has ended (audio::MusicPosition / MusicEnded unless a
// test injects one).
struct StreamReading {
    uint32_t position = 0;
    bool ended = false;
};
using StreamReader = StreamReading (*)();
void SetClockStream(StreamReader reader);

// now - previous reading, modulo 2^32; remembers now.
uint32_t FrameDeltaMs();
// Starts counting from here: drops the time since the last reading.
void ResetDemoClock();
// Starts the timer and stream sources over from zero (--loop).
void RestartDemoClock();
// The current demo time. On the stream source, once the stream has ended
// (a short or damaged sound track) the time carries on from the timer at
// 176.37 bytes per millisecond past the last position, so the run still ends.
float DemoTime();

// Back to the state at program start (tests).
void ResetClockState();

// A capture's grid: frame k shows T = 14.7 * k / fps exactly, whatever the
// timer or the stream do. A moment between two grid frames can be shown
// first (pinned); the grid then resumes where it was.
float GridTime(int64_t frame, int framesPerSecond);
struct CaptureGrid {
    int fps = 30;
    int64_t frame = 0;            // the next grid frame: the steps done
    std::optional<float> pinned;  // an extra moment shown before it
};
// The time the grid shows now: the pinned moment, or the grid frame's.
float GridFrameTime(const CaptureGrid& grid);
// After a frame: leaves the pinned moment, or steps to the next grid frame.
void AdvanceGrid(CaptureGrid& grid);

}  // namespace shell
