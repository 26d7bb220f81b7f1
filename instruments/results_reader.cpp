// Reading results files back: CSV line by line here, JSON in
// results_json.cpp. Files of earlier versions hold one run, no machine and
// no frame times; what they lack stays empty.
#include "instruments/results.h"

#include "core/regular_file.h"


#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <stdexcept>
#include <sstream>

namespace instruments {

namespace {

std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
            else if (c == '"') quoted = false;
            else fields.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

template <typename T>
T ParseNumber(const std::string& text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) throw std::runtime_error("not a number: " + text);
    return value;
}

SceneResult SceneFromCsv(const std::vector<std::string>& f, size_t first) {
    if (f.size() < first + 9) throw std::runtime_error("short scene row");
    SceneResult r;
    r.name = f[first];
    r.frames = ParseNumber<int32_t>(f[first + 1]);
    r.seconds = ParseNumber<double>(f[first + 2]);
    r.fps = ParseNumber<double>(f[first + 3]);
    r.minMs = ParseNumber<double>(f[first + 4]);
    r.meanMs = ParseNumber<double>(f[first + 5]);
    r.maxMs = ParseNumber<double>(f[first + 6]);
    r.p99Ms = ParseNumber<double>(f[first + 7]);
    r.points = ParseNumber<double>(f[first + 8]);
    if (f.size() > first + 9) r.onePercentLowFps = ParseNumber<double>(f[first + 9]);
    return r;
}

// Key-value lines first, then the median run's scene table and score; a
// file of several runs goes on with the summary, the runs' scores and
// their scene tables.
void ReadCsv(const std::string& bytes, Results& results) {
    std::istringstream in(bytes);
    std::map<std::string, std::string> values;
    RunResults median;
    std::vector<RunResults> runs;
    enum class Table { None, Scenes, RunScores, RunScenes, Statistics } table = Table::None;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = CsvFields(line);
        if (f.size() < 2) continue;
        if (f[0] == "scene") table = Table::Scenes;
        else if (f[0] == "statistic") table = Table::Statistics;  // worked out again from the runs
        else if (table == Table::Statistics) continue;
        else if (f[0] == "looseFile" && f.size() >= 4)
            results.run.looseFiles.push_back({f[1], ParseNumber<int64_t>(f[2]), f[3]});
        else if (f[0] == "run") table = f[1] == "score" ? Table::RunScores : Table::RunScenes;
        else if (f[0] == "score") median.score = ParseNumber<int32_t>(f[1]), table = Table::None;
        else if (table == Table::Scenes) median.scenes.push_back(SceneFromCsv(f, 0));
        else if (table == Table::RunScores) runs.emplace_back().score = ParseNumber<int32_t>(f[1]);
        else if (table == Table::RunScenes) {
            const size_t r = ParseNumber<size_t>(f[0]);
            if (r < 1 || r > runs.size()) throw std::runtime_error("scene row of an unknown run");
            runs[r - 1].scenes.push_back(SceneFromCsv(f, 1));
        } else values[f[0]] = f[1];
    }
    RunDescription& run = results.run;
    run.commandLine = values["commandLine"];
    run.glVendor = values["glVendor"];
    run.glRenderer = values["glRenderer"];
    run.glVersion = values["glVersion"];
    char screen[16] = {};
    if (std::sscanf(values["mode"].c_str(), "%dx%dx%d %15s", &run.width, &run.height, &run.colourBits, screen) != 4)
        throw std::runtime_error("no mode line");
    run.fullScreen = std::strcmp(screen, "fullscreen") == 0;
    run.clockSource = values["clock"];
    run.programVersion = values["programVersion"];
    run.cpuModel = values["cpu"];
    if (!values["logicalCores"].empty()) run.logicalCores = ParseNumber<int>(values["logicalCores"]);
    if (!values["memoryMiB"].empty()) run.memoryMiB = ParseNumber<int64_t>(values["memoryMiB"]);
    run.kernel = values["kernel"];
    run.distribution = values["distribution"];
    // Files before the drivers had platform-neutral keys named them sdl...Driver.
    run.videoDriver = values.count("videoDriver") ? values["videoDriver"] : values["sdlVideoDriver"];
    run.audioDriver = values.count("audioDriver") ? values["audioDriver"] : values["sdlAudioDriver"];
    run.pacedSwaps = values["pacedSwaps"] == "true";
    run.packSha256 = values["sha256 Quorvel.yip"];
    run.musicSha256 = values["sha256 Quorvel.mp3"];
    run.packPath = values["path Quorvel.yip"];
    run.musicPath = values["path Quorvel.mp3"];
    results.stopReason = values["stopReason"];
    if (!values["drawn"].empty() &&
        std::sscanf(values["drawn"].c_str(), "%dx%d", &run.drawnWidth, &run.drawnHeight) != 2)
        throw std::runtime_error("no drawn size in its line");
    if (median.scenes.empty()) throw std::runtime_error("no scene table");
    if (runs.empty()) runs.push_back(std::move(median));
    for (const RunResults& r : runs)
        if (r.scenes.size() != runs.front().scenes.size()) throw std::runtime_error("runs with unequal scene tables");
    results.runs = std::move(runs);
}

