// Results files as CSV: one table, a header and one row per run and scene,
// that a spreadsheet or a data-frame library reads as it stands. Each row
// holds its run's number and fields, its scene's, and the description and
// runs rule of the whole file, repeated, so that any row, filtered or
// pasted beside another file's rows, still says where it came from. Every
// run's frame times, a row per frame, go to a second table beside it
// (FrameTimesPath: "r.csv" keeps them in "r.frames.csv"), whose size would
// swamp the first. The figures over the runs are not written: a tool works
// them out from the rows, as the reader does.
//
// Files of the earlier version, key-value lines, then the median run's
// scene table and score and for several runs the summary, the runs' scores
// and their scene tables, still read.
#include "instruments/results.h"
#include "instruments/results_fields.h"

#include "core/path_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <tuple>

namespace instruments {

namespace {

// The columns that are no fields: the run's number, and in the main table
// how many frame times the run keeps in the table beside it.
constexpr std::string_view kRunColumn = "run";
constexpr std::string_view kFrameTimesColumn = "frameTimes";
constexpr std::string_view kDemoTimeColumn = "demoTime";
constexpr std::string_view kFrameMsColumn = "ms";

// The most fields a record of a results file holds: the main table has
// some fifty columns; a later version may add some.
constexpr size_t kMostFields = 1024;

[[noreturn]] void Refuse(const std::string& problem) { throw std::runtime_error(problem); }

std::string LineText(size_t line) { return "line " + std::to_string(line); }

// A CSV text read one record at a time (RFC 4180): fields quoted with ",
// a quote inside one doubled, a quoted field may hold commas and line
// ends; a record ends at LF, CR LF or the end of the text.
struct CsvReader {
    std::string_view text;
    size_t at = 0;
    size_t line = 1;        // where `at` is
    size_t recordLine = 0;  // where the last record read began
};

// A reader from the text's start, past the byte-order mark a spreadsheet
// may put before a UTF-8 file.
CsvReader ReaderOf(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    return {text, text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0};
}

// The next record's fields; false at the end of the text. Throws on a
// quoted field that never ends, text after a closing quote, or more than
// kMostFields fields.
bool NextRecord(CsvReader& in, std::vector<std::string>& fields) {
    fields.clear();
    if (in.at >= in.text.size()) return false;
    in.recordLine = in.line;
    for (;;) {
        if (fields.size() == kMostFields)
            Refuse(LineText(in.recordLine) + " holds more than " + std::to_string(kMostFields) + " fields");
        std::string& field = fields.emplace_back();
        if (in.at < in.text.size() && in.text[in.at] == '"') {
            for (++in.at;; ++in.at) {
                if (in.at >= in.text.size()) Refuse(LineText(in.recordLine) + ": a quoted field never ends");
                const char c = in.text[in.at];
                if (c == '\n') ++in.line;
                if (c != '"') field += c;
                else if (in.at + 1 < in.text.size() && in.text[in.at + 1] == '"') field += '"', ++in.at;
                else break;
            }
            ++in.at;  // the closing quote
        } else {
            const size_t end = in.text.find_first_of(",\r\n", in.at);
            field.assign(in.text.substr(in.at, end - in.at));
            in.at = end == std::string_view::npos ? in.text.size() : end;
        }
        if (in.at >= in.text.size()) return true;
        const char after = in.text[in.at++];
        if (after == ',') continue;
        if (after == '\r' && in.at < in.text.size() && in.text[in.at] == '\n') ++in.at;
        if (after == '\r' || after == '\n') {
            ++in.line;
            return true;
        }
        Refuse(LineText(in.line) + ": text after the closing quote of a field");
    }
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

template <typename Record, size_t N>
void AppendNames(std::string& row, const Field<Record> (&fields)[N]) {
    for (const Field<Record>& field : fields) {
        row += ',';
        row += field.spec.name;
    }
}

template <typename Record, size_t N>
void AppendCells(std::string& row, const Field<Record> (&fields)[N], const Record& record) {
    for (const Field<Record>& field : fields) {
        row += ',';
        row += CsvField(FieldText(field.spec, field.get(record)));
    }
}

// Where each field of a table stands in the header; npos where it has no column.
template <size_t N>
using Columns = std::array<size_t, N>;

template <typename Record, size_t N>
Columns<N> FindColumns(const Field<Record> (&fields)[N], const std::map<std::string, size_t, std::less<>>& header) {
    Columns<N> columns;
    for (size_t i = 0; i < N; ++i) {
        const auto it = header.find(fields[i].spec.name);
        columns[i] = it == header.end() ? std::string::npos : it->second;
        if (fields[i].spec.required && columns[i] == std::string::npos)
            Refuse("no column \"" + std::string(fields[i].spec.name) + "\"");
    }
    return columns;
}

// The record's fields from a row's cells; `whose` names the record in a
// message ("tunnel's ", "run 2's ").
template <typename Record, size_t N>
void ReadCells(const Field<Record> (&fields)[N], const Columns<N>& columns, const std::vector<std::string>& cells,
               size_t line, const std::string& whose, Record& record) {
    for (size_t i = 0; i < N; ++i) {
        if (columns[i] == std::string::npos || columns[i] >= cells.size()) continue;
        FieldValue value;
        const std::string problem = ParseFieldText(fields[i].spec, cells[columns[i]], value);
        if (!problem.empty()) Refuse(LineText(line) + ", " + whose + std::string(fields[i].spec.name) + " " + problem);
        fields[i].set(record, value);
    }
}

// A row's cells in the given columns, to tell rows that must agree.
template <size_t N>
std::vector<std::string> CellsAt(const Columns<N>& columns, const std::vector<std::string>& cells) {
    std::vector<std::string> picked;
    for (size_t column : columns) picked.push_back(column < cells.size() ? cells[column] : std::string());
    return picked;
}

// A scene's name in messages: a scene of this program by its name, any
// other (text of the file's, which may be anything) by its place.
std::string Whose(const std::string& scene) {
    for (const effects::SceneRow& row : effects::kScenes)
        if (row.name == scene) return scene + "'s ";
    return "the scene's ";
}

size_t WholeCell(const std::string& text, size_t line, std::string_view what, size_t most) {
    size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        Refuse(LineText(line) + ", " + std::string(what) + " is not a whole number");
    if (value > most)
        Refuse(LineText(line) + ", " + std::string(what) + " is " + text + ", more than " + std::to_string(most));
    return value;
}

// A run's number: one more than the runs before it, or the last one's again.
size_t RunNumber(const std::string& text, size_t line, size_t runsSoFar) {
    const size_t run = WholeCell(text, line, kRunColumn, SIZE_MAX);
    if (run == 0) Refuse(LineText(line) + ", run 0: runs count from 1");
    if (run > static_cast<size_t>(shell::kMaxRuns))
        Refuse(LineText(line) + ", run " + text + ": more runs than the program plays (" +
               std::to_string(shell::kMaxRuns) + ")");
    if (run != runsSoFar && run != runsSoFar + 1)
        Refuse(LineText(line) + ", run " + text + " after run " + std::to_string(runsSoFar) +
               ": the rows of a run stand together, the runs in order");
    return run;
}

void AddScene(std::vector<SceneResult>& scenes, SceneResult scene, size_t line) {
    const std::string problem = SceneNameProblem(scenes, scene.name);
    if (!problem.empty()) Refuse(LineText(line) + ", the scene " + problem);
    scenes.push_back(std::move(scene));
}

using Header = std::map<std::string, size_t, std::less<>>;

Header HeaderOf(const std::vector<std::string>& names, size_t line) {
    Header header;
    for (size_t i = 0; i < names.size(); ++i)
        if (!header.emplace(names[i], i).second)
            Refuse(LineText(line) + ": column " + std::to_string(i + 1) + " names a column before it again");
    return header;
}

// The main table, from the header on. `frameTimes` gets each run's count
// of frame times, which the table beside it must hold.
void ParseTidyCsv(CsvReader& in, const std::vector<std::string>& names, Results& results,
                  std::vector<size_t>& frameTimes) {
    const size_t headerLine = in.recordLine;
    const Header header = HeaderOf(names, headerLine);
    const size_t runColumn = header.find(kRunColumn)->second;
    const auto frameTimesColumn = header.find(kFrameTimesColumn);
    const auto described = FindColumns(kDescriptionFields, header);
    const auto rule = FindColumns(kRunsRuleFields, header);
    const auto runColumns = FindColumns(kRunFields, header);
    const auto sceneColumns = FindColumns(kSceneFields, header);
    std::vector<std::string> cells, firstDescription, firstRule, runCells;
    size_t firstLine = 0, runLine = 0;
    while (NextRecord(in, cells)) {
        if (cells.size() == 1 && cells[0].empty()) continue;  // a blank line
        const size_t line = in.recordLine;
        if (cells.size() != names.size())
            Refuse(LineText(line) + " holds " + std::to_string(cells.size()) + " fields, the header " +
                   std::to_string(names.size()));
        // The whole file's description: the first row's; every other row repeats it.
        if (firstLine == 0) {
            ReadCells(kDescriptionFields, described, cells, line, "", results.run);
            ReadCells(kRunsRuleFields, rule, cells, line, "", results);
            firstDescription = CellsAt(described, cells);
            firstRule = CellsAt(rule, cells);
            firstLine = line;
        } else if (CellsAt(described, cells) != firstDescription || CellsAt(rule, cells) != firstRule) {
            Refuse(LineText(line) + " describes other runs than " + LineText(firstLine) +
                   ": a results file holds one set of runs");
        }
        const size_t run = RunNumber(cells[runColumn], line, results.runs.size());
        const std::string whose = "run " + cells[runColumn] + "'s ";
        if (run > results.runs.size()) {
            ReadCells(kRunFields, runColumns, cells, line, whose, results.runs.emplace_back());
            frameTimes.push_back(frameTimesColumn == header.end()
                                     ? 0
                                     : WholeCell(cells[frameTimesColumn->second], line, kFrameTimesColumn, SIZE_MAX));
            runCells = CellsAt(runColumns, cells);
            if (frameTimesColumn != header.end()) runCells.push_back(cells[frameTimesColumn->second]);
            runLine = line;
        } else {
            std::vector<std::string> again = CellsAt(runColumns, cells);
            if (frameTimesColumn != header.end()) again.push_back(cells[frameTimesColumn->second]);
            if (again != runCells) Refuse(LineText(line) + ", " + whose + "fields differ from " + LineText(runLine));
        }
        SceneResult scene;
        ReadCells(kSceneFields, sceneColumns, cells, line, Whose(cells[sceneColumns[0]]), scene);
        AddScene(results.runs.back().scenes, std::move(scene), line);
    }
    if (results.runs.empty()) Refuse("no rows under the header");
}

// The table of frame times beside the main one: per run as many rows as it
// says it keeps, the runs in order.
constexpr FieldSpec kDemoTimeSpec{
    .name = kDemoTimeColumn, .json = {}, .kind = FieldKind::kFigure, .mostFigure = kMostSeconds * 1000};
constexpr FieldSpec kFrameMsSpec{
    .name = kFrameMsColumn, .json = {}, .kind = FieldKind::kFigure, .mostFigure = kMostSeconds * 1000};

void ParseFrameTimes(const std::string& bytes, const std::vector<size_t>& counts, Results& results) {
    CsvReader in = ReaderOf(bytes);
    std::vector<std::string> cells;
    if (!NextRecord(in, cells)) Refuse("are empty");
    const Header header = HeaderOf(cells, in.recordLine);
    const auto run = header.find(kRunColumn), demoTime = header.find(kDemoTimeColumn), ms = header.find(kFrameMsColumn);
    if (run == header.end() || demoTime == header.end() || ms == header.end())
        Refuse("have no header \"run,demoTime,ms\"");
    const size_t width = cells.size();
    size_t last = 1;
    while (NextRecord(in, cells)) {
        if (cells.size() == 1 && cells[0].empty()) continue;
        const size_t line = in.recordLine;
        if (cells.size() != width)
            Refuse(LineText(line) + " holds " + std::to_string(cells.size()) + " fields, the header " +
                   std::to_string(width));
        const size_t r = WholeCell(cells[run->second], line, kRunColumn, results.runs.size());
        if (r < last || results.runs[r - 1].frameMs.size() == counts[r - 1])
            Refuse(LineText(line) + ", run " + cells[run->second] + ": more frame times than the results file lists " +
                   "for it, or out of the runs' order");
        last = r;
        RunResults& into = results.runs[r - 1];
        for (const auto& [spec, column, list] : {std::tuple{&kDemoTimeSpec, demoTime->second, &into.demoTimes},
                                                 std::tuple{&kFrameMsSpec, ms->second, &into.frameMs}}) {
            FieldValue value;
            const std::string problem = ParseFieldText(*spec, cells[column], value);
            if (!problem.empty()) Refuse(LineText(line) + ", " + std::string(spec->name) + " " + problem);
            list->push_back(static_cast<float>(std::get<double>(value)));
        }
    }
    for (size_t r = 0; r < counts.size(); ++r)
        if (results.runs[r].frameMs.size() != counts[r])
            Refuse("hold " + std::to_string(results.runs[r].frameMs.size()) + " of run " + std::to_string(r + 1) +
                   ", the results file " + std::to_string(counts[r]));
}

// The earlier version's keys that are no field's name now.
const std::map<std::string, std::string, std::less<>>& FormerKeys() {
    static const std::map<std::string, std::string, std::less<>> keys = {
        {std::string("sha256 ") + core::kPackFileName, "packSha256"},
        {std::string("sha256 ") + core::kMusicFileName, "musicSha256"},
        {std::string("path ") + core::kPackFileName, "packPath"},
        {std::string("path ") + core::kMusicFileName, "musicPath"},
        // Before the drivers had platform-neutral keys.
        {"sdlVideoDriver", "videoDriver"},
        {"sdlAudioDriver", "audioDriver"},
    };
    return keys;
}

// The key-value lines of an earlier file, into the description.
template <typename Record, size_t N>
void ReadFormerValues(const Field<Record> (&fields)[N], const std::map<std::string, std::string, std::less<>>& values,
                      Record& record) {
    for (const Field<Record>& field : fields) {
        const auto it = values.find(field.spec.name);
        if (it == values.end()) continue;
        FieldValue value;
        const std::string problem = ParseFieldText(field.spec, it->second, value);
        if (!problem.empty()) Refuse("the line \"" + std::string(field.spec.name) + "\": its value " + problem);
        field.set(record, value);
    }
}

bool IsFieldName(std::string_view name) {
    auto in = [&](const auto& fields) {
        for (const auto& field : fields)
            if (field.spec.name == name) return true;
        return false;
    };
    return in(kDescriptionFields) || in(kRunsRuleFields);
}

// Key-value lines first, then the median run's scene table and score; a
// file of several runs goes on with the summary, the runs' scores and
// their scene tables, and the statistics, which are worked out again.
void ParseEarlierCsv(CsvReader& in, Results& results) {
    std::map<std::string, std::string, std::less<>> values;
    RunResults median;
    std::vector<RunResults> runs;
    enum class Table { kNone, kScenes, kRunScores, kRunScenes, kStatistics } table = Table::kNone;
    Header header;
    Columns<std::size(kSceneFields)> scenes{};
    std::vector<std::string> f;
    while (NextRecord(in, f)) {
        const size_t line = in.recordLine;
        if (f.size() < 2) continue;
        if (f[0] == "scene" || (f[0] == kRunColumn && f[1] == "scene")) {
            table = f[0] == "scene" ? Table::kScenes : Table::kRunScenes;
            header = HeaderOf(f, line);
            scenes = FindColumns(kSceneFields, header);
        } else if (f[0] == "statistic") {
            table = Table::kStatistics;
        } else if (table == Table::kStatistics) {
            continue;
        } else if (f[0] == "looseFile" && f.size() >= 4) {
            const size_t bytes = WholeCell(f[2], line, "a loose file's size", SIZE_MAX / 2);
            results.run.looseFiles.push_back({f[1], static_cast<int64_t>(bytes), f[3]});
        } else if (f[0] == kRunColumn) {
            table = Table::kRunScores;
        } else if (f[0] == "score") {
            ReadCells(kRunFields, FindColumns(kRunFields, {{"score", 1}}), f, line, "", median);
            table = Table::kNone;
        } else if (table == Table::kScenes || table == Table::kRunScenes) {
            if (f.size() != header.size())
                Refuse(LineText(line) + " holds " + std::to_string(f.size()) + " fields, its table " +
                       std::to_string(header.size()));
            RunResults* run = &median;
            if (table == Table::kRunScenes) {
                const size_t r = WholeCell(f[0], line, kRunColumn, runs.size());
                if (r == 0) Refuse(LineText(line) + ": a scene row of an unknown run");
                run = &runs[r - 1];
            }
            SceneResult scene;
            ReadCells(kSceneFields, scenes, f, line, Whose(f[scenes[0]]), scene);
            AddScene(run->scenes, std::move(scene), line);
        } else if (table == Table::kRunScores) {
            if (runs.size() == static_cast<size_t>(shell::kMaxRuns))
                Refuse(LineText(line) + ": more runs than the program plays (" + std::to_string(shell::kMaxRuns) + ")");
            ReadCells(kRunFields, FindColumns(kRunFields, {{"score", 1}}), f, line,
                      "run " + std::to_string(runs.size() + 1) + "'s ", runs.emplace_back());
        } else {
            const auto former = FormerKeys().find(f[0]);
            const std::string key = former != FormerKeys().end() ? former->second : f[0];
            // Only what the reader knows is kept: the file may hold any number of lines.
            if (IsFieldName(key) || key == "mode" || key == "drawn") values[key] = f[1];
        }
    }
    // The mode and the drawn size stood in one line each: "640x480x32 windowed", "640x480".
    char screen[16] = {};
    RunDescription& run = results.run;
    if (std::sscanf(values["mode"].c_str(), "%dx%dx%d %15s", &run.width, &run.height, &run.colourBits, screen) != 4)
        Refuse("no mode line");
    run.fullScreen = std::string_view(screen) == "fullscreen";
    if (!values["drawn"].empty() &&
        std::sscanf(values["drawn"].c_str(), "%dx%d", &run.drawnWidth, &run.drawnHeight) != 2)
        Refuse("no drawn size in its line");
    values.erase("mode"), values.erase("drawn");
    ReadFormerValues(kDescriptionFields, values, results.run);
    ReadFormerValues(kRunsRuleFields, values, results);
    if (median.scenes.empty()) Refuse("no scene table");
    if (runs.empty()) runs.push_back(std::move(median));
    for (size_t r = 0; r < runs.size(); ++r)
        if (runs[r].scenes.empty()) Refuse("run " + std::to_string(r + 1) + " has a score but no scene rows");
    results.runs = std::move(runs);
}

}  // namespace

std::string FrameTimesPath(const std::string& csvPath) {
    const size_t dot = csvPath.rfind('.');
    const size_t slash = csvPath.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return csvPath + ".frames.csv";
    return csvPath.substr(0, dot) + ".frames" + csvPath.substr(dot);
}

std::string FormatResultsCsv(const Results& results) {
    std::string header(kRunColumn);
    AppendNames(header, kRunFields);
    header += "," + std::string(kFrameTimesColumn);
    AppendNames(header, kSceneFields);
    AppendNames(header, kDescriptionFields);
    AppendNames(header, kRunsRuleFields);
    // The cells every row repeats, made once.
    std::string described;
    AppendCells(described, kDescriptionFields, results.run);
    AppendCells(described, kRunsRuleFields, results);
    std::string c = header + "\n";
    for (size_t r = 0; r < results.runs.size(); ++r) {
        const RunResults& run = results.runs[r];
        std::string runCells = std::to_string(r + 1);
        AppendCells(runCells, kRunFields, run);
        runCells += "," + std::to_string(run.frameMs.size());
        for (const SceneResult& scene : run.scenes) {
            c += runCells;
            AppendCells(c, kSceneFields, scene);
            c += described + "\n";
        }
    }
    return c;
}

std::string FormatFrameTimesCsv(const Results& results) {
    std::string c = std::string(kRunColumn) + "," + std::string(kDemoTimeColumn) + "," + std::string(kFrameMsColumn);
    c += "\n";
    for (size_t r = 0; r < results.runs.size(); ++r) {
        const RunResults& run = results.runs[r];
        const std::string number = std::to_string(r + 1) + ",";
        // As compact as a JSON file keeps them.
        for (size_t f = 0; f < run.frameMs.size(); ++f)
            c += number + FigureText(run.demoTimes[f], "%.2f") + "," + FigureText(run.frameMs[f], "%.4g") + "\n";
    }
    return c;
}

bool HoldsFrameTimes(const Results& results) {
    for (const RunResults& run : results.runs)
        if (!run.frameMs.empty()) return true;
    return false;
}

void ParseResultsCsv(const std::string& bytes, Results& results, const FrameTimesSource& frameTimes) {
    CsvReader in = ReaderOf(bytes);
    std::vector<std::string> first;
    while (NextRecord(in, first) && first.size() == 1 && first[0].empty()) {
    }
    const bool tidy = std::find(first.begin(), first.end(), kRunColumn) != first.end() &&
                      std::find(first.begin(), first.end(), "scene") != first.end();
    if (!tidy) {
        in = ReaderOf(bytes);
        ParseEarlierCsv(in, results);
        return;
    }
    std::vector<size_t> counts;
    ParseTidyCsv(in, first, results, counts);
    if (std::all_of(counts.begin(), counts.end(), [](size_t n) { return n == 0; })) return;
    std::string frames, problem;
    if (!frameTimes(frames, problem)) Refuse("its frame times: " + problem);
    try {
        ParseFrameTimes(frames, counts, results);
    } catch (const std::exception& e) {
        Refuse(std::string("its frame times ") + e.what());
    }
}

}  // namespace instruments
