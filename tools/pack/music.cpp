// The soundtrack: a small synthesiser (drums, bass, pad chords, arpeggio and
// lead) rendered to 44.1 kHz stereo and encoded to MP3 with libmp3lame.
//
// The arrangement changes exactly where the demo changes scenes, so every
// section starts on its own first beat; each section's tempo is nudged (by a
// few percent at most) so that it holds a whole number of beats.
#include "tools/pack/common.h"

#include "core/scene_bounds.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pack {

namespace {

constexpr int kRate = 44100;
constexpr double kUnitsPerSecond = core::kDemoUnitsPerSecond;
// A few seconds past the end of the timeline (197.3 s), for the report.
constexpr double kTrackSeconds = 204.0;
static_assert(kTrackSeconds > core::kTimelineEnd / kUnitsPerSecond + 5, "the track outlasts the timeline");
constexpr double kBaseBeat = 60.0 / 128.0;

// What plays in a section (levels 0..1) and which chord progression it uses.
struct Section {
    double startUnits;                 // DemoTime units where the section starts
    double kick, snare, hats, bass, pad, arp, lead;
    int progression;                   // 0: Am F C G, 1: F G Em Am
    bool halfTime;
    bool fadeOut;
};

const Section kSections[] = {
    {0, 0.0, 0.0, 0.25, 0.0, 0.9, 0.5, 0.0, 0, false, false},                    // star field, logo
    {core::kLensFrom, 1.0, 0.0, 0.5, 0.8, 0.7, 0.3, 0.0, 0, false, false},       // lens
    {core::kLensTo, 1.0, 0.8, 0.6, 0.9, 0.5, 0.6, 0.0, 0, false, false},         // rotating layers
    {core::kTunnelFrom, 1.0, 0.8, 1.0, 1.0, 0.0, 0.9, 0.0, 1, false, false},     // tunnel
    {core::kAndroidFrom, 1.0, 0.9, 0.7, 1.0, 0.6, 0.4, 0.9, 0, false, false},    // android
    {core::kPlatformFrom, 0.8, 0.7, 0.4, 0.7, 0.8, 0.8, 0.0, 1, true, false},    // platform
    {core::kCityFrom, 1.0, 0.9, 0.8, 1.0, 0.6, 0.5, 1.0, 0, false, false},       // city and credits
    {core::kClosingFrom, 0.0, 0.0, 0.0, 0.5, 1.0, 0.3, 0.6, 0, false, false},    // closing picture
    {core::kTimelineEnd, 0.0, 0.0, 0.0, 0.0, 0.7, 0.0, 0.0, 0, false, true},     // after the report
};
constexpr int kSectionCount = int(sizeof(kSections) / sizeof(kSections[0]));

const int kProgressions[2][4][3] = {
    {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}},      // Am F C G
    {{53, 57, 60}, {55, 59, 62}, {52, 55, 59}, {57, 60, 64}},      // F G Em Am
};

// Lead: 16 steps per bar over four bars; -1 rests, otherwise a MIDI note.
const int kLead[4][16] = {
    {76, -1, 74, 76, -1, 72, -1, 69, -1, -1, 72, -1, 74, -1, -1, -1},
    {72, -1, 69, 72, -1, 77, -1, 76, -1, -1, 74, -1, 72, -1, 69, -1},
    {67, -1, 72, -1, 76, -1, 79, -1, 77, -1, 76, 74, -1, 72, -1, -1},
    {74, -1, 71, -1, 67, -1, 71, 74, -1, 79, -1, 76, -1, -1, -1, -1},
};

struct Buffer {
    std::vector<float> left, right;
};

double NoteHz(double midi) { return 440.0 * Pow(2.0, (midi - 69) / 12.0); }

// A sine table read with linear interpolation keeps synthesis cheap.
struct SineTable {
    std::vector<double> v;
    SineTable() : v(4097) {
        for (int i = 0; i <= 4096; ++i) v[i] = Sin(2 * kPi * i / 4096);
    }
    double operator()(double phase) const {   // phase in cycles
        double p = (phase - std::floor(phase)) * 4096;
        int i = int(p);
        return v[i] + (v[i + 1] - v[i]) * (p - i);
    }
};
const SineTable& Sine() {
    static SineTable table;
    return table;
}

// Adds a sample; pan -1 is left only, 0 both sides at full level, +1 right only.
void Mix(Buffer& out, size_t at, double value, double pan) {
    if (at >= out.left.size()) return;
    out.left[at] += float(value * (1 - pan));
    out.right[at] += float(value * (1 + pan));
}