// The most a results file may hold: a run keeps some 15 bytes a frame, so an
// hour-long timeline of 30 runs at a thousand frames per second stays far below.
constexpr uint64_t kMaxResultsBytes = 256ull << 20;

// What a name that is no regular file names, for the message.
const char* KindOf(core::FileKind kind) {
    switch (kind) {
    case core::FileKind::Directory: return "a directory";
    case core::FileKind::NamedPipe: return "a named pipe";
    case core::FileKind::Device: return "a device";
    default: return "not a regular file";
    }
}

// The whole file, from a regular file of at most kMaxResultsBytes; false
// with the reason (after "PATH: ") otherwise.
bool ReadBounded(const std::string& path, std::string& bytes, std::string& problem) {
    core::RegularFile file;
    if (!file.Open(path.c_str())) {
        problem = errno != 0 ? std::strerror(errno) : std::string("is ") + KindOf(file.Kind()) + ", not a results file";
        return false;
    }
    const std::string tooLarge = "is larger than " + std::to_string(kMaxResultsBytes >> 20) +
                                 " MiB, more than any results file holds";
    if (file.Size() > kMaxResultsBytes) {
        problem = tooLarge;
        return false;
    }
    // Read to the end, not to the size the file had when opened: it may grow.
    bytes.clear();
    char block[65536];
    for (uint64_t offset = 0;;) {
        const long long got = file.ReadAt(block, sizeof block, offset);
        if (got < 0) {
            problem = std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        offset += static_cast<uint64_t>(got);
        if (offset > kMaxResultsBytes) {
            problem = tooLarge;
            return false;
        }
        bytes.append(block, static_cast<size_t>(got));
    }
    return true;
}

}  // namespace

bool ReadResultsFile(const std::string& path, Results& results, std::string& error) {
    results = Results{};
    std::string bytes, problem;
    if (!ReadBounded(path, bytes, problem)) {
        error = path + ": " + problem;
        return false;
    }
    const bool csv = path.size() >= 4 && path.compare(path.size() - 4, 4, ".csv") == 0;
    try {
        if (csv) ReadCsv(bytes, results);
        else ParseResultsJson(bytes, results);
    } catch (const std::exception& e) {
        // nlohmann's messages start with "[json.exception....] "; the rest says what and where.
        std::string what = e.what();
        if (what.rfind("[json.exception.", 0) == 0 && what.find("] ") != std::string::npos)
            what = what.substr(what.find("] ") + 2);
        error = path + ": not a results file (" + what + ")";
        results = Results{};
        return false;
    }
    SummariseResults(results);
    return true;
}

}  // namespace instruments
