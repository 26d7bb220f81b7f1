// Results files as CSV: key-value lines for the run's description, the
// median run's scene table and score, and for several runs the summary,
// every run's scores and scene tables and the figures over the runs. Files
// of earlier versions hold one run and no machine; what they lack stays
// empty. CSV keeps no frame times.
#include "instruments/results.h"

#include "core/data_files.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

namespace instruments {

namespace {

// The keys of the pack's files, e.g. "sha256 Quorvel.yip".
const std::string kPackSha256 = std::string("sha256 ") + core::kPackFileName;
// FormatResultsCsv and ParseResultsCsv both take their keys from these constants, so a changed
// file name changes the written and the expected key together.
const std::string kMusicSha256 = std::string("sha256 ") + core::kMusicFileName;
const std::string kPackPath = std::string("path ") + core::kPackFileName;
const std::string kMusicPath = std::string("path ") + core::kMusicFileName;

// Quotes a field only when it holds a comma, a quote or a line break, and doubles each quote
// inside: a,"b" becomes "a,""b""". CsvFields undoes the quoting and the doubling.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The order of the columns is fixed by the two table headers in FormatResultsCsv and by the
// offsets in SceneFromCsv, so all three change together. The row has no line end and no run
// number; the caller adds both as its table needs.
std::string SceneCsv(const SceneResult& s) {
    return s.name + "," + std::to_string(s.frames) + "," + FigureText(s.seconds) + "," + FigureText(s.fps) + "," +
           FigureText(s.minMs) + "," + FigureText(s.meanMs) + "," + FigureText(s.maxMs) + "," + FigureText(s.p99Ms) +
           "," + FigureText(s.points) + "," + FigureText(s.onePercentLowFps);
}

// One row under the "statistic" header, in that header's column order. Unlike SceneCsv it ends its
// own line.
std::string SpreadCsv(const std::string& what, const Spread& s) {
    return CsvField(what) + "," + std::to_string(s.n) + "," + FigureText(s.mean) + "," + FigureText(s.median) + "," +
           FigureText(s.sd) + "," + FigureText(s.rsdPercent, "%.3g") + "," + FigureText(s.ci95.low) + "," +
           FigureText(s.ci95.high) + "\n";
}

// Splits one line at its unquoted commas. The list starts with one empty field, so an empty line
// gives one field, and "a,b," gives three, the last of them empty.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one: the first is skipped and the second
            // kept. This has to be tested before the closing quote, or the pair would end the
            // quoted part.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
            else if (c == '"') quoted = false;
            else fields.back() += c;
        } else if (c == '"') {
            // A quote opens a quoted part even in the middle of a field, so ab"c,d" reads as the
            // one field abc,d.
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            // A carriage return outside quotes is dropped before this point, since getline leaves
            // one at the end of each line of a CRLF file and it would otherwise stick to the last
            // field.
            fields.back() += c;
        }
    }
    return fields;
}

// The whole text must be one number that fits T. Empty text, "12x", " 12" and "+5" all throw, as
// does 3000000000 for an int32_t. from_chars ignores the locale, so the decimal sign is always a
// point.
template <typename T>
T ParseNumber(const std::string& text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) throw std::runtime_error("not a number: " + text);
    return value;
}

// A scene row's figure, refused with its line and name when no run can
// have measured it.
double Figure(const std::string& text, size_t line, const std::string& what, double most) {
    // from_chars also accepts "inf" and "nan", so these pass ParseNumber and are left to
    // FigureProblem.
    const auto figure = ParseNumber<double>(text);
    const std::string problem = FigureProblem(figure, most);
    if (!problem.empty()) throw std::runtime_error("line " + std::to_string(line) + ", " + what + " " + problem);
    return figure;
}

