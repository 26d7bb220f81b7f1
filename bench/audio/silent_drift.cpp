// Plays "Quorvel.mp3" (current directory) on the silent device and prints,
// every few seconds and at the end, how far its play position has drifted
// from the monotonic clock since playback started. Usage:
//   silent_drift_bench [SECONDS] [--device]     (default 30 seconds)
// --device plays on the sound output device instead; with
// SDL_AUDIODRIVER=dummy that is SDL's silent driver, whose pace is its own.
#include "audio/music.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    audio::UseSilentDevice = !(argc > 2 && std::string(argv[2]) == "--device");
    audio::StartMusic(-1, 44100);
    const auto start = std::chrono::steady_clock::now();
    audio::PlayMusic();
    double elapsed = 0;
    double drift = 0;
    for (int i = 1; elapsed < seconds; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const uint32_t position = audio::MusicPosition();
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double played = static_cast<double>(position) / audio::kOutputBytesPerSecond;
        drift = 100.0 * (played - elapsed) / elapsed;
        if (i % 50 == 0) std::printf("%6.1f s: position %.3f s, drift %+.2f %%\n", elapsed, played, drift);
    }
    std::printf("silent device: drift %+.2f %% after %.1f s of real time\n", drift, elapsed);
    audio::StopMusic();
    return 0;
}
