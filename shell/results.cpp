/*
 * Turns frame counters and frame times into per-scene statistics and writes them out as one JSON
 * or CSV text. RecordFrame runs once per frame with the counters from before and after it, and
 * files the frame's time under each scene that drew. At the end WriteResultsFile has
 * SummariseScenes reduce those lists, takes the score from the same counters and picks a formatter
 * by the path's ending. A scene is known throughout by its index, so the counters, the time lists,
 * the weighted points and kSceneWindows must all keep the same scene order.
 */
#include "shell/results.h"

#include "shell/benchmark.h"
#include "shell/timeline.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace shell {

namespace {

// The order here is the scene index used by perScene and kSceneWindows. It is not playing order:
// the android's window opens before the platform's, yet the platform comes first.
std::array<int32_t, 7> CounterValues(const core::FrameCounters& c) {
    return {c.star, c.lens, c.rotatingText, c.tunnel, c.platform, c.android, c.city};
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up are not negative, which would send them to the
    // control-character branch; they pass through unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Quotes a field only when it holds a comma, a quote or a line break, doubling inner quotes: a"b
// becomes "a""b".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Six significant digits, so 16.66667 prints as 16.6667. Infinity and NaN become 0, since JSON has
// no way to write them.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", std::isfinite(value) ? value : 0.0);
    return text;
}

}  // namespace

// A frame in which two scenes draw, as where the lens and the rotating text overlap, counts its
// full time for both, so the scenes' seconds can add up to more than the run's.
void RecordFrame(SceneFrameTimes& times, const core::FrameCounters& before, const core::FrameCounters& after, double seconds) {
    const auto b = CounterValues(before);
    const auto a = CounterValues(after);
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) times.perScene[i].push_back(seconds);
}

std::vector<SceneResult> SummariseScenes(const SceneFrameTimes& times, const core::FrameCounters& counters) {
    const auto frames = CounterValues(counters);
    const auto points = WeightedCounters(counters);
    std::vector<SceneResult> results;
    for (size_t i = 0; i < kSceneWindows.size(); ++i) {
        SceneResult r;
        r.name = std::string(kSceneWindows[i].name);
        // The frame count comes from the counters, while the times below come from the recorded
        // frames alone; a scene without recorded times keeps zeros there.
        r.frames = frames[i];
        r.points = points[i] / 7;  // the points sum to the unrounded score
        std::vector<double> sorted = times.perScene[i];
        std::sort(sorted.begin(), sorted.end());
        if (!sorted.empty()) {
            r.seconds = std::accumulate(sorted.begin(), sorted.end(), 0.0);
            // Frames over total time, not the mean of the frames' rates: frames of 0.01 s and 0.03
            // s give 50, with a mean of 20 ms.
            r.fps = r.seconds > 0 ? static_cast<double>(sorted.size()) / r.seconds : 0;
            r.minMs = sorted.front() * 1000;
            r.maxMs = sorted.back() * 1000;
            r.meanMs = r.seconds * 1000 / static_cast<double>(sorted.size());
            // Nearest-rank 99th percentile.
            const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
            // Ranks count from 1: 150 frames give ceil(148.5) = 149, hence index 148. The lower
            // bound of 1 keeps the subtraction from wrapping round.
            r.p99Ms = sorted[std::max<size_t>(rank, 1) - 1] * 1000;
        }
        results.push_back(r);
    }
    return results;
}

// Builds the text by hand, so every free-form string must go through JsonString, and the last
// scene takes no comma after it.
std::string FormatResultsJson(const RunDescription& run, const std::vector<SceneResult>& scenes, int32_t score) {
    std::string j = "{\n";
    j += "  \"commandLine\": " + JsonString(run.commandLine) + ",\n";
    j += "  \"glVendor\": " + JsonString(run.glVendor) + ",\n";
    j += "  \"glRenderer\": " + JsonString(run.glRenderer) + ",\n";
    j += "  \"glVersion\": " + JsonString(run.glVersion) + ",\n";
    j += "  \"mode\": {\"width\": " + std::to_string(run.width) + ", \"height\": " + std::to_string(run.height) +
         ", \"colourBits\": " + std::to_string(run.colourBits) +
         ", \"fullScreen\": " + (run.fullScreen ? "true" : "false") + "},\n";
    j += "  \"clock\": " + JsonString(run.clockSource) + ",\n";
    j += "  \"pacedSwaps\": " + std::string(run.pacedSwaps ? "true" : "false") + ",\n";
    j += "  \"scenes\": [\n";
    for (size_t i = 0; i < scenes.size(); ++i) {
        const SceneResult& s = scenes[i];
        j += "    {\"name\": " + JsonString(s.name) + ", \"frames\": " + std::to_string(s.frames) +
             ", \"seconds\": " + Number(s.seconds) + ", \"fps\": " + Number(s.fps) +
             ", \"frameMsMin\": " + Number(s.minMs) + ", \"frameMsMean\": " + Number(s.meanMs) +
             ", \"frameMsMax\": " + Number(s.maxMs) + ", \"frameMsP99\": " + Number(s.p99Ms) +
             ", \"points\": " + Number(s.points) + "}" + (i + 1 < scenes.size() ? "," : "") + "\n";
    }
    j += "  ],\n";
    j += "  \"score\": " + std::to_string(score) + "\n}\n";
    return j;
}

// Key and value rows come first, then the scene table under its own header, then the score, so the
// rows differ in their number of columns.
std::string FormatResultsCsv(const RunDescription& run, const std::vector<SceneResult>& scenes, int32_t score) {
    std::string c;
    c += "commandLine," + CsvField(run.commandLine) + "\n";
    c += "glVendor," + CsvField(run.glVendor) + "\n";
    c += "glRenderer," + CsvField(run.glRenderer) + "\n";
    c += "glVersion," + CsvField(run.glVersion) + "\n";
    c += "mode," + std::to_string(run.width) + "x" + std::to_string(run.height) + "x" +
         std::to_string(run.colourBits) + (run.fullScreen ? " fullscreen" : " windowed") + "\n";
    c += "clock," + CsvField(run.clockSource) + "\n";
    c += "pacedSwaps," + std::string(run.pacedSwaps ? "true" : "false") + "\n";
    c += "scene,frames,seconds,fps,frameMsMin,frameMsMean,frameMsMax,frameMsP99,points\n";
    for (const SceneResult& s : scenes) {
        c += s.name + "," + std::to_string(s.frames) + "," + Number(s.seconds) + "," + Number(s.fps) + "," +
             Number(s.minMs) + "," + Number(s.meanMs) + "," + Number(s.maxMs) + "," + Number(s.p99Ms) + "," +
             Number(s.points) + "\n";
    }
    c += "score," + std::to_string(score) + "\n";
    return c;
}

bool WriteResultsFile(const std::string& path, const RunDescription& run, const SceneFrameTimes& times,
                      const core::FrameCounters& counters) {
    const auto scenes = SummariseScenes(times, counters);
    const int32_t score = BenchmarkScore(counters);
    // The length test keeps size() - 5 from wrapping on short paths. The match is case-sensitive,
    // and any other ending gives CSV.
    const bool json = path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0;
    const std::string text = json ? FormatResultsJson(run, scenes, score) : FormatResultsCsv(run, scenes, score);
    // Binary mode keeps line ends as a bare \n on every system; an existing file is replaced.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "quorvel: results: %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes buffered data, so a full disk may show up only here; the file is closed even
    // after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "quorvel: results: %s: write failed\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace shell
