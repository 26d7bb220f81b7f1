// Results files as JSON, written and read with nlohmann::json. The fields
// of the description, the runs rule, the runs and their scenes stand where
// the tables of results_fields.h put them; the keys of the file's own
// frame (the runs, their frame times, the summary and the figures over the
// runs) are named once, below, for the writer and the reader alike. Files
// of earlier versions hold one run, no machine and no frame times; what
// they lack stays empty.
#include "instruments/json_document.h"
#include "instruments/results.h"
#include "instruments/results_fields.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace instruments {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;  // written in the tables' order, for readers of the file

namespace key {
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
constexpr const char* kName = "name";
constexpr const char* kOnePercentLow = "fps1PercentLow";
constexpr const char* kFps = "fps";
constexpr const char* kRsdPercent = "rsdPercent";
// The figures over the runs.
constexpr const char* kStatistics = "statistics";
constexpr const char* kAllFramesFps = "allFramesFps";
constexpr const char* kMean = "mean";
constexpr const char* kSd = "sd";
constexpr const char* kCi95 = "ci95";
}  // namespace key

// Far more than a results file nests (a run's load is four deep), far less
// than would let a file of brackets cost gigabytes.
constexpr int kMostDepth = 32;

// A figure as the file keeps it: to the digits of the format (six
// significant ones unless said otherwise), non-finite values as 0.
double Kept(double value, const char* format = "%.6g") {
    return std::strtod(FigureText(value, format).c_str(), nullptr);
}

// Per-frame figures, compact: demo time to a hundredth of a unit (0.7 ms),
// frame times to four digits.
std::vector<double> KeptList(const std::vector<float>& values, const char* format) {
    std::vector<double> kept;
    kept.reserve(values.size());
    for (float value : values) kept.push_back(Kept(value, format));
    return kept;
}

ordered_json ValueToJson(const FieldSpec& spec, const FieldValue& value) {
    switch (spec.kind) {
    case FieldKind::kText: return std::get<std::string>(value);
    case FieldKind::kWhole: return std::get<int64_t>(value);
    case FieldKind::kFigure: return Kept(std::get<double>(value), spec.format);
    case FieldKind::kFlag: return std::get<bool>(value);
    case FieldKind::kFiles: {
        ordered_json list = ordered_json::array();
        for (const LooseFile& f : std::get<std::vector<LooseFile>>(value))
            list.push_back({{"name", f.name}, {"bytes", f.bytes}, {"sha256", f.sha256}});
        return list;
    }
    }
    return nullptr;
}

// Sets the value at its place, making the objects on the way.
void Put(ordered_json& object, const JsonPlace& place, ordered_json value) {
    ordered_json* at = &object;
    for (std::string_view token : place) {
        if (token.empty()) break;
        at = &(*at)[std::string(token)];
    }
    *at = std::move(value);
}

template <typename Record, size_t N>
void PutFields(ordered_json& object, const Field<Record> (&fields)[N], const Record& record) {
    for (const Field<Record>& field : fields) {
        const FieldValue value = field.get(record);
        if (std::holds_alternative<std::monostate>(value)) continue;  // what the run could not tell
        const ordered_json j = ValueToJson(field.spec, value);
        Put(object, field.spec.json, j);
        if (!field.spec.formerJson[0].empty()) Put(object, field.spec.formerJson, j);
    }
}

ordered_json SpreadToJson(const Spread& s) {
    return {{key::kRuns, s.n},
            {key::kMean, Kept(s.mean)},
            {key::kMedian, Kept(s.median)},
            {key::kSd, Kept(s.sd)},
            {key::kRsdPercent, Kept(s.rsdPercent, "%.3g")},
            {key::kCi95, {Kept(s.ci95.low), Kept(s.ci95.high)}}};
}

