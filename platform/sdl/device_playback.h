// Where the sound of a device that pulls chunks through a callback is
// heard: a chunk the device takes is played after what the device still
// holds ahead of it, and that cannot be asked of SDL's devices; it is
// bounded by one buffer of the device's (an ALSA device is given two
// periods and asks for the next one when one is free, a PipeWire graph
// holds a quantum, a sound server what it was asked to). From there the
// chunk plays out at the output's byte rate.
#pragma once

#include <cstdint>

namespace platform {

// What the device has taken, in bytes of the source's sound.
struct DevicePlayback {
    uint64_t bytesPerSecond = 0;
    uint64_t heldAhead = 0;     // what the device holds ahead of a chunk it takes
    uint64_t taken = 0;         // bytes taken since playback started, the last chunk included
    uint64_t lastChunk = 0;     // source bytes in the last chunk
    uint64_t lastChunkAt = 0;   // microseconds of a monotonic clock when the device took it
    bool sourceEnded = false;   // the source gave less than was asked: nothing more follows
};

// The device took a chunk holding `bytes` of the source's sound at `now`.
void TakeChunk(DevicePlayback& playback, uint64_t bytes, bool sourceEnded, uint64_t now);
// Bytes of the source's sound heard by `now`, in whole sample frames:
// from 0, never more than was taken, never back. While the source gives,
// what the device holds is still ahead; once it has ended, the device
// plays everything out.
uint64_t BytesHeard(const DevicePlayback& playback, uint64_t now);
// True once the source has ended and everything it gave has been heard.
bool PlayedOut(const DevicePlayback& playback, uint64_t now);

}  // namespace platform
