#include "platform/sdl/device_playback.h"

#include <algorithm>

namespace platform {

void TakeChunk(DevicePlayback& playback, uint64_t bytes, bool sourceEnded, uint64_t now) {
    playback.taken += bytes;
    playback.lastChunk = bytes;
    playback.lastChunkAt = now;
    playback.sourceEnded = playback.sourceEnded || sourceEnded;
}

uint64_t BytesHeard(const DevicePlayback& playback, uint64_t now) {
    const auto elapsed = static_cast<int64_t>(now - std::min(now, playback.lastChunkAt));
    const auto taken = static_cast<int64_t>(playback.taken);
    const auto ahead = static_cast<int64_t>(playback.heldAhead);
    // When the chunk was taken, the device still held `ahead` bytes before
    // it; both play out at the byte rate from then on (below 0 while the
    // first chunks fill the device).
    const int64_t heard = taken - static_cast<int64_t>(playback.lastChunk) - ahead +
                          elapsed * static_cast<int64_t>(playback.bytesPerSecond) / 1'000'000;
    // While the source gives, the device keeps what it holds ahead: a chunk
    // that comes late stops the position short of it rather than counting it
    // as heard. Once the source has ended, the device plays it all out.
    const int64_t most = playback.sourceEnded ? taken : taken - ahead;
    return static_cast<uint64_t>(std::clamp<int64_t>(heard, 0, std::max<int64_t>(most, 0))) & ~uint64_t{3};
}

bool PlayedOut(const DevicePlayback& playback, uint64_t now) {
    return playback.sourceEnded && BytesHeard(playback, now) >= (playback.taken & ~uint64_t{3});
}

}  // namespace platform