ordered_json StatisticsToJson(const RunStatistics& statistics) {
    ordered_json scenes = ordered_json::array();
    for (const SceneStatistics& s : statistics.scenes)
        scenes.push_back({{key::kName, s.name}, {key::kFps, SpreadToJson(s.fps)},
                          {key::kOnePercentLow, SpreadToJson(s.onePercentLowFps)}});
    ordered_json j = {{key::kScore, SpreadToJson(statistics.score)}};
    if (statistics.allFramesFps.n > 0) j[key::kAllFramesFps] = SpreadToJson(statistics.allFramesFps);
    j[key::kScenes] = scenes;
    return j;
}

ordered_json ScenesToJson(const std::vector<SceneResult>& scenes) {
    ordered_json list = ordered_json::array();
    for (const SceneResult& s : scenes) {
        ordered_json scene = ordered_json::object();
        PutFields(scene, kSceneFields, s);
        list.push_back(std::move(scene));
    }
    return list;
}

ordered_json RunToJson(const RunResults& r) {
    ordered_json run = ordered_json::object();
    PutFields(run, kRunFields, r);
    run[key::kScenes] = ScenesToJson(r.scenes);
    run[key::kFrameTimes] = {{key::kDemoTime, KeptList(r.demoTimes, "%.2f")},
                             {key::kFrameMs, KeptList(r.frameMs, "%.4g")}};
    return run;
}

// Where a field stands in the file, for messages: "runs"[2]."scenes".
std::string Path(const std::string& where, std::string_view name) {
    return (where.empty() ? "" : where + ".") + "\"" + std::string(name) + "\"";
}
std::string Path(const std::string& where, size_t index) { return where + "[" + std::to_string(index) + "]"; }
std::string Path(const std::string& where, const JsonPlace& place) {
    std::string path = where;
    for (std::string_view token : place)
        if (!token.empty()) path = Path(path, token);
    return path;
}

// A JSON value's kind in the file's own words.
std::string KindOf(const json& value) {
    switch (value.type()) {
    case json::value_t::object: return "an object";
    case json::value_t::array: return "a list";
    case json::value_t::string: return "text";
    case json::value_t::boolean: return "true or false";
    case json::value_t::null: return "null";
    default: return "a number";
    }
}

[[noreturn]] void NotAResultsFile(const std::string& path, const std::string& problem) {
    throw std::runtime_error(path + " " + problem);
}

void NeedObject(const json& object, const std::string& where) {
    if (!object.is_object())
        NotAResultsFile(where.empty() ? "the top level" : where, "is " + KindOf(object) + ", not an object");
}

// A field the file must have.
const json& Need(const json& object, const std::string& where, const char* name) {
    NeedObject(object, where);
    const auto it = object.find(name);
    if (it == object.end()) NotAResultsFile(Path(where, name), "is missing");
    return *it;
}

const json& NeedArray(const json& object, const std::string& where, const char* name) {
    const json& value = Need(object, where, name);
    if (!value.is_array()) NotAResultsFile(Path(where, name), "is " + KindOf(value) + ", not a list");
    return value;
}

// The value at a place, or nullptr where the file has none; an object on
// the way that is something else is refused.
const json* Find(const json& object, const std::string& where, const JsonPlace& place) {
    const json* at = &object;
    std::string path = where;
    for (std::string_view token : place) {
        if (token.empty()) break;
        NeedObject(*at, path);
        const auto it = at->find(token);
        if (it == at->end()) return nullptr;
        at = &*it;
        path = Path(path, token);
    }
    return at;
}

// A measured figure: a number no smaller than 0 and no larger than `most`
// (a frame rate of 1e308 is no measurement, nor a negative time).
double NeedFigure(const json& value, const std::string& path, double most) {
    if (!value.is_number()) NotAResultsFile(path, "is " + KindOf(value) + ", not a number");
    const auto figure = value.get<double>();
    const std::string problem = FigureProblem(figure, most);
    if (!problem.empty()) NotAResultsFile(path, problem);
    return figure;
}

int64_t NeedWhole(const json& value, const std::string& path) {
    if (!value.is_number_integer()) NotAResultsFile(path, "is " + KindOf(value) + ", not a whole number");
    if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        NotAResultsFile(path, "is out of range");
    return value.get<int64_t>();
}

