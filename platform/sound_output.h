// The sound device: 16-bit stereo output pulled from a source on the
// device's own thread, and the play position in bytes of that source's
// sound as it is heard.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Fills `out` with up to `bytes` bytes of sound and returns how many it
// wrote; fewer than asked means the source has nothing more to give.
// Called on the device's thread.
using SoundSource = size_t (*)(uint8_t* out, size_t bytes);

// Opens device `device` (-1 or 0: the default one) at `frequency` frames
// per second. `volume` scales the source (0..1). False when no device can
// be opened.
[[nodiscard]] bool OpenSoundOutput(int device, int frequency, double volume, SoundSource source);
// Starts pulling from the source; the position starts from 0.
void StartSoundOutput();
// Bytes of the source's sound played so far, in whole sample frames,
// advancing smoothly between the device's chunks. 0 without a device.
uint64_t SoundBytesPlayed();
// True once the source gave fewer bytes than asked and all it gave was played.
bool SoundSourceDrained();
// Stops and closes the device; safe to call more than once.
void CloseSoundOutput();
// The audio driver's name for results files ("" when none is open).
const char* SoundDriverName();

}  // namespace platform