// Reads the columns SceneCsv wrote, starting at `first`: 0 in the median run's table, 1 where a
// run number stands in front. Nine columns are required, so with `first` at 1 a row needs at least
// ten fields. The size is checked before any field is indexed.
SceneResult SceneFromCsv(const std::vector<std::string>& f, size_t first, size_t line) {
    if (f.size() < first + 9) throw std::runtime_error("short scene row");
    SceneResult r;
    r.name = f[first];
    const std::string of = r.name + "'s ";
    r.frames = ParseNumber<int32_t>(f[first + 1]);
    if (r.frames < 0) throw std::runtime_error("line " + std::to_string(line) + ", " + of + "frames are below 0");
    r.seconds = Figure(f[first + 2], line, of + "seconds", kMostSeconds);
    r.fps = Figure(f[first + 3], line, of + "fps", kMostFps);
    r.minMs = Figure(f[first + 4], line, of + "minMs", kMostSeconds * 1000);
    r.meanMs = Figure(f[first + 5], line, of + "meanMs", kMostSeconds * 1000);
    r.maxMs = Figure(f[first + 6], line, of + "maxMs", kMostSeconds * 1000);
    r.p99Ms = Figure(f[first + 7], line, of + "p99Ms", kMostSeconds * 1000);
    r.points = Figure(f[first + 8], line, of + "points", kMostPoints);
    // The tenth column may be missing; the member then keeps the default of SceneResult.
    if (f.size() > first + 9) r.onePercentLowFps = Figure(f[first + 9], line, of + "onePercentLowFps", kMostFps);
    return r;
}

}  // namespace

std::string FormatResultsCsv(const Results& results) {
    const RunDescription& run = results.run;
    const RunResults empty;
    // With no runs the reference binds to `empty`, and the file gets a scene header without rows.
    // Otherwise medianRun must be a valid index into runs, as it is not checked here.
    const RunResults& median = results.runs.empty() ? empty : results.runs[results.medianRun];
    std::string c;
    c += "commandLine," + CsvField(run.commandLine) + "\n";
    c += "glVendor," + CsvField(run.glVendor) + "\n";
    c += "glRenderer," + CsvField(run.glRenderer) + "\n";
    c += "glVersion," + CsvField(run.glVersion) + "\n";
    // Written as one value such as "1920x1080x32 fullscreen"; ParseResultsCsv refuses a file in
    // which it cannot find all four parts.
    c += "mode," + std::to_string(run.width) + "x" + std::to_string(run.height) + "x" +
         std::to_string(run.colourBits) + (run.fullScreen ? " fullscreen" : " windowed") + "\n";
    c += "clock," + CsvField(run.clockSource) + "\n";
    c += "programVersion," + CsvField(run.programVersion) + "\n";
    c += "cpu," + CsvField(run.cpuModel) + "\n";
    c += "logicalCores," + std::to_string(run.logicalCores) + "\n";
    c += "memoryMiB," + std::to_string(run.memoryMiB) + "\n";
    c += "kernel," + CsvField(run.kernel) + "\n";
    c += "distribution," + CsvField(run.distribution) + "\n";
    c += "videoDriver," + CsvField(run.videoDriver) + "\n";
    c += "audioDriver," + CsvField(run.audioDriver) + "\n";
    c += std::string("pacedSwaps,") + (run.pacedSwaps ? "true" : "false") + "\n";
    c += kPackSha256 + "," + run.packSha256 + "\n";
    c += kMusicSha256 + "," + run.musicSha256 + "\n";
    c += kPackPath + "," + CsvField(run.packPath) + "\n";
    c += kMusicPath + "," + CsvField(run.musicPath) + "\n";
    c += "drawn," + std::to_string(run.drawnWidth) + "x" + std::to_string(run.drawnHeight) + "\n";
    // The same key repeats for each loose file, which is why the reader appends these lines to a
    // list and does not put them in its key-value map.
    for (const LooseFile& f : run.looseFiles)
        c += "looseFile," + CsvField(f.name) + "," + std::to_string(f.bytes) + "," + f.sha256 + "\n";
    // The word "scene" in the first column switches the reader to scene rows, and the "score" line
    // after the rows switches it back. A key-value line placed between them would be parsed as a
    // scene.
    c += "scene,frames,seconds,fps,frameMsMin,frameMsMean,frameMsMax,frameMsP99,points,fps1PercentLow\n";
    for (const SceneResult& s : median.scenes) c += SceneCsv(s) + "\n";
    c += "score," + std::to_string(median.score) + "\n";
    // A file of one run ends here, and the reader then takes the median table as that run.
    if (results.runs.size() < 2) return c;
    const RunSummary& s = results.summary;
    c += "runs," + std::to_string(s.runs) + "\n";
    c += "median," + MedianText(s.median) + "\n";
    c += "min," + std::to_string(s.min) + "\n";
    c += "max," + std::to_string(s.max) + "\n";
    c += "spreadPercent," + FigureText(s.spreadPercent, "%.2f") + "\n";
    c += "runsRule," + CsvField(RunsRuleText(results.rule)) + "\n";
    c += "stopReason," + CsvField(results.stopReason) + "\n";
    // This table has to precede the scene rows of the runs: the reader creates a run for each row
    // here, and the later rows refer to those runs by number, counted from 1. The second column,
    // "score" or "scene", tells the two "run" headers apart.
    c += "run,score,setAside\n";
    for (size_t r = 0; r < results.runs.size(); ++r)
        c += std::to_string(r + 1) + "," + std::to_string(results.runs[r].score) + "," +
             CsvField(results.runs[r].setAside) + "\n";
    c += "run,scene,frames,seconds,fps,frameMsMin,frameMsMean,frameMsMax,frameMsP99,points,fps1PercentLow\n";
    for (size_t r = 0; r < results.runs.size(); ++r)
        for (const SceneResult& scene : results.runs[r].scenes) c += std::to_string(r + 1) + "," + SceneCsv(scene) + "\n";
    // The figures over the runs, the interval by bootstrap.
    const RunStatistics statistics = DescribeRuns(results.runs);
    // The reader passes over the rows below this header, so their rounded figures never replace
    // anything read from the runs.
    c += "statistic,runs,mean,median,sd,rsdPercent,ci95Low,ci95High\n";
    c += SpreadCsv("score", statistics.score);
    // With no values to describe, the row is left out.
    if (statistics.allFramesFps.n > 0) c += SpreadCsv("allFramesFps", statistics.allFramesFps);
    for (const SceneStatistics& scene : statistics.scenes) {
        c += SpreadCsv("fps " + scene.name, scene.fps);
        c += SpreadCsv("fps1PercentLow " + scene.name, scene.onePercentLowFps);
    }
    return c;
}

