// The sound track over SDL2 audio and libmpg123. The device callback
// decodes the stream as the device asks for it and keeps count of the bytes
// handed over; the play position interpolates inside the chunk being played
// so it advances smoothly at 176400 bytes per second of real playback.
// The silent device is SDL's dummy driver, whose callback also runs in real
// time, so the position behaves the same with or without a sound card.
#include "audio/music.h"

#include "audio/mp3_stream.h"
#include "core/data_files.h"
#include "display/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace audio {

bool UseSilentDevice = false;

namespace {

constexpr const char* kMusicFile = "Quorvel.mp3";
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;

SDL_AudioDeviceID OutputDevice = 0;
Mp3Stream* MusicStream = nullptr;
bool AudioSubsystemUp = false;
bool ExitHandlerRegistered = false;
int OutputRate = 44100;

// Written by the callback, read under the device lock.
uint64_t BytesBeforeChunk = 0;  // handed over before the chunk now playing
uint32_t ChunkBytes = 0;        // decoded bytes in the chunk now playing
uint64_t ChunkStartMs = 0;      // when the device took it
bool Playing = false;
bool StreamEnded = false;       // the decoder gave less than was asked for
std::vector<uint8_t> DecodeBuffer;

void FeedDevice(void*, Uint8* out, int length) {
    std::memset(out, 0, static_cast<size_t>(length));
    if (!Playing || !MusicStream) return;
    DecodeBuffer.resize(static_cast<size_t>(length));
    size_t decoded = DecodeMp3(MusicStream, DecodeBuffer.data(), DecodeBuffer.size());
    if (decoded < DecodeBuffer.size()) StreamEnded = true;
    // Global volume 50 of 100: half amplitude.
    SDL_MixAudioFormat(out, DecodeBuffer.data(), AUDIO_S16SYS, static_cast<Uint32>(decoded), SDL_MIX_MAXVOLUME / 2);
    BytesBeforeChunk += ChunkBytes;
    ChunkBytes = static_cast<uint32_t>(decoded);
    ChunkStartMs = SDL_GetTicks64();
}

void StopAtExit() { StopMusic(); }

[[noreturn]] void SoundFailure(const char* text) {
    StopMusic();
    display::ShowMessage("Error", text, false);
    std::exit(1);
}

bool OpenOutputDevice(int device, int frequency) {
    if (UseSilentDevice) setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    AudioSubsystemUp = true;
    SDL_AudioSpec wanted{};
    wanted.freq = frequency;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = kBufferFrames;
    wanted.callback = FeedDevice;
    // Device -1 (or 0) is the default output; others count from 1 in SDL's list.
    const char* name = device > 0 ? SDL_GetAudioDeviceName(device - 1, 0) : nullptr;
    SDL_AudioSpec obtained{};
    OutputDevice = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
    OutputRate = frequency;
    return OutputDevice != 0;
}

}  // namespace

void StartMusic(int device, int frequency) {
    if (!ExitHandlerRegistered) {
        std::atexit(StopAtExit);
        ExitHandlerRegistered = true;
    }
    if (!OpenOutputDevice(device, frequency)) SoundFailure("BASS initialization error.");
    std::string problem;
    MusicStream = OpenMp3Stream(core::DataFilePath(kMusicFile).c_str(), frequency, &problem);
    if (!MusicStream) {
        std::fprintf(stderr, "quorvel: audio: %s: %s\n", kMusicFile, problem.c_str());
        SoundFailure("BASS can't music load file.");
    }
}

void PlayMusic() {
    if (!OutputDevice) return;
    SDL_LockAudioDevice(OutputDevice);
    BytesBeforeChunk = 0;
    ChunkBytes = 0;
    ChunkStartMs = SDL_GetTicks64();
    StreamEnded = false;
    Playing = true;
    SDL_UnlockAudioDevice(OutputDevice);
    SDL_PauseAudioDevice(OutputDevice, 0);
}

uint32_t MusicPosition() {
    if (!OutputDevice) return 0;
    SDL_LockAudioDevice(OutputDevice);
    const uint64_t now = SDL_GetTicks64();
    const uint64_t bytesPerSecond = static_cast<uint64_t>(OutputRate) * kChannels * 2;
    uint64_t intoChunk = (now - std::min(now, ChunkStartMs)) * bytesPerSecond / 1000;
    intoChunk = std::min<uint64_t>(intoChunk, ChunkBytes) & ~uint64_t{3};  // whole sample frames
    const uint64_t position = BytesBeforeChunk + intoChunk;
    SDL_UnlockAudioDevice(OutputDevice);
    return static_cast<uint32_t>(position);
}

bool MusicEnded() {
    if (!OutputDevice) return false;
    SDL_LockAudioDevice(OutputDevice);
    // The chunk after the last partial one is empty: everything was played.
    const bool ended = Playing && StreamEnded && ChunkBytes == 0;
    SDL_UnlockAudioDevice(OutputDevice);
    return ended;
}

void StopMusic() {
    if (OutputDevice) {
        SDL_CloseAudioDevice(OutputDevice);
        OutputDevice = 0;
    }
    Playing = false;
    CloseMp3Stream(MusicStream);
    MusicStream = nullptr;
    if (AudioSubsystemUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        AudioSubsystemUp = false;
    }
}

}  // namespace audio
