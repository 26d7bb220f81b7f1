/*
 * Plays nothing: the position is computed from a clock and the byte rate, while a puller thread
 * decodes the source into a scratch buffer and drops the bytes, keeping their count and whether
 * the source ended. Opening creates the device and its thread, starting stamps the clock and lets
 * the thread pull, and closing joins the thread before the state is freed. A mutex guards what the
 * thread shares with the position queries, but not the global pointer, so open, start, query and
 * close must not overlap.
 */
#include "audio/silent_output.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {

namespace {

// How far ahead of the position the source is pulled, and in what pieces.
constexpr uint64_t kLeadMicroseconds = 2'000'000;
constexpr size_t kPieceBytes = 16384;

uint64_t SteadyMicroseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The source, clock and byte rate are set before the thread starts and stay fixed, so they are
// read without the lock.
struct SilentDevice {
    platform::SoundSource source = nullptr;
    MonotonicMicroseconds clock = SteadyMicroseconds;
    uint64_t bytesPerSecond = 0;
    std::mutex lock;                 // guards what follows
    std::condition_variable wake;
    bool playing = false;
    bool stopping = false;
    uint64_t startMicroseconds = 0;  // the clock when playback started
    uint64_t pulledBytes = 0;        // what the source has given so far
    bool sourceEnded = false;        // it gave less than was asked for
    std::thread puller;
};
std::unique_ptr<SilentDevice> Device;

// Bytes of output the clock has played since `start`, in whole sample frames.
uint64_t ClockBytes(const SilentDevice& device, uint64_t now) {
    const uint64_t elapsed = now - std::min(now, device.startMicroseconds);
    // At 44100 frames per second, 12345 microseconds give 2177 bytes, cut to 2176, a multiple of
    // the 4-byte frame.
    return elapsed * device.bytesPerSecond / 1'000'000 & ~uint64_t{3};
}

// Keeps the source pulled ahead of the clock until it ends or the device closes.
void PullAhead(SilentDevice& device) {
    std::vector<uint8_t> piece(kPieceBytes);
    std::unique_lock<std::mutex> held(device.lock);
    for (;;) {
        // The advancing clock notifies nobody, so the wait also times out after 20 ms.
        device.wake.wait_for(held, std::chrono::milliseconds(20), [&] {
            const uint64_t due = ClockBytes(device, device.clock() + kLeadMicroseconds);
            return device.stopping || (device.playing && !device.sourceEnded && device.pulledBytes < due);
        });
        if (device.stopping) return;
        if (!device.playing || device.sourceEnded) continue;
        // Decoding runs unlocked so that the position can be read meanwhile.
        held.unlock();
        const size_t given = device.source(piece.data(), piece.size());
        held.lock();
        device.pulledBytes += given;
        // A source whose length is a multiple of the piece size ends on the following call, which
        // gives 0.
        if (given < piece.size()) device.sourceEnded = true;
    }
}

}  // namespace

void OpenSilentOutput(int frequency, platform::SoundSource source, MonotonicMicroseconds clock) {
    CloseSilentOutput();
    Device = std::make_unique<SilentDevice>();
    Device->source = source;
    Device->clock = clock ? clock : SteadyMicroseconds;
    Device->bytesPerSecond = static_cast<uint64_t>(frequency) * 4;
    SilentDevice& device = *Device;
    Device->puller = std::thread([&device] { PullAhead(device); });
}

void StartSilentOutput() {
    if (!Device) return;
    {
        std::lock_guard<std::mutex> held(Device->lock);
        Device->startMicroseconds = Device->clock();
        Device->pulledBytes = 0;
        Device->sourceEnded = false;
        Device->playing = true;
    }
    Device->wake.notify_one();
}

uint64_t SilentBytesPlayed() {
    if (!Device) return 0;
    std::lock_guard<std::mutex> held(Device->lock);
    if (!Device->playing) return 0;
    const uint64_t played = ClockBytes(*Device, Device->clock());
    return Device->sourceEnded ? std::min(played, Device->pulledBytes & ~uint64_t{3}) : played;
}

bool SilentSourceDrained() {
    if (!Device) return false;
    std::lock_guard<std::mutex> held(Device->lock);
    // Uses the uncapped clock: with 10002 bytes given, SilentBytesPlayed stops at 10000, while the
    // clock passes the count at 10004.
    return Device->playing && Device->sourceEnded && ClockBytes(*Device, Device->clock()) >= Device->pulledBytes;
}

void CloseSilentOutput() {
    if (!Device) return;
    {
        std::lock_guard<std::mutex> held(Device->lock);
        Device->stopping = true;
    }
    Device->wake.notify_one();
    // The thread needs the lock to leave and holds a reference to the device, so the lock is
    // released before the join and the device is freed after it.
    if (Device->puller.joinable()) Device->puller.join();
    Device.reset();
}

}  // namespace audio
