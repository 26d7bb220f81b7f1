/*
 * Turns the scenes' frame counters into a score and its printed report, and logs frames for a
 * per-scene table. The score and the table's shares both start from WeightedCounters, so they
 * cannot disagree about a scene's weight. The frame loop calls RecordFrame after presenting a
 * frame. At the end of the timeline both Print functions read the global SceneFrameCounters, so
 * they must run before the next cycle restores the starting state.
 */
#include "shell/benchmark.h"

#include "effects/scene_table.h"
#include "shell/console.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace shell {

std::array<double, effects::kSceneCount> WeightedCounters(const effects::FrameCounters& counters) {
    std::array<double, effects::kSceneCount> terms{};
    for (size_t i = 0; i < effects::kSceneCount; ++i) {
        const effects::SceneRow& scene = effects::kScenes[i];
        const double frames = counters[i];
        // The count is already a double, so dividing keeps the fraction: with a factor of 4, 10
        // frames give 2.5 when divides is set and 40 otherwise.
        terms[i] = scene.weight.divides ? frames / scene.weight.factor : frames * scene.weight.factor;
    }
    return terms;
}

double UnroundedScore(const effects::FrameCounters& counters) {
    double sum = 0;
    for (double term : WeightedCounters(counters)) sum += term;  // in the table's order
    return sum / effects::kSceneCount;
}

// A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t BenchmarkScore(const effects::FrameCounters& counters) {
    // nearbyint rounds to nearest with ties to even in the default rounding mode.
    return static_cast<int32_t>(std::nearbyint(UnroundedScore(counters)));
}

std::string FormatBenchmarkReport(int32_t score) {
    std::string report;
    auto line = [&report](const std::string& text) { report += text + "\r\n"; };
    line("");
    line("Benchmarking result : [" + std::to_string(score) + "] quorvelPoints");
    line("");
    line("");
    line("");
    line("Reference values in 640x480 32Bit: ");
    line("-----------------------------------");
    line("");
    line("1000 quorvelPoints - Celeron-600, 512MB, GeForce256 SDR, WinME");
    line(" 951 quorvelPoints - Celeron-600, 512MB, GeForce256 SDR, Win2K");
    line(" 736 quorvelPoints - Celeron-533, 128MB, GeForce2MX , Win98");
    line(" 322 quorvelPoints - Celeron-366, 192MB, Vanta , Win98");
    line("");
    return report;
}

void PrintBenchmarkReport() {
    const std::string report = FormatBenchmarkReport(BenchmarkScore(effects::SceneFrameCounters));
    std::fwrite(report.data(), 1, report.size(), Console());
    std::fflush(Console());
}

void RecordFrame(FrameLog& log, float t, const effects::FrameCounters& before, const effects::FrameCounters& after,
                 double seconds) {
    // A frame in which no counter moved is still logged, with no bits set, so it counts in the row
    // of all frames.
    SceneBits scenes = 0;
    for (size_t i = 0; i < effects::kSceneCount; ++i)
        if (after[i] != before[i]) scenes = static_cast<SceneBits>(scenes | (SceneBits{1} << i));
    // The three vectors grow together: FormatSceneTable uses one index for a frame's time and its
    // scenes.
    log.demoTimes.push_back(t);
    log.frameMs.push_back(static_cast<float>(seconds * 1000));
    log.scenes.push_back(scenes);
}

namespace {

// One row of the scene table: name, frames, frames per second (or "-"
// without frame times), share in per cent (or "-" for a score of 0).
std::string SceneRow(std::string_view name, int64_t frames, size_t logged, double seconds, double share) {
    char fps[32] = "-", percent[32] = "-", row[160];
    if (logged > 0 && seconds > 0) std::snprintf(fps, sizeof fps, "%.1f", static_cast<double>(logged) / seconds);
    if (std::isfinite(share)) std::snprintf(percent, sizeof percent, "%.1f %%", share);
    // The precision is the name's length because a string_view need not end in a null; 14 is only
    // the minimum width.
    std::snprintf(row, sizeof row, "  %-14.*s %8lld %18s %19s\n", static_cast<int>(name.size()), name.data(),
                  static_cast<long long>(frames), fps, percent);
    return row;
}

}  // namespace

std::string FormatSceneTable(const effects::FrameCounters& counters, const FrameLog& log) {
    const auto terms = WeightedCounters(counters);
    double sum = 0;
    for (double term : terms) sum += term;
    // Not finite, so SceneRow keeps its "-" and a sum of 0 is never divided by.
    const double noShare = std::nan("");
    std::string table = "scene              frames  frames per second  share of the score\n";
    for (size_t i = 0; i < effects::kSceneCount; ++i) {
        size_t logged = 0;
        double ms = 0;
        // A frame counts for every scene that drew in it, so rows may overlap. Frames of 10 and 30
        // ms give 2 / 0.04 s = 50.0 per second, not the mean of the two rates.
        for (size_t f = 0; f < log.frameMs.size(); ++f)
            if (log.scenes[f] & (SceneBits{1} << i)) ++logged, ms += log.frameMs[f];
        table += SceneRow(effects::kScenes[i].name, counters[i], logged, ms / 1000, sum != 0 ? 100 * terms[i] / sum : noShare);
    }
    double allMs = 0;
    for (float ms : log.frameMs) allMs += ms;
    return table + SceneRow("all frames", static_cast<int64_t>(log.frameMs.size()), log.frameMs.size(), allMs / 1000,
                            sum != 0 ? 100.0 : noShare);
}

void PrintSceneTable(const FrameLog& log) {
    if (Quiet()) return;
    std::fputs(FormatSceneTable(effects::SceneFrameCounters, log).c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace shell