void Kick(Buffer& out, double start, double level) {
    size_t s0 = size_t(start * kRate);
    // Exponential decays run as per-sample multipliers (cheap and exact to repeat).
    double phase = 0, sweep = 1, decay = 1;
    const double sweepStep = Exp(-30.0 / kRate), decayStep = Exp(-9.0 / kRate);
    for (int i = 0; i < kRate * 0.35; ++i) {
        double t = double(i) / kRate;
        double f = 45 + 110 * sweep;
        sweep *= sweepStep;
        phase += f / kRate;
        double env = decay * Clamp(t * 800, 0, 1);
        decay *= decayStep;
        Mix(out, s0 + i, level * 0.9 * env * Sine()(phase), 0.0);
    }
}

void Snare(Buffer& out, double start, double level, Rng& rng) {
    size_t s0 = size_t(start * kRate);
    double low = 0, phase = 0, noiseEnv = 1, toneEnv = 1;
    const double noiseStep = Exp(-16.0 / kRate), toneStep = Exp(-30.0 / kRate);
    for (int i = 0; i < kRate * 0.25; ++i) {
        double noise = rng.Uniform() * 2 - 1;
        low += (noise - low) * 0.35;
        phase += 190.0 / kRate;
        double v = (noise - low) * noiseEnv * 0.5 + Sine()(phase) * toneEnv * 0.4;
        noiseEnv *= noiseStep;
        toneEnv *= toneStep;
        Mix(out, s0 + i, level * v, -0.1);
    }
}

void Hat(Buffer& out, double start, double level, double length, double pan, Rng& rng) {
    size_t s0 = size_t(start * kRate);
    double prev = 0, env = 1;
    const double step = Exp(-5.0 / (length * kRate));
    for (int i = 0; i < kRate * length; ++i) {
        double noise = rng.Uniform() * 2 - 1;
        double high = noise - prev;          // crude high-pass
        prev = noise;
        Mix(out, s0 + i, level * 0.18 * high * env, pan);
        env *= step;
    }
}

// Saw through a one-pole low-pass whose cutoff follows an envelope.
void Synth(Buffer& out, double start, double length, double midi, double level, double pan,
           double cutoff, double attack, double detune) {
    size_t s0 = size_t(start * kRate);
    double f = NoteHz(midi);
    double p1 = 0, p2 = 0.37, low = 0, low2 = 0, release = 1;
    const double releaseStep = Exp(-18.0 / kRate);
    int total = int((length + 0.25) * kRate);
    for (int i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        p1 += f / kRate;
        p2 += f * (1 + detune) / kRate;
        if (p1 >= 1) p1 -= 1;
        if (p2 >= 1) p2 -= 1;
        double saw = (p1 * 2 - 1) + (p2 * 2 - 1);
        if (t >= length) release *= releaseStep;
        double env = Clamp(t / attack, 0, 1) * release;
        double k = Clamp(cutoff * (0.4 + 0.6 * env) / kRate * 6.28, 0.001, 0.9);
        low += (saw - low) * k;
        low2 += (low - low2) * k;
        Mix(out, s0 + i, level * 0.25 * env * low2, pan);
    }
}

void Lead(Buffer& out, double start, double length, double midi, double level) {
    size_t s0 = size_t(start * kRate);
    double f = NoteHz(midi), phase = 0, low = 0, release = 0.7;
    const double releaseStep = Exp(-14.0 / kRate);
    int total = int((length + 0.25) * kRate);
    for (int i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        double vib = 1 + 0.004 * Sine()(t * 5.5) * Clamp(t * 4 - 0.4, 0, 1);
        phase += f * vib / kRate;
        double square = Fract(phase) < 0.5 ? 1.0 : -1.0;
        low += (square - low) * 0.12;
        if (t >= length) release *= releaseStep;
        double env = Clamp(t * 200, 0, 1) * (t < length ? 1 - 0.3 * Clamp(t / length, 0, 1) : release);
        Mix(out, s0 + i, level * 0.14 * env * (low + 0.5 * Sine()(phase)), 0.15);
    }
}

