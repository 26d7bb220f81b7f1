// The silent sound device of runs without sound (--headless, --no-sound,
// captures): it plays nothing, yet keeps the pace of a real device. Its
// play position is the monotonic clock's time since playback started, in
// bytes of output, so the stream clock keeps real time under any load; a
// thread of its own pulls the source ahead of that position to learn where
// the sound ends.
#pragma once

#include "platform/sound_output.h"

#include <cstdint>

namespace audio {

// Microseconds of a monotonic clock.
using MonotonicMicroseconds = uint64_t (*)();

// Opens the device at `frequency` frames per second of 16-bit stereo,
// pulling from `source`; `clock` (nullptr: the steady clock) is read for
// the position.
void OpenSilentOutput(int frequency, platform::SoundSource source, MonotonicMicroseconds clock = nullptr);
// Starts playback: the position counts from 0 now.
void StartSilentOutput();
// Bytes played so far, in whole sample frames; once the source has ended,
// at most the bytes it gave. 0 before playback and without a device.
uint64_t SilentBytesPlayed();
// True once the source has ended and all it gave was played.
bool SilentSourceDrained();
// Stops the thread and closes the device; safe to call more than once.
void CloseSilentOutput();

}  // namespace audio
