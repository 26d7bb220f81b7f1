// Sound output over SDL2 audio. The device callback pulls the source as the
// device asks for it and keeps count of the bytes handed over; the play
// position is what of them has been heard (platform/sdl/device_playback.h),
// advancing smoothly at the output's byte rate.
#include "platform/sound_output.h"

#include "platform/sdl/device_playback.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;

SDL_AudioDeviceID OutputDevice = 0;
bool AudioSubsystemUp = false;
int MixVolume = SDL_MIX_MAXVOLUME;
SoundSource Source = nullptr;

// Written by the callback, read under the device lock.
DevicePlayback Playback;
bool Playing = false;
std::vector<uint8_t> SourceBuffer;

uint64_t NowMicroseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void FeedDevice(void*, Uint8* out, int length) {
    std::memset(out, 0, static_cast<size_t>(length));
    if (!Playing || !Source) return;
    SourceBuffer.resize(static_cast<size_t>(length));
    const size_t given = Source(SourceBuffer.data(), SourceBuffer.size());
    SDL_MixAudioFormat(out, SourceBuffer.data(), AUDIO_S16SYS, static_cast<Uint32>(given), MixVolume);
    TakeChunk(Playback, given, given < SourceBuffer.size(), NowMicroseconds());
}

// ALSA's error handler, as libasound declares it (snd_lib_error_handler_t).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Sets the error handler of the libasound SDL loads (the same library, once
// loaded); nullptr puts ALSA's own back. Nothing where ALSA is not there.
void SetAlsaErrorHandler(AlsaErrorHandler handler) {
    static void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(handler);
}

// ALSA writes a line for every step of its search for a card that is not
// there; the line below says what went wrong once, and how to go on.
// Device -1 (or 0) is the default output; others count from 1 in SDL's list.
void OpenDeviceQuietly(int device, SDL_AudioSpec* wanted, SDL_AudioSpec* obtained) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const bool mayUseAlsa = !driver || !*driver || SDL_strcasestr(driver, "alsa") != nullptr;
    if (mayUseAlsa) SetAlsaErrorHandler(IgnoreAlsaError);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        AudioSubsystemUp = true;
        const char* name = device > 0 ? SDL_GetAudioDeviceName(device - 1, 0) : nullptr;
        // The device's own buffer size, so that the callback's chunks are its
        // buffers (none held in a converter between them) and the bound on
        // what it holds ahead is known.
        OutputDevice = SDL_OpenAudioDevice(name, 0, wanted, obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    }
    if (mayUseAlsa) SetAlsaErrorHandler(nullptr);
}

}  // namespace

bool OpenSoundOutput(int device, int frequency, double volume, SoundSource source) {
    Source = source;
    MixVolume = static_cast<int>(SDL_MIX_MAXVOLUME * std::clamp(volume, 0.0, 1.0));
    SDL_AudioSpec wanted{};
    wanted.freq = frequency;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = kBufferFrames;
    wanted.callback = FeedDevice;
    SDL_AudioSpec obtained{};
    OpenDeviceQuietly(device, &wanted, &obtained);
    Playback = DevicePlayback{};
    Playback.bytesPerSecond = static_cast<uint64_t>(frequency) * kChannels * 2;
    Playback.heldAhead = obtained.size;
    if (OutputDevice == 0)
        std::fprintf(stderr, "quorvel: audio: no sound device could be opened (%s): --no-sound plays without one, "
                             "as does SDL_AUDIODRIVER=dummy\n", SDL_GetError());
    return OutputDevice != 0;
}

void StartSoundOutput() {
    if (!OutputDevice) return;
    SDL_LockAudioDevice(OutputDevice);
    Playback.taken = 0;
    Playback.lastChunk = 0;
    Playback.lastChunkAt = NowMicroseconds();
    Playback.sourceEnded = false;
    Playing = true;
    SDL_UnlockAudioDevice(OutputDevice);
    SDL_PauseAudioDevice(OutputDevice, 0);
}

uint64_t SoundBytesPlayed() {
    if (!OutputDevice) return 0;
    SDL_LockAudioDevice(OutputDevice);
    const uint64_t position = Playing ? BytesHeard(Playback, NowMicroseconds()) : 0;
    SDL_UnlockAudioDevice(OutputDevice);
    return position;
}

bool SoundSourceDrained() {
    if (!OutputDevice) return false;
    SDL_LockAudioDevice(OutputDevice);
    const bool drained = Playing && PlayedOut(Playback, NowMicroseconds());
    SDL_UnlockAudioDevice(OutputDevice);
    return drained;
}

void CloseSoundOutput() {
    if (OutputDevice) {
        SDL_CloseAudioDevice(OutputDevice);
        OutputDevice = 0;
    }
    Playing = false;
    Source = nullptr;
    if (AudioSubsystemUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        AudioSubsystemUp = false;
    }
}

const char* SoundDriverName() {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

}  // namespace platform