// Renders one section: beats counted from the section's own start.
void RenderSection(Buffer& out, const Section& sec, double start, double end, int index, Rng& rng) {
    int beats = std::max(1, int(std::floor((end - start) / kBaseBeat + 0.5)));
    double beat = (end - start) / beats;
    double step = beat / 4;
    for (int b = 0; b < beats; ++b) {
        double t = start + b * beat;
        int bar = b / 4, inBar = b % 4;
        const int* chord = kProgressions[sec.progression][bar % 4];
        double fade = sec.fadeOut ? Clamp(1 - (t - start) / (end - start), 0, 1) : 1.0;
        double build = index == 0 ? Clamp((t - start) / (end - start), 0, 1) : 1.0;
        if (sec.kick > 0 && (!sec.halfTime || inBar == 0 || (inBar == 2 && bar % 2 == 1))) Kick(out, t, sec.kick);
        if (sec.snare > 0 && (sec.halfTime ? inBar == 2 : inBar % 2 == 1)) Snare(out, t, sec.snare * 0.8, rng);
        for (int s = 0; s < 4; ++s) {
            double ts = t + s * step;
            bool offbeat = s == 2;
            if (sec.hats > 0 && (sec.hats >= 0.95 || offbeat || (sec.hats > 0.55 && s % 2 == 1)))
                Hat(out, ts, sec.hats * build * (offbeat ? 1.0 : 0.6), offbeat ? 0.09 : 0.04, s % 2 ? 0.3 : -0.3, rng);
            if (sec.bass > 0 && (s == 0 || s == 2 || (sec.bass >= 0.95 && s == 3)))
                Synth(out, ts, step * 1.6, chord[0] - 24 + (s == 3 ? 12 : 0), sec.bass * 1.1, 0.0, 900, 0.004, 0.003);
            if (sec.arp > 0) {
                int n = b * 4 + s;
                int note = chord[n % 3] + 12 * ((n / 3) % 2);
                Synth(out, ts, step * 0.8, note, sec.arp * 0.35 * build, ((n % 4) - 1.5) * 0.4, 3200, 0.002, 0.0);
            }
            if (sec.lead > 0) {
                int note = kLead[bar % 4][inBar * 4 + s];
                if (note >= 0) Lead(out, ts, step * 1.8, note + (index == 6 && bar % 8 >= 4 ? 12 : 0), sec.lead);
            }
        }
        if (sec.pad > 0 && inBar == 0) {
            double len = std::min(4 * beat, end - t);
            for (int v = 0; v < 3; ++v)
                Synth(out, t, len, chord[v] - 12, sec.pad * 0.55 * fade, (v - 1) * 0.5, 1400 + 600 * build, 0.4, 0.006);
        }
    }
}

// Ping-pong echo on the whole mix, then a soft limiter.
void EchoAndLimit(Buffer& out) {
    size_t delay = size_t(kBaseBeat * 0.75 * kRate);
    for (size_t i = delay; i < out.left.size(); ++i) {
        out.left[i] += float(out.right[i - delay] * 0.28);
        out.right[i] += float(out.left[i - delay] * 0.28);
    }
    for (size_t i = 0; i < out.left.size(); ++i) {
        for (float* s : {&out.left[i], &out.right[i]}) {
            double x = *s * 0.7;
            *s = float(x / (1 + std::fabs(x)) * 1.3);
        }
    }
}

std::vector<uint8_t> Encode(const Buffer& sound) {
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, 128);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_quality(lame, 7);
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        std::fprintf(stderr, "quorvel-makepack: Quorvel.mp3: the MP3 encoder refused its settings\n");
        lame_close(lame);
        return {};
    }
    std::vector<uint8_t> mp3;
    const size_t chunk = 8192;
    std::vector<short> pcm(chunk * 2);
    std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
    for (size_t at = 0; at < sound.left.size(); at += chunk) {
        size_t n = std::min(chunk, sound.left.size() - at);
        for (size_t i = 0; i < n; ++i) {
            pcm[2 * i] = short(Clamp(std::floor(sound.left[at + i] * 32767.0 + 0.5), -32768, 32767));
            pcm[2 * i + 1] = short(Clamp(std::floor(sound.right[at + i] * 32767.0 + 0.5), -32768, 32767));
        }
        int bytes = lame_encode_buffer_interleaved(lame, pcm.data(), int(n), buffer.data(), int(buffer.size()));
        if (bytes > 0) mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + bytes);
    }
    int bytes = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    if (bytes > 0) mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + bytes);
    // The info frame at the start gets the final frame count (players use it for the length).
    std::vector<unsigned char> tag(2880);
    size_t tagBytes = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagBytes > 0 && tagBytes <= mp3.size()) std::copy(tag.begin(), tag.begin() + tagBytes, mp3.begin());
    lame_close(lame);
    return mp3;
}

}  // namespace

std::vector<uint8_t> MakeMusic(double* seconds) {
    Buffer sound;
    sound.left.assign(size_t(kTrackSeconds * kRate), 0.0f);
    sound.right.assign(sound.left.size(), 0.0f);
    Rng rng(301);
    for (int i = 0; i < kSectionCount; ++i) {
        double start = kSections[i].startUnits / kUnitsPerSecond;
        double end = i + 1 < kSectionCount ? kSections[i + 1].startUnits / kUnitsPerSecond : kTrackSeconds - 1.0;
        RenderSection(sound, kSections[i], start, end, i, rng);
    }
    EchoAndLimit(sound);
    if (seconds) *seconds = kTrackSeconds;
    return Encode(sound);
}

}  // namespace pack