// Key-value lines first, then the median run's scene table and score; a
// file of several runs goes on with the summary, the runs' scores and
// their scene tables.
void ParseResultsCsv(const std::string& bytes, Results& results) {
    // Loose files are appended to what `results` already holds, so it should come in fresh. Bad
    // input throws, possibly after part of the description has been filled in; the runs are stored
    // only at the very end.
    std::istringstream in(bytes);
    std::map<std::string, std::string> values;
    RunResults median;
    std::vector<RunResults> runs;
    // The table the current line belongs to. Header words change it, and a line that belongs to no
    // table is a key and its value.
    enum class Table { None, Scenes, RunScores, RunScenes, Statistics } table = Table::None;
    size_t lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const std::vector<std::string> f = CsvFields(line);
        // Blank lines and lines without a comma are passed over, but they have been counted
        // already, so line numbers in messages match the file.
        if (f.size() < 2) continue;
        // The order of these tests matters. The statistics table has a row that starts with
        // "score" and holds the number of runs next, so its rows must be skipped before the
        // "score" test, or that number would overwrite the median's score.
        if (f[0] == "scene") table = Table::Scenes;
        else if (f[0] == "statistic") table = Table::Statistics;  // worked out again from the runs
        else if (table == Table::Statistics) continue;
        else if (f[0] == "looseFile" && f.size() >= 4)
            results.run.looseFiles.push_back({f[1], ParseNumber<int64_t>(f[2]), f[3]});
        else if (f[0] == "run") table = f[1] == "score" ? Table::RunScores : Table::RunScenes;
        else if (f[0] == "score") median.score = ParseNumber<int32_t>(f[1]), table = Table::None;
        else if (table == Table::Scenes) median.scenes.push_back(SceneFromCsv(f, 0, lineNumber));
        else if (table == Table::RunScores) {
            // Runs are numbered by the order of their rows; the number written in the first column
            // is not looked at.
            RunResults& r = runs.emplace_back();
            r.score = ParseNumber<int32_t>(f[1]);
            if (f.size() > 2) r.setAside = f[2];  // earlier files keep no marks
        }
        else if (table == Table::RunScenes) {
            // With three runs read, the numbers 1 to 3 are valid, while 0 and 4 throw. A negative
            // number already fails in ParseNumber, because the type is unsigned.
            const size_t r = ParseNumber<size_t>(f[0]);
            if (r < 1 || r > runs.size()) throw std::runtime_error("scene row of an unknown run");
            runs[r - 1].scenes.push_back(SceneFromCsv(f, 1, lineNumber));
        } else values[f[0]] = f[1];
    }
    RunDescription& run = results.run;
    // Looking up a key the file lacks yields an empty string, which is how missing text fields
    // stay empty. When a key occurs twice, the later line has won.
    run.commandLine = values["commandLine"];
    run.glVendor = values["glVendor"];
    run.glRenderer = values["glRenderer"];
    run.glVersion = values["glVersion"];
    char screen[16] = {};
    // The width of 15 leaves room in the buffer for the terminating zero. Any fourth word other
    // than "fullscreen" reads as windowed.
    if (std::sscanf(values["mode"].c_str(), "%dx%dx%d %15s", &run.width, &run.height, &run.colourBits, screen) != 4)
        throw std::runtime_error("no mode line");
    run.fullScreen = std::strcmp(screen, "fullscreen") == 0;
    run.clockSource = values["clock"];
    run.programVersion = values["programVersion"];
    run.cpuModel = values["cpu"];
    // An empty text would throw in ParseNumber, so a missing number is skipped and keeps its
    // default.
    if (!values["logicalCores"].empty()) run.logicalCores = ParseNumber<int>(values["logicalCores"]);
    if (!values["memoryMiB"].empty()) run.memoryMiB = ParseNumber<int64_t>(values["memoryMiB"]);
    run.kernel = values["kernel"];
    run.distribution = values["distribution"];
    // Files before the drivers had platform-neutral keys named them sdl...Driver.
    run.videoDriver = values.count("videoDriver") ? values["videoDriver"] : values["sdlVideoDriver"];
    run.audioDriver = values.count("audioDriver") ? values["audioDriver"] : values["sdlAudioDriver"];
    run.pacedSwaps = values["pacedSwaps"] == "true";
    run.packSha256 = values[kPackSha256];
    run.musicSha256 = values[kMusicSha256];
    run.packPath = values[kPackPath];
    run.musicPath = values[kMusicPath];
    results.stopReason = values["stopReason"];
    // A missing line leaves the drawn size at its defaults; a line that is there must hold both
    // numbers, as in "1280x720".
    if (!values["drawn"].empty() &&
        std::sscanf(values["drawn"].c_str(), "%dx%d", &run.drawnWidth, &run.drawnHeight) != 2)
        throw std::runtime_error("no drawn size in its line");
    // The median's table is required even when the runs bring tables of their own.
    if (median.scenes.empty()) throw std::runtime_error("no scene table");
    // When there are run tables, the median's copy is dropped, since that run is among them. The
    // caller has to work out medianRun and the summary, which are not set here.
    if (runs.empty()) runs.push_back(std::move(median));
    // Only the number of scenes is compared, not their names or order.
    for (const RunResults& r : runs)
        if (r.scenes.size() != runs.front().scenes.size()) throw std::runtime_error("runs with unequal scene tables");
    results.runs = std::move(runs);
}

}  // namespace instruments
