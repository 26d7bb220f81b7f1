// The sound track: the platform's sound output pulls the decoded stream of
// "Quorvel.mp3" at half volume, and the play position is the bytes of
// decoded sound played so far.
#include "audio/music.h"

#include "audio/silent_output.h"

#include "core/data_files.h"
#include "platform/message_box.h"
#include "platform/mp3_decoder.h"
#include "platform/sound_output.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace audio {

bool UseSilentDevice = false;

namespace {

// Global volume 50 of 100: half amplitude.
constexpr double kVolume = 0.5;

platform::Mp3Stream* MusicStream = nullptr;
bool ExitHandlerRegistered = false;

// Runs on the device's thread; the stream is only closed after the device.
size_t DecodeMusic(uint8_t* out, size_t bytes) {
    return MusicStream ? platform::DecodeMp3(MusicStream, out, bytes) : 0;
}

void StopAtExit() { StopMusic(); }

[[noreturn]] void SoundFailure(const char* text) {
    StopMusic();
    // No caption of its own: the system's default one shows.
    platform::ShowMessage(nullptr, text, false);
    std::exit(1);
}

}  // namespace

void StartMusic(int device, int frequency) {
    if (!ExitHandlerRegistered) {
        std::atexit(StopAtExit);
        ExitHandlerRegistered = true;
    }
    if (UseSilentDevice) OpenSilentOutput(frequency, DecodeMusic);
    else if (!platform::OpenSoundOutput(device, frequency, kVolume, DecodeMusic))
        SoundFailure("BASS initialization error.");
    std::string problem;
    MusicStream = platform::OpenMp3Stream(core::DataFilePath(core::kMusicFileName).c_str(), frequency, &problem);
    if (!MusicStream) {
        std::fprintf(stderr, "quorvel: audio: %s: %s\n", core::kMusicFileName, problem.c_str());
        SoundFailure("BASS can't music load file.");
    }
}

void PlayMusic() {
    if (UseSilentDevice) StartSilentOutput();
    else platform::StartSoundOutput();
}

uint32_t MusicPosition() {
    return static_cast<uint32_t>(UseSilentDevice ? SilentBytesPlayed() : platform::SoundBytesPlayed());
}

bool MusicEnded() { return UseSilentDevice ? SilentSourceDrained() : platform::SoundSourceDrained(); }

const char* MusicDriverName() { return UseSilentDevice ? "silent" : platform::SoundDriverName(); }

void StopMusic() {
    CloseSilentOutput();
    platform::CloseSoundOutput();
    platform::CloseMp3Stream(MusicStream);
    MusicStream = nullptr;
}

}  // namespace audio
