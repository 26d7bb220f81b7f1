// The sound track: opening the output device and the MP3 stream, playing it,
// and reading its play position (the demo clock's stream source).
#pragma once

#include <cstdint>

namespace audio {

// Opens the output device (device -1 is the default one) and the stream of
// "Quorvel.mp3"; does not return on failure (message, exit code 1).
void StartMusic(int device, int frequency);
// Starts playback from the beginning.
void PlayMusic();
// The play position in bytes of 44.1 kHz 16-bit stereo output, as played.
uint32_t MusicPosition();
// True once the stream has no more sound to give (its end, or data that no
// longer decodes) and everything decoded has been played: from then on the
// position stands still.
bool MusicEnded();
// Stops all output and releases the sound layer; safe to call more than once.
void StopMusic();
// The sound driver playing the music, for results files: "silent" for the
// silent device, "" before one is open.
const char* MusicDriverName();

// Use a silent output device whose position follows the monotonic clock
// from PlayMusic on.
extern bool UseSilentDevice;

// Bytes of output per second: 44100 frames of two 16-bit samples.
inline constexpr uint32_t kOutputBytesPerSecond = 176400;

}  // namespace audio