std::string NeedText(const json& value, const std::string& path) {
    if (!value.is_string()) NotAResultsFile(path, "is " + KindOf(value) + ", not text");
    return value.get<std::string>();
}

std::vector<LooseFile> NeedLooseFiles(const json& list, const std::string& path) {
    if (!list.is_array()) NotAResultsFile(path, "is " + KindOf(list) + ", not a list");
    std::vector<LooseFile> files;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = Path(path, i);
        LooseFile f;
        f.name = NeedText(Need(list[i], where, "name"), Path(where, "name"));
        f.bytes = NeedWhole(Need(list[i], where, "bytes"), Path(where, "bytes"));
        if (f.bytes < 0) NotAResultsFile(Path(where, "bytes"), "is below 0");
        f.sha256 = NeedText(Need(list[i], where, "sha256"), Path(where, "sha256"));
        files.push_back(std::move(f));
    }
    return files;
}

FieldValue ValueFromJson(const FieldSpec& spec, const json& value, const std::string& path) {
    FieldValue result;
    switch (spec.kind) {
    case FieldKind::kText: result = NeedText(value, path); break;
    case FieldKind::kWhole: result = NeedWhole(value, path); break;
    case FieldKind::kFigure: result = NeedFigure(value, path, spec.mostFigure); break;
    case FieldKind::kFlag:
        if (!value.is_boolean()) NotAResultsFile(path, "is " + KindOf(value) + ", not true or false");
        result = value.get<bool>();
        break;
    case FieldKind::kFiles: result = NeedLooseFiles(value, path); break;
    }
    const std::string problem = FieldProblem(spec, result);
    if (!problem.empty()) NotAResultsFile(path, problem);
    return result;
}

// Every field of the table the object holds; what it lacks keeps the
// record's default, unless the field is required.
template <typename Record, size_t N>
void GetFields(const json& object, const std::string& where, const Field<Record> (&fields)[N], Record& record) {
    NeedObject(object, where);
    for (const Field<Record>& field : fields) {
        JsonPlace place = field.spec.json;
        const json* value = Find(object, where, place);
        if (!value && !field.spec.formerJson[0].empty()) {
            place = field.spec.formerJson;
            value = Find(object, where, place);
        }
        if (!value) {
            if (field.spec.required) NotAResultsFile(Path(where, field.spec.json), "is missing");
            continue;
        }
        field.set(record, ValueFromJson(field.spec, *value, Path(where, place)));
    }
}

std::vector<float> NeedFloats(const json& object, const std::string& where, const char* name) {
    const json& list = NeedArray(object, where, name);
    std::vector<float> values;
    values.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        values.push_back(static_cast<float>(NeedFigure(list[i], Path(Path(where, name), i), kMostSeconds * 1000)));
    return values;
}

std::vector<SceneResult> ScenesFromJson(const json& object, const std::string& where) {
    const json& scenes = NeedArray(object, where, key::kScenes);
    std::vector<SceneResult> result;
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string at = Path(Path(where, key::kScenes), i);
        SceneResult scene;
        GetFields(scenes[i], at, kSceneFields, scene);
        const std::string problem = SceneNameProblem(result, scene.name);
        if (!problem.empty()) NotAResultsFile(at, problem);
        result.push_back(std::move(scene));
    }
    if (result.empty()) NotAResultsFile(Path(where, key::kScenes), "is empty");
    return result;
}

RunResults RunFromJson(const json& r, const std::string& where) {
    RunResults run;
    GetFields(r, where, kRunFields, run);
    run.scenes = ScenesFromJson(r, where);
    if (r.contains(key::kFrameTimes)) {
        const json& frames = Need(r, where, key::kFrameTimes);
        const std::string framesPath = Path(where, key::kFrameTimes);
        run.demoTimes = NeedFloats(frames, framesPath, key::kDemoTime);
        run.frameMs = NeedFloats(frames, framesPath, key::kFrameMs);
        if (run.demoTimes.size() != run.frameMs.size()) NotAResultsFile(framesPath, "holds lists of unequal length");
    }
    return run;
}

