// Results files as JSON, written and read with nlohmann::json; every key is
// named once, below, for the writer and the reader alike. Files of earlier
// versions hold one run, no machine and no frame times; what they lack
// stays empty.
#include "instruments/results.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace instruments {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;  // written in the order below, for readers of the file

namespace key {
constexpr const char* kCommandLine = "commandLine";
constexpr const char* kGlVendor = "glVendor";
constexpr const char* kGlRenderer = "glRenderer";
constexpr const char* kGlVersion = "glVersion";
constexpr const char* kMode = "mode";
constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";
constexpr const char* kColourBits = "colourBits";
constexpr const char* kFullScreen = "fullScreen";
constexpr const char* kClock = "clock";
constexpr const char* kProgramVersion = "programVersion";
constexpr const char* kMachine = "machine";
constexpr const char* kCpu = "cpu";
constexpr const char* kLogicalCores = "logicalCores";
constexpr const char* kMemoryMiB = "memoryMiB";
constexpr const char* kKernel = "kernel";
constexpr const char* kDistribution = "distribution";
constexpr const char* kSdl = "sdl";
constexpr const char* kVideoDriver = "videoDriver";
constexpr const char* kAudioDriver = "audioDriver";
constexpr const char* kPacedSwaps = "pacedSwaps";
constexpr const char* kPack = "pack";            // the files' SHA-256
constexpr const char* kPackFiles = "packFiles";  // where they were found
constexpr const char* kPackArchive = "Quorvel.yip";
constexpr const char* kPackMusic = "Quorvel.mp3";
constexpr const char* kScenes = "scenes";  // the median run's, where a single run's always stood
constexpr const char* kScore = "score";
constexpr const char* kRuns = "runs";
constexpr const char* kFrameTimes = "frameTimes";
constexpr const char* kDemoTime = "demoTime";
constexpr const char* kFrameMs = "ms";
constexpr const char* kSummary = "summary";
constexpr const char* kMedian = "median";
constexpr const char* kMin = "min";
constexpr const char* kMax = "max";
constexpr const char* kSpreadPercent = "spreadPercent";
// A scene's figures.
constexpr const char* kName = "name";
constexpr const char* kFrames = "frames";
constexpr const char* kSeconds = "seconds";
constexpr const char* kFps = "fps";
constexpr const char* kMinMs = "frameMsMin";
constexpr const char* kMeanMs = "frameMsMean";
constexpr const char* kMaxMs = "frameMsMax";
constexpr const char* kP99Ms = "frameMsP99";
constexpr const char* kPoints = "points";
}  // namespace key

// A figure as the file keeps it: to the digits of the format (six
// significant ones unless said otherwise), non-finite values as 0.
double Kept(double value, const char* format = "%.6g") {
    char text[64];
    std::snprintf(text, sizeof text, format, std::isfinite(value) ? value : 0.0);
    return std::strtod(text, nullptr);
}

// Per-frame figures, compact: demo time to a hundredth of a unit (0.7 ms),
// frame times to four digits.
std::vector<double> KeptList(const std::vector<float>& values, const char* format) {
    std::vector<double> kept;
    kept.reserve(values.size());
    for (float value : values) kept.push_back(Kept(value, format));
    return kept;
}

ordered_json SceneToJson(const SceneResult& s) {
    return {{key::kName, s.name},          {key::kFrames, s.frames},       {key::kSeconds, Kept(s.seconds)},
            {key::kFps, Kept(s.fps)},      {key::kMinMs, Kept(s.minMs)},   {key::kMeanMs, Kept(s.meanMs)},
            {key::kMaxMs, Kept(s.maxMs)},  {key::kP99Ms, Kept(s.p99Ms)},   {key::kPoints, Kept(s.points)}};
}

ordered_json ScenesToJson(const std::vector<SceneResult>& scenes) {
    ordered_json list = ordered_json::array();
    for (const SceneResult& s : scenes) list.push_back(SceneToJson(s));
    return list;
}

std::string Text(const json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

template <typename T>
T NumberOr(const json& object, const char* name, T fallback) {
    const auto it = object.find(name);
    return it != object.end() && it->is_number() ? it->get<T>() : fallback;
}

SceneResult SceneFromJson(const json& s) {
    SceneResult r;
    r.name = s.at(key::kName).get<std::string>();
    r.frames = s.at(key::kFrames).get<int32_t>();
    r.seconds = NumberOr(s, key::kSeconds, 0.0);
    r.fps = s.at(key::kFps).get<double>();
    r.minMs = NumberOr(s, key::kMinMs, 0.0);
    r.meanMs = NumberOr(s, key::kMeanMs, 0.0);
    r.maxMs = NumberOr(s, key::kMaxMs, 0.0);
    r.p99Ms = NumberOr(s, key::kP99Ms, 0.0);
    r.points = NumberOr(s, key::kPoints, 0.0);
    return r;
}

std::vector<SceneResult> ScenesFromJson(const json& scenes) {
    std::vector<SceneResult> result;
    for (const json& s : scenes) result.push_back(SceneFromJson(s));
    if (result.empty()) throw std::runtime_error("no scenes");
    return result;
}

}  // namespace

