#include "instruments/results.h"

#include "effects/scene_table.h"
#include "instruments/output_file.h"
#include "shell/benchmark.h"
#include "shell/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

namespace instruments {

namespace {

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Number(double value, const char* format = "%.6g") {
    char text[64];
    std::snprintf(text, sizeof text, format, std::isfinite(value) ? value : 0.0);
    return text;
}

std::string SceneCsv(const SceneResult& s) {
    return s.name + "," + std::to_string(s.frames) + "," + Number(s.seconds) + "," + Number(s.fps) + "," +
           Number(s.minMs) + "," + Number(s.meanMs) + "," + Number(s.maxMs) + "," + Number(s.p99Ms) + "," +
           Number(s.points);
}

std::string MedianText(double median) {
    return median == std::floor(median) ? Number(median, "%.0f") : Number(median, "%.1f");
}

}  // namespace

std::vector<SceneResult> SummariseScenes(const shell::FrameLog& log, const effects::FrameCounters& counters) {
    const auto frames = effects::CounterValues(counters);
    const auto points = shell::WeightedCounters(counters);
    std::vector<SceneResult> results;
    std::vector<double> sorted;
    for (size_t i = 0; i < effects::kSceneCount; ++i) {
        SceneResult r;
        r.name = std::string(effects::kScenes[i].name);
        r.frames = frames[i];
        r.points = points[i] / effects::kSceneCount;  // the points sum to the unrounded score
        sorted.clear();
        for (size_t f = 0; f < log.frameMs.size(); ++f)
            if (log.scenes[f] & (1u << i)) sorted.push_back(log.frameMs[f]);
        std::sort(sorted.begin(), sorted.end());
        if (!sorted.empty()) {
            const double totalMs = std::accumulate(sorted.begin(), sorted.end(), 0.0);
            r.seconds = totalMs / 1000;
            r.fps = r.seconds > 0 ? static_cast<double>(sorted.size()) / r.seconds : 0;
            r.minMs = sorted.front();
            r.maxMs = sorted.back();
            r.meanMs = totalMs / static_cast<double>(sorted.size());
            // Nearest-rank 99th percentile.
            const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
            r.p99Ms = sorted[std::max<size_t>(rank, 1) - 1];
        }
        results.push_back(r);
    }
    return results;
}

RunSummary SummariseRuns(const std::vector<int32_t>& scores) {
    RunSummary summary;
    summary.runs = static_cast<int>(scores.size());
    if (scores.empty()) return summary;
    std::vector<int32_t> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    summary.median = n % 2 == 1 ? sorted[n / 2] : (static_cast<double>(sorted[n / 2 - 1]) + sorted[n / 2]) / 2;
    summary.min = sorted.front();
    summary.max = sorted.back();
    summary.spreadPercent =
        summary.median != 0 ? 100.0 * (static_cast<double>(summary.max) - summary.min) / std::fabs(summary.median) : 0;
    return summary;
}

size_t MedianRun(const std::vector<int32_t>& scores) {
    // The lower middle run by score; equal scores keep their order.
    std::vector<size_t> order(scores.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return scores[a] < scores[b]; });
    return order.empty() ? 0 : order[(order.size() - 1) / 2];
}

std::string FormatRunsLine(const RunSummary& s) {
    return "quorvel: " + std::to_string(s.runs) + " runs: median " + MedianText(s.median) + " quorvelPoints (min " +
           std::to_string(s.min) + ", max " + std::to_string(s.max) + ", spread " + Number(s.spreadPercent, "%.1f") +
           " %)";
}

Results CollectResults(const RunDescription& run, const std::vector<shell::RunRecord>& records) {
    Results results;
    results.run = run;
    for (const shell::RunRecord& record : records) {
        RunResults r;
        r.score = shell::BenchmarkScore(record.counters);
        r.scenes = SummariseScenes(record.frames, record.counters);
        r.demoTimes = record.frames.demoTimes;
        r.frameMs = record.frames.frameMs;
        results.runs.push_back(std::move(r));
    }
    SummariseResults(results);
    return results;
}

void SummariseResults(Results& results) {
    std::vector<int32_t> scores;
    for (const RunResults& r : results.runs) scores.push_back(r.score);
    results.summary = SummariseRuns(scores);
    results.medianRun = MedianRun(scores);
}

std::string FormatResultsCsv(const Results& results) {
    const RunDescription& run = results.run;
    const RunResults empty;
    const RunResults& median = results.runs.empty() ? empty : results.runs[results.medianRun];
    std::string c;
    c += "commandLine," + CsvField(run.commandLine) + "\n";
    c += "glVendor," + CsvField(run.glVendor) + "\n";
    c += "glRenderer," + CsvField(run.glRenderer) + "\n";
    c += "glVersion," + CsvField(run.glVersion) + "\n";
    c += "mode," + std::to_string(run.width) + "x" + std::to_string(run.height) + "x" +
         std::to_string(run.colourBits) + (run.fullScreen ? " fullscreen" : " windowed") + "\n";
    c += "clock," + CsvField(run.clockSource) + "\n";
    c += "programVersion," + CsvField(run.programVersion) + "\n";
    c += "cpu," + CsvField(run.cpuModel) + "\n";
    c += "logicalCores," + std::to_string(run.logicalCores) + "\n";
    c += "memoryMiB," + std::to_string(run.memoryMiB) + "\n";
    c += "kernel," + CsvField(run.kernel) + "\n";
    c += "distribution," + CsvField(run.distribution) + "\n";
    c += "sdlVideoDriver," + CsvField(run.videoDriver) + "\n";
    c += "sdlAudioDriver," + CsvField(run.audioDriver) + "\n";
    c += std::string("pacedSwaps,") + (run.pacedSwaps ? "true" : "false") + "\n";
    c += "sha256 Quorvel.yip," + run.packSha256 + "\n";
    c += "sha256 Quorvel.mp3," + run.musicSha256 + "\n";
    c += "path Quorvel.yip," + CsvField(run.packPath) + "\n";
    c += "path Quorvel.mp3," + CsvField(run.musicPath) + "\n";
    c += "scene,frames,seconds,fps,frameMsMin,frameMsMean,frameMsMax,frameMsP99,points\n";
    for (const SceneResult& s : median.scenes) c += SceneCsv(s) + "\n";
    c += "score," + std::to_string(median.score) + "\n";
    if (results.runs.size() < 2) return c;
    const RunSummary& s = results.summary;
    c += "runs," + std::to_string(s.runs) + "\n";
    c += "median," + MedianText(s.median) + "\n";
    c += "min," + std::to_string(s.min) + "\n";
    c += "max," + std::to_string(s.max) + "\n";
    c += "spreadPercent," + Number(s.spreadPercent, "%.2f") + "\n";
    c += "run,score\n";
    for (size_t r = 0; r < results.runs.size(); ++r)
        c += std::to_string(r + 1) + "," + std::to_string(results.runs[r].score) + "\n";
    c += "run,scene,frames,seconds,fps,frameMsMin,frameMsMean,frameMsMax,frameMsP99,points\n";
    for (size_t r = 0; r < results.runs.size(); ++r)
        for (const SceneResult& scene : results.runs[r].scenes) c += std::to_string(r + 1) + "," + SceneCsv(scene) + "\n";
    return c;
}

bool WriteResultsFile(const std::string& path, const Results& results) {
    const bool json = path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0;
    return WriteWholeFile(path, json ? FormatResultsJson(results) : FormatResultsCsv(results), "results");
}

}  // namespace instruments