// nlohmann's own document builder, told every list and object as it opens
// and refusing one nested deeper than the bound before anything below it is
// read. (Its parser callback could bound the depth too, but with it a list
// of n objects takes n * n steps.)
class BoundedDocument : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    BoundedDocument(json& document, int maxDepth) : json_sax_dom_parser(document), maxDepth_(maxDepth) {}
    bool start_object(std::size_t size) { return Deeper() && json_sax_dom_parser::start_object(size); }
    bool start_array(std::size_t size) { return Deeper() && json_sax_dom_parser::start_array(size); }
    bool end_object() { return --depth_, json_sax_dom_parser::end_object(); }
    bool end_array() { return --depth_, json_sax_dom_parser::end_array(); }

private:
    bool Deeper() {
        if (++depth_ > maxDepth_)
            throw std::runtime_error("lists and objects nested more than " + std::to_string(maxDepth_) + " deep");
        return true;
    }
    int maxDepth_;
    int depth_ = 0;
};

}  // namespace

json ParseJsonDocument(std::string_view text, int maxDepth) {
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        throw std::runtime_error("a NUL byte at byte " + std::to_string(nul) + ": JSON text holds none");
    json document;
    BoundedDocument sax(document, maxDepth);
    json::sax_parse(text.begin(), text.end(), &sax);
    return document;
}

std::string FormatResultsJson(const Results& results) {
    const RunResults empty;
    const RunResults& median = results.runs.empty() ? empty : results.runs[results.medianRun];
    ordered_json file = ordered_json::object();
    PutFields(file, kDescriptionFields, results.run);
    file[key::kScenes] = ScenesToJson(median.scenes);
    file[key::kScore] = median.score;
    ordered_json runs = ordered_json::array();
    for (const RunResults& r : results.runs) runs.push_back(RunToJson(r));
    file[key::kRuns] = std::move(runs);
    const RunSummary& s = results.summary;
    file[key::kSummary] = {{key::kRuns, s.runs}, {key::kMedian, Kept(s.median, "%.1f")}, {key::kMin, s.min},
                           {key::kMax, s.max}, {key::kSpreadPercent, Kept(s.spreadPercent, "%.2f")}};
    PutFields(file, kRunsRuleFields, results);
    file[key::kStatistics] = StatisticsToJson(DescribeRuns(results.runs));
    // Bytes that are not UTF-8 (a command line may hold any) become U+FFFD.
    return file.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

void ParseResultsJson(const std::string& bytes, Results& results) {
    const json j = ParseJsonDocument(bytes, kMostDepth);
    GetFields(j, "", kDescriptionFields, results.run);
    GetFields(j, "", kRunsRuleFields, results);
    // The top level holds the median run's score and scenes, where a single
    // run's always stood; beside the runs they are worked out again from
    // them, but where they stand they must still be a run's.
    RunResults top;
    if (!j.contains(key::kRuns) || j.contains(key::kScore)) GetFields(j, "", kRunFields, top);
    if (!j.contains(key::kRuns)) {
        top.scenes = ScenesFromJson(j, "");
        results.runs.push_back(std::move(top));
        return;
    }
    const json& runs = NeedArray(j, "", key::kRuns);
    if (runs.size() > static_cast<size_t>(shell::kMaxRuns))
        NotAResultsFile(Path("", key::kRuns), "holds " + std::to_string(runs.size()) +
                                                  " runs, more than the program plays (" +
                                                  std::to_string(shell::kMaxRuns) + ")");
    for (size_t i = 0; i < runs.size(); ++i) results.runs.push_back(RunFromJson(runs[i], Path(Path("", key::kRuns), i)));
    if (results.runs.empty()) NotAResultsFile(Path("", key::kRuns), "is empty");
}

}  // namespace instruments