std::string FormatResultsJson(const Results& results) {
    const RunDescription& run = results.run;
    const RunResults empty;
    const RunResults& median = results.runs.empty() ? empty : results.runs[results.medianRun];
    ordered_json runs = ordered_json::array();
    for (const RunResults& r : results.runs)
        runs.push_back({{key::kScore, r.score},
                        {key::kScenes, ScenesToJson(r.scenes)},
                        {key::kFrameTimes,
                         {{key::kDemoTime, KeptList(r.demoTimes, "%.2f")}, {key::kFrameMs, KeptList(r.frameMs, "%.4g")}}}});
    const RunSummary& s = results.summary;
    const ordered_json file = {
        {key::kCommandLine, run.commandLine},
        {key::kGlVendor, run.glVendor},
        {key::kGlRenderer, run.glRenderer},
        {key::kGlVersion, run.glVersion},
        {key::kMode,
         {{key::kWidth, run.width}, {key::kHeight, run.height}, {key::kColourBits, run.colourBits},
          {key::kFullScreen, run.fullScreen}}},
        {key::kClock, run.clockSource},
        {key::kProgramVersion, run.programVersion},
        {key::kMachine,
         {{key::kCpu, run.cpuModel}, {key::kLogicalCores, run.logicalCores}, {key::kMemoryMiB, run.memoryMiB},
          {key::kKernel, run.kernel}, {key::kDistribution, run.distribution}}},
        {key::kSdl, {{key::kVideoDriver, run.videoDriver}, {key::kAudioDriver, run.audioDriver}}},
        {key::kPacedSwaps, run.pacedSwaps},
        {key::kPack, {{key::kPackArchive, run.packSha256}, {key::kPackMusic, run.musicSha256}}},
        {key::kPackFiles, {{key::kPackArchive, run.packPath}, {key::kPackMusic, run.musicPath}}},
        {key::kScenes, ScenesToJson(median.scenes)},
        {key::kScore, median.score},
        {key::kRuns, runs},
        {key::kSummary,
         {{key::kRuns, s.runs}, {key::kMedian, Kept(s.median, "%.1f")}, {key::kMin, s.min}, {key::kMax, s.max},
          {key::kSpreadPercent, Kept(s.spreadPercent, "%.2f")}}},
    };
    // Bytes that are not UTF-8 (a command line may hold any) become U+FFFD.
    return file.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

void ParseResultsJson(const std::string& bytes, Results& results) {
    const json j = json::parse(bytes);
    RunDescription& run = results.run;
    run.commandLine = Text(j, key::kCommandLine);
    run.glVendor = Text(j, key::kGlVendor);
    run.glRenderer = Text(j, key::kGlRenderer);
    run.glVersion = Text(j, key::kGlVersion);
    const json& mode = j.at(key::kMode);
    run.width = mode.at(key::kWidth).get<int>();
    run.height = mode.at(key::kHeight).get<int>();
    run.colourBits = mode.at(key::kColourBits).get<int>();
    run.fullScreen = mode.at(key::kFullScreen).get<bool>();
    run.clockSource = Text(j, key::kClock);
    run.programVersion = Text(j, key::kProgramVersion);
    if (j.contains(key::kMachine)) {
        const json& m = j.at(key::kMachine);
        run.cpuModel = Text(m, key::kCpu);
        run.logicalCores = NumberOr(m, key::kLogicalCores, 0);
        run.memoryMiB = NumberOr<int64_t>(m, key::kMemoryMiB, 0);
        run.kernel = Text(m, key::kKernel);
        run.distribution = Text(m, key::kDistribution);
    }
    if (j.contains(key::kSdl)) {
        run.videoDriver = Text(j.at(key::kSdl), key::kVideoDriver);
        run.audioDriver = Text(j.at(key::kSdl), key::kAudioDriver);
    }
    run.pacedSwaps = j.contains(key::kPacedSwaps) && j.at(key::kPacedSwaps).get<bool>();
    if (j.contains(key::kPack)) {
        run.packSha256 = Text(j.at(key::kPack), key::kPackArchive);
        run.musicSha256 = Text(j.at(key::kPack), key::kPackMusic);
    }
    if (j.contains(key::kPackFiles)) {
        run.packPath = Text(j.at(key::kPackFiles), key::kPackArchive);
        run.musicPath = Text(j.at(key::kPackFiles), key::kPackMusic);
    }

    if (!j.contains(key::kRuns)) {  // one run, as files always held it
        RunResults only;
        only.score = j.at(key::kScore).get<int32_t>();
        only.scenes = ScenesFromJson(j.at(key::kScenes));
        results.runs.push_back(std::move(only));
    }
    for (const json& r : j.value(key::kRuns, json::array())) {
        RunResults one;
        one.score = r.at(key::kScore).get<int32_t>();
        one.scenes = ScenesFromJson(r.at(key::kScenes));
        if (r.contains(key::kFrameTimes)) {
            one.demoTimes = r.at(key::kFrameTimes).at(key::kDemoTime).get<std::vector<float>>();
            one.frameMs = r.at(key::kFrameTimes).at(key::kFrameMs).get<std::vector<float>>();
            if (one.demoTimes.size() != one.frameMs.size()) throw std::runtime_error("frame times of unequal length");
        }
        results.runs.push_back(std::move(one));
    }
    if (results.runs.empty()) throw std::runtime_error("no runs");
}

}  // namespace instruments
