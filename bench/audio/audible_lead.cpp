// How far the sound output's play position runs ahead of what has been
// heard, on a PulseAudio server (bench/audio/audible_lead.sh starts one with
// a null sink, which plays in real time without a card). The output plays
// silence from a source that counts the bytes it gives; the server says
// how much of what it was given is still ahead of the speaker (the sink
// input's buffer and the sink's latency), so what has been heard is the
// bytes given less that. Usage:
//   audible_lead_bench [SECONDS]     (default 10 seconds)
// Prints the mean, the median, the least and the most of the lead over the
// samples. The server reports its latency in steps, so single samples
// scatter by about a chunk (23 ms) around the mean.
#include "platform/sound_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kBytesPerSecond = 176400;

std::atomic<uint64_t> Given{0};

size_t CountedSilence(uint8_t* out, size_t bytes) {
    std::memset(out, 0, bytes);
    Given += bytes;
    return bytes;
}

// A PulseAudio context on a threaded main loop, asked for the one sink
// input's latency (the output's stream; the server is the bench's own).
struct Server {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    bool answered = false;
    bool found = false;
    pa_usec_t latency = 0;
};

void OnContextState(pa_context*, void* data) {
    pa_threaded_mainloop_signal(static_cast<Server*>(data)->loop, 0);
}

void OnSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
    auto* server = static_cast<Server*>(data);
    if (eol) {
        server->answered = true;
        pa_threaded_mainloop_signal(server->loop, 0);
        return;
    }
    if (info && !server->found) {
        server->found = true;
        server->latency = info->buffer_usec + info->sink_usec;
    }
}

bool Connect(Server& server) {
    server.loop = pa_threaded_mainloop_new();
    server.context = pa_context_new(pa_threaded_mainloop_get_api(server.loop), "audible_lead_bench");
    pa_context_set_state_callback(server.context, OnContextState, &server);
    if (pa_context_connect(server.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    pa_threaded_mainloop_lock(server.loop);
    pa_threaded_mainloop_start(server.loop);
    pa_context_state_t state;
    while ((state = pa_context_get_state(server.context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
        pa_threaded_mainloop_wait(server.loop);
    pa_threaded_mainloop_unlock(server.loop);
    return state == PA_CONTEXT_READY;
}

// The stream's latency at the server now; false when it has no stream.
bool AskLatency(Server& server, double& seconds) {
    pa_threaded_mainloop_lock(server.loop);
    server.answered = server.found = false;
    pa_operation* asked = pa_context_get_sink_input_info_list(server.context, OnSinkInput, &server);
    while (asked && !server.answered) pa_threaded_mainloop_wait(server.loop);
    if (asked) pa_operation_unref(asked);
    pa_threaded_mainloop_unlock(server.loop);
    seconds = static_cast<double>(server.latency) / 1e6;
    return server.found;
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    Server server;
    if (!Connect(server)) {
        std::fprintf(stderr, "audible_lead_bench: no PulseAudio server to ask (PULSE_SERVER=%s)\n",
                     std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "");
        return 1;
    }
    if (!platform::OpenSoundOutput(-1, 44100, 0.5, CountedSilence)) return 1;
    platform::StartSoundOutput();
    // A sink that was idle starts with a long latency and takes a second or
    // so to lower it to what the stream asks: that start is left out.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::vector<double> leads;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
        const uint64_t givenBefore = Given;
        const double before = static_cast<double>(platform::SoundBytesPlayed());
        double latency = 0;
        if (!AskLatency(server, latency)) continue;
        const double after = static_cast<double>(platform::SoundBytesPlayed());
        // A chunk handed over meanwhile makes the reading's moment unclear.
        if (Given != givenBefore) continue;
        const double heard = static_cast<double>(givenBefore) - latency * kBytesPerSecond;
        leads.push_back(((before + after) / 2 - heard) / kBytesPerSecond * 1000);
    }
    const std::string driver = platform::SoundDriverName();
    platform::CloseSoundOutput();
    if (leads.empty()) {
        std::fprintf(stderr, "audible_lead_bench: the server showed no stream of the output's\n");
        return 1;
    }
    std::printf("%s: lead of the play position over what was heard, %zu samples in %.0f s: mean %.1f ms, "
                "median %.1f ms, least %.1f ms, most %.1f ms (5th and 95th percentiles %.1f and %.1f ms)\n",
                driver.c_str(), leads.size(), seconds, Mean(leads), Percentile(leads, 0.5), Percentile(leads, 0),
                Percentile(leads, 1), Percentile(leads, 0.05), Percentile(leads, 0.95));
    return 0;
}
