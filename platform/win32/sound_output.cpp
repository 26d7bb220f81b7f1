// Sound output through winmm's waveOut: a feeding thread keeps a ring of
// buffers queued on the device, pulling the source for each, and the play
// position is the device's own byte position, capped at what the source
// gave.
#include "platform/sound_output.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = 4;
constexpr size_t kChunkFrames = 2048;
constexpr size_t kChunkBytes = kChunkFrames * kBytesPerFrame;
constexpr int kQueuedChunks = 4;

struct Output {
    bool open = false;
    int rate = 44100;
    int volume = 128;  // of 128
    SoundSource source = nullptr;
    HWAVEOUT device = nullptr;
    HANDLE chunkDone = nullptr;  // signalled by the device when a buffer comes back
    std::array<WAVEHDR, kQueuedChunks> headers{};
    std::array<std::vector<uint8_t>, kQueuedChunks> buffers;
    std::thread feeder;
    std::atomic<bool> stopping{false};
    std::atomic<bool> playing{false};

    // Under `lock`: what the source gave, for the position.
    std::mutex lock;
    uint64_t sourceBytes = 0;     // given by the source since the start
    bool sourceEnded = false;     // it gave less than was asked
};
Output Sound;

// Pulls one chunk from the source into `out`, scaled by the volume, the
// rest silence. Returns the source's bytes.
size_t FillChunk(uint8_t* out, size_t bytes) {
    std::fill(out, out + bytes, uint8_t{0});
    if (!Sound.playing) return 0;
    {
        std::lock_guard<std::mutex> guard(Sound.lock);
        if (Sound.sourceEnded) return 0;
    }
    const size_t given = Sound.source ? Sound.source(out, bytes) : 0;
    auto* samples = reinterpret_cast<int16_t*>(out);
    for (size_t i = 0; i < given / 2; ++i) samples[i] = static_cast<int16_t>(samples[i] * Sound.volume / 128);
    std::fill(out + given, out + bytes, uint8_t{0});
    std::lock_guard<std::mutex> guard(Sound.lock);
    Sound.sourceBytes += given;
    if (given < bytes) Sound.sourceEnded = true;
    return given;
}

void FeedDevice() {
    for (int i = 0; i < kQueuedChunks; ++i) {
        FillChunk(Sound.buffers[i].data(), kChunkBytes);
        waveOutWrite(Sound.device, &Sound.headers[i], sizeof(WAVEHDR));
    }
    while (!Sound.stopping) {
        WaitForSingleObject(Sound.chunkDone, 20);
        for (int i = 0; i < kQueuedChunks && !Sound.stopping; ++i) {
            WAVEHDR& header = Sound.headers[i];
            if (!(header.dwFlags & WHDR_DONE)) continue;
            FillChunk(Sound.buffers[i].data(), kChunkBytes);
            header.dwFlags &= ~WHDR_DONE;
            waveOutWrite(Sound.device, &header, sizeof(WAVEHDR));
        }
    }
}

uint64_t DevicePosition() {
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(Sound.device, &time, sizeof time) != MMSYSERR_NOERROR || time.wType != TIME_BYTES)
        return 0;
    return time.u.cb;
}

}  // namespace

bool OpenSoundOutput(int device, int frequency, double volume, SoundSource source) {
    CloseSoundOutput();
    Sound.rate = frequency;
    Sound.volume = static_cast<int>(128 * std::clamp(volume, 0.0, 1.0));
    Sound.source = source;
    Sound.stopping = false;
    Sound.playing = false;
    {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = kChannels;
        format.nSamplesPerSec = static_cast<DWORD>(frequency);
        format.wBitsPerSample = 16;
        format.nBlockAlign = kBytesPerFrame;
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        Sound.chunkDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        // Device -1 (or 0) is the default output; others count from 1.
        const UINT id = device > 0 ? static_cast<UINT>(device - 1) : WAVE_MAPPER;
        if (waveOutOpen(&Sound.device, id, &format, reinterpret_cast<DWORD_PTR>(Sound.chunkDone), 0,
                        CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            CloseHandle(Sound.chunkDone);
            Sound.chunkDone = nullptr;
            Sound.device = nullptr;
            return false;
        }
        // Paused until the source starts; the buffers wait in the queue.
        waveOutPause(Sound.device);
        for (int i = 0; i < kQueuedChunks; ++i) {
            Sound.buffers[i].assign(kChunkBytes, 0);
            Sound.headers[i] = WAVEHDR{};
            Sound.headers[i].lpData = reinterpret_cast<LPSTR>(Sound.buffers[i].data());
            Sound.headers[i].dwBufferLength = static_cast<DWORD>(kChunkBytes);
            waveOutPrepareHeader(Sound.device, &Sound.headers[i], sizeof(WAVEHDR));
        }
    }
    Sound.open = true;
    return true;
}

void StartSoundOutput() {
    if (!Sound.open) return;
    {
        std::lock_guard<std::mutex> guard(Sound.lock);
        Sound.sourceBytes = 0;
        Sound.sourceEnded = false;
    }
    Sound.playing = true;
    waveOutReset(Sound.device);  // position back to 0
    Sound.feeder = std::thread(FeedDevice);
    waveOutRestart(Sound.device);
}

uint64_t SoundBytesPlayed() {
    if (!Sound.open || !Sound.playing) return 0;
    const uint64_t played = DevicePosition() & ~uint64_t{3};
    std::lock_guard<std::mutex> guard(Sound.lock);
    return std::min(played, Sound.sourceBytes);
}

bool SoundSourceDrained() {
    if (!Sound.open || !Sound.playing) return false;
    const uint64_t played = DevicePosition();
    std::lock_guard<std::mutex> guard(Sound.lock);
    return Sound.sourceEnded && played >= Sound.sourceBytes;
}

void CloseSoundOutput() {
    Sound.stopping = true;
    if (Sound.feeder.joinable()) Sound.feeder.join();
    if (Sound.device) {
        waveOutReset(Sound.device);
        for (WAVEHDR& header : Sound.headers)
            if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(Sound.device, &header, sizeof(WAVEHDR));
        waveOutClose(Sound.device);
        Sound.device = nullptr;
    }
    if (Sound.chunkDone) {
        CloseHandle(Sound.chunkDone);
        Sound.chunkDone = nullptr;
    }
    Sound.open = false;
    Sound.playing = false;
    Sound.source = nullptr;
}

const char* SoundDriverName() {
    return Sound.open ? "waveout" : "";
}

}  // namespace platform
