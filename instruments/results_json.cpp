// Results files as JSON, written and read with nlohmann::json; every key is
// named once, below, for the writer and the reader alike. Files of earlier
// versions hold one run, no machine and no frame times; what they lack
// stays empty.
#include "instruments/results.h"

#include "core/data_files.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <stdexcept>

namespace instruments {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;  // written in the order below, for readers of the file

namespace key {
// The spellings below are the file format itself: the writer and the reader both go through these
// constants, so changing one keeps new files consistent but stops the reader from finding that
// field in files already on disk.
constexpr const char* kCommandLine = "commandLine";
constexpr const char* kGlVendor = "glVendor";
constexpr const char* kGlRenderer = "glRenderer";
constexpr const char* kGlVersion = "glVersion";
constexpr const char* kMode = "mode";
// Width and height name the sides of two different sizes, one under "mode" and one under "drawn";
// the object around them tells which is meant.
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
// The archive's and the music's own file names serve as keys inside both "pack" (their hashes) and
// "packFiles" (their paths). A change to either name in core therefore changes the format here
// too.
constexpr const char* kPackArchive = core::kPackFileName;
constexpr const char* kPackMusic = core::kMusicFileName;
constexpr const char* kDrawn = "drawn";            // the size the picture reached the window at
constexpr const char* kLooseFiles = "looseFiles";  // loose files read in place of the pack's members
constexpr const char* kBytes = "bytes";
constexpr const char* kSha256 = "sha256";
constexpr const char* kScenes = "scenes";  // the median run's, where a single run's always stood
constexpr const char* kScore = "score";
// At the top level this names the list of runs; inside "summary" and inside each spread the same
// word holds a count of runs instead.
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
constexpr const char* kOnePercentLow = "fps1PercentLow";
// The machine's load around each run.
constexpr const char* kLoad = "load";
constexpr const char* kBefore = "before";
constexpr const char* kAfter = "after";
constexpr const char* kLoadAverage = "loadAverage";
constexpr const char* kStealSeconds = "stealSeconds";
constexpr const char* kUtc = "utc";
// How many runs were played, and why.
constexpr const char* kRunsRule = "runsRule";
constexpr const char* kMaxRuns = "maxRuns";
constexpr const char* kUntilSteady = "untilSteady";
// Used twice with different meanings: under "runsRule" it is a setting of the rule, and inside a
// spread it is the figure worked out from the runs.
constexpr const char* kRsdPercent = "rsdPercent";
constexpr const char* kStopReason = "stopReason";
constexpr const char* kSetAside = "setAside";  // why the runs rule set a run aside; "" for a run that counts
// The figures over the runs.
constexpr const char* kStatistics = "statistics";
constexpr const char* kAllFramesFps = "allFramesFps";
constexpr const char* kMean = "mean";
constexpr const char* kSd = "sd";
constexpr const char* kCi95 = "ci95";
}  // namespace key

// A figure as the file keeps it: to the digits of the format (six
// significant ones unless said otherwise), non-finite values as 0.
double Kept(double value, const char* format = "%.6g") {
    // Rounds by printing and parsing back, so the double returned is the one nearest the short
    // decimal, and the JSON writer then prints it in that short form. With "%.6g", 16.6666667
    // becomes the text 16.6667 and goes into the file as 16.6667.
    return std::strtod(FigureText(value, format).c_str(), nullptr);
}

// Per-frame figures, compact: demo time to a hundredth of a unit (0.7 ms),
// frame times to four digits.
std::vector<double> KeptList(const std::vector<float>& values, const char* format) {
    // The lists become doubles rounded in decimal because a float widened directly would show its
    // binary tail: 16.67f would be written as 16.670000076293945, where "%.4g" keeps it at 16.67.
    // With one entry a frame, that would multiply the size of the file.
    std::vector<double> kept;
    kept.reserve(values.size());
    for (float value : values) kept.push_back(Kept(value, format));
    return kept;
}

// Each inner pair starts with a string, which makes nlohmann build an object from the braces
// rather than a list of lists. The frame count goes in exactly, while the measured figures are
// rounded by Kept. SceneFromJson reads the same keys back.
ordered_json SceneToJson(const SceneResult& s) {
    return {{key::kName, s.name},          {key::kFrames, s.frames},       {key::kSeconds, Kept(s.seconds)},
            {key::kFps, Kept(s.fps)},      {key::kMinMs, Kept(s.minMs)},   {key::kMeanMs, Kept(s.meanMs)},
            {key::kMaxMs, Kept(s.maxMs)},  {key::kP99Ms, Kept(s.p99Ms)},   {key::kPoints, Kept(s.points)},
            {key::kOnePercentLow, Kept(s.onePercentLowFps)}};
}

ordered_json LoadToJson(const MachineLoad& load) {
    // Starting from an explicit object makes a load with nothing measured come out as {} and not
    // as null. A reading that was not taken leaves its key out, which LoadFromJson turns back into
    // an empty optional, so "not measured" stays distinct from a measured 0.
    ordered_json j = ordered_json::object();
    if (load.loadAverage) j[key::kLoadAverage] = Kept(*load.loadAverage);
    if (load.stealSeconds) j[key::kStealSeconds] = Kept(*load.stealSeconds, "%.2f");
    if (!load.utc.empty()) j[key::kUtc] = load.utc;
    return j;
}

ordered_json SpreadToJson(const Spread& s) {
    // The confidence interval is a pair of numbers with no string in front, so it becomes a
    // two-element list, low end first, while the pairs around it become the fields of an object.
    return {{key::kRuns, s.n},
            {key::kMean, Kept(s.mean)},
            {key::kMedian, Kept(s.median)},
            {key::kSd, Kept(s.sd)},
            {key::kRsdPercent, Kept(s.rsdPercent, "%.3g")},
            {key::kCi95, {Kept(s.ci95.low), Kept(s.ci95.high)}}};
}

// These figures are for people and other programs that read the file; ParseResultsJson does not
// look at them, so editing them by hand changes nothing that is read back.
ordered_json StatisticsToJson(const RunStatistics& statistics) {
    ordered_json scenes = ordered_json::array();
    for (const SceneStatistics& s : statistics.scenes)
        scenes.push_back({{key::kName, s.name}, {key::kFps, SpreadToJson(s.fps)},
                          {key::kOnePercentLow, SpreadToJson(s.onePercentLowFps)}});
    ordered_json j = {{key::kScore, SpreadToJson(statistics.score)}};
    // Left out altogether when no run contributed to it, so that a spread over zero runs does not
    // appear as a row of figures.
    if (statistics.allFramesFps.n > 0) j[key::kAllFramesFps] = SpreadToJson(statistics.allFramesFps);
    j[key::kScenes] = scenes;
    return j;
}

ordered_json LooseFilesToJson(const std::vector<LooseFile>& files) {
    // An explicit array keeps an empty list as [] in the file. A default-constructed value would
    // be written as null, which NeedArray refuses when the file is read again.
    ordered_json list = ordered_json::array();
    for (const LooseFile& f : files) list.push_back({{key::kName, f.name}, {key::kBytes, f.bytes}, {key::kSha256, f.sha256}});
    return list;
}

ordered_json ScenesToJson(const std::vector<SceneResult>& scenes) {
    // Also an explicit array, so that no scenes gives []; the reader then reports the list as
    // empty instead of as being of the wrong kind.
    ordered_json list = ordered_json::array();
    for (const SceneResult& s : scenes) list.push_back(SceneToJson(s));
    return list;
}

// Where a field stands in the file, for messages: "runs"[2]."scenes".
std::string Path(const std::string& where, const char* name) {
    // At the top level, where an empty string stands for the place, there is no leading dot:
    // Path("", "mode") gives "mode" in its quotes, and Path of that with "width" gives
    // "mode"."width".
    return (where.empty() ? "" : where + ".") + "\"" + name + "\"";
}
// Indexes count from 0, as in the JSON list itself, so "runs"[2] in a message is the third run.
std::string Path(const std::string& where, size_t index) { return where + "[" + std::to_string(index) + "]"; }

// A JSON value's kind in the file's own words.
std::string KindOf(const json& value) {
    // nlohmann keeps signed, unsigned and floating numbers as separate types; the default case
    // gathers them under one name. That is why a fraction in a whole-number field is reported as
    // "is a number, not a whole number".
    switch (value.type()) {
    case json::value_t::object: return "an object";
    case json::value_t::array: return "a list";
    case json::value_t::string: return "text";
    case json::value_t::boolean: return "true or false";
    case json::value_t::null: return "null";
    default: return "a number";
    }
}

// Every refusal made in this reader ends here as an exception, which ReadResultsFile catches, puts
// the file's path in front of, and answers by clearing the half-filled results. Being noreturn, it
// lets the callers carry on after a failed check without a return of their own.
[[noreturn]] void NotAResultsFile(const std::string& path, const std::string& problem) {
    throw std::runtime_error(path + " " + problem);
}

// A field the file must have.
const json& Need(const json& object, const std::string& where, const char* name) {
    // The kind is checked before the lookup because find on a list or a number simply finds
    // nothing, and the message would then blame a missing field instead of the wrong kind of value
    // around it.
    if (!object.is_object())
        NotAResultsFile(where.empty() ? "the top level" : where, "is " + KindOf(object) + ", not an object");
    const auto it = object.find(name);
    if (it == object.end()) NotAResultsFile(Path(where, name), "is missing");
    // The reference points into the parsed document and holds as long as that document does. A
    // field that is present but null counts as found here; the caller's own check of its kind
    // refuses it.
    return *it;
}

const json& NeedArray(const json& object, const std::string& where, const char* name) {
    const json& value = Need(object, where, name);
    if (!value.is_array()) NotAResultsFile(Path(where, name), "is " + KindOf(value) + ", not a list");
    return value;
}

// The target type picks the check. Whole-number types refuse anything written with a fraction or
// an exponent, even 60.0, while floating types accept whole numbers too, so 60 is a valid frame
// rate.
template <typename T>
T NeedNumber(const json& value, const std::string& path) {
    if constexpr (std::is_integral_v<T>) {
        if (!value.is_number_integer()) NotAResultsFile(path, "is " + KindOf(value) + ", not a whole number");
        // Read at 64 bits first so that the range can be tested before narrowing: 3000000000 for
        // an int32_t is above 2147483647 and is refused, where a direct conversion would have
        // changed its value silently. For int64_t itself the test has nothing to refuse.
        const auto whole = value.get<int64_t>();
        if (whole < std::numeric_limits<T>::min() || whole > std::numeric_limits<T>::max())
            NotAResultsFile(path, "is out of range");
        return static_cast<T>(whole);
    } else {
        if (!value.is_number()) NotAResultsFile(path, "is " + KindOf(value) + ", not a number");
        return value.get<T>();
    }
}

// Looks the field up and passes the value on to the overload above, with the full path for its
// messages; a missing field fails in Need before any number is looked at.
template <typename T>
T NeedNumber(const json& object, const std::string& where, const char* name) {
    return NeedNumber<T>(Need(object, where, name), Path(where, name));
}

// A measured figure: a number no smaller than 0 and no larger than `most`
// (a frame rate of 1e308 is no measurement, nor a negative time).
double NeedFigure(const json& value, const std::string& path, double most) {
    const auto figure = NeedNumber<double>(value, path);
    // FigureProblem answers with the words for the message, and an empty answer means the figure
    // is accepted.
    const std::string problem = FigureProblem(figure, most);
    if (!problem.empty()) NotAResultsFile(path, problem);
    return figure;
}

// A figure the file may lack (files of earlier versions); 0 then.
double FigureOr0(const json& object, const std::string& where, const char* name, double most) {
    // Absence is the one thing forgiven. A field that is there must pass the same checks as a
    // required one, so "frameMsP99": null is an error and not a 0.
    const auto it = object.find(name);
    return it == object.end() ? 0 : NeedFigure(*it, Path(where, name), most);
}

bool NeedBool(const json& object, const std::string& where, const char* name) {
    const json& value = Need(object, where, name);
    // No conversion from numbers or text: 0, 1 and "true" are all refused.
    if (!value.is_boolean()) NotAResultsFile(Path(where, name), "is " + KindOf(value) + ", not true or false");
    return value.get<bool>();
}

std::string NeedText(const json& object, const std::string& where, const char* name) {
    const json& value = Need(object, where, name);
    if (!value.is_string()) NotAResultsFile(Path(where, name), "is " + KindOf(value) + ", not text");
    return value.get<std::string>();
}

std::vector<float> NeedFloats(const json& object, const std::string& where, const char* name) {
    // Each element is checked separately, so a message names the exact entry, such as
    // "runs"[0]."frameTimes"."ms"[17]. Both per-frame lists come through here and share one upper
    // limit, and the check is made on the double before it is narrowed to float.
    const json& list = NeedArray(object, where, name);
    std::vector<float> values;
    values.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        values.push_back(static_cast<float>(NeedFigure(list[i], Path(Path(where, name), i), kMostSeconds * 1000)));
    return values;
}

// Fields of their own kind where present; what an earlier file lacks stays empty.
std::string Text(const json& object, const char* name) {
    // Lenient on purpose of the format, unlike NeedText: a value of another kind is treated like a
    // missing one and gives an empty string, without an error.
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// T comes from the fallback unless it is given, so a plain 0 reads an int. There is no range check
// as in NeedNumber, and a fraction read into a whole-number type is cut: 7.9 gives 7.
template <typename T>
T NumberOr(const json& object, const char* name, T fallback) {
    const auto it = object.find(name);
    return it != object.end() && it->is_number() ? it->get<T>() : fallback;
}

std::optional<double> OptionalNumber(const json& object, const char* name) {
    const auto it = object.find(name);
    // An empty optional rather than 0, since 0 is a possible reading for a load average or for
    // steal time.
    if (it == object.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

SceneResult SceneFromJson(const json& s, const std::string& where) {
    // Name, frame count and frame rate must be there; the other figures fall back to 0 when
    // missing. NeedText comes first and also proves that s is an object, which the lookups in
    // FigureOr0 depend on for a clear message.
    SceneResult r;
    r.name = NeedText(s, where, key::kName);
    r.frames = NeedNumber<int32_t>(s, where, key::kFrames);
    // NeedNumber checks that the count fits its type but lets negative values through, so the sign
    // is tested here.
    if (r.frames < 0) NotAResultsFile(Path(where, key::kFrames), "is " + std::to_string(r.frames) + ", below 0");
    r.seconds = FigureOr0(s, where, key::kSeconds, kMostSeconds);
    r.fps = NeedFigure(Need(s, where, key::kFps), Path(where, key::kFps), kMostFps);
    r.minMs = FigureOr0(s, where, key::kMinMs, kMostSeconds * 1000);
    r.meanMs = FigureOr0(s, where, key::kMeanMs, kMostSeconds * 1000);
    r.maxMs = FigureOr0(s, where, key::kMaxMs, kMostSeconds * 1000);
    r.p99Ms = FigureOr0(s, where, key::kP99Ms, kMostSeconds * 1000);
    r.points = FigureOr0(s, where, key::kPoints, kMostPoints);
    r.onePercentLowFps = FigureOr0(s, where, key::kOnePercentLow, kMostFps);
    return r;
}

std::vector<SceneResult> ScenesFromJson(const json& object, const std::string& where) {
    // Serves both layouts: where is empty for a file whose single run stands at the top level, and
    // "runs"[i] for a run in the list.
    const json& scenes = NeedArray(object, where, key::kScenes);
    std::vector<SceneResult> result;
    for (size_t i = 0; i < scenes.size(); ++i)
        result.push_back(SceneFromJson(scenes[i], Path(Path(where, key::kScenes), i)));
    // A run without scenes is refused, so each run that is accepted has at least one.
    if (result.empty()) NotAResultsFile(Path(where, key::kScenes), "is empty");
    return result;
}

MachineLoad LoadFromJson(const json& run, const char* when) {
    MachineLoad load;
    const auto it = run.find(key::kLoad);
    // The tests must stay in this order, since at() throws on a missing key and each test guards
    // the next. Any failure returns a load with nothing set, so a damaged or absent load never
    // makes the file unreadable.
    if (it == run.end() || !it->is_object() || !it->contains(when) || !it->at(when).is_object()) return load;
    load.loadAverage = OptionalNumber(it->at(when), key::kLoadAverage);
    load.stealSeconds = OptionalNumber(it->at(when), key::kStealSeconds);
    load.utc = Text(it->at(when), key::kUtc);
    return load;
}

}  // namespace

std::string FormatResultsJson(const Results& results) {
    const RunDescription& run = results.run;
    // Stands in for the median run when there are no runs, so the top-level scenes come out as []
    // and the score is that of a default RunResults. It is a named local because median refers to
    // it until the file is built.
    const RunResults empty;
    // Binds without copying the run and its frame lists. The index is not checked, so medianRun
    // must be a valid position whenever runs is not empty.
    const RunResults& median = results.runs.empty() ? empty : results.runs[results.medianRun];
    ordered_json runs = ordered_json::array();
    // Runs are written in the order they are held, set-aside ones included with their reason. Demo
    // times and frame times are parallel lists, entry i of both being the same frame, and the
    // reader insists on equal lengths.
    for (const RunResults& r : results.runs)
        runs.push_back({{key::kScore, r.score},
                        {key::kScenes, ScenesToJson(r.scenes)},
                        {key::kLoad, {{key::kBefore, LoadToJson(r.before)}, {key::kAfter, LoadToJson(r.after)}}},
                        {key::kFrameTimes,
                         {{key::kDemoTime, KeptList(r.demoTimes, "%.2f")}, {key::kFrameMs, KeptList(r.frameMs, "%.4g")}}},
                        {key::kSetAside, r.setAside}});
    const RunSummary& s = results.summary;
    // Much of this is derived from the runs: the top-level scenes and score repeat the median run,
    // and the statistics are computed at this moment by DescribeRuns. The reader ignores the
    // summary and statistics, and a file with a run list gets its figures from that list.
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
        {key::kDrawn, {{key::kWidth, run.drawnWidth}, {key::kHeight, run.drawnHeight}}},
        {key::kLooseFiles, LooseFilesToJson(run.looseFiles)},
        {key::kScenes, ScenesToJson(median.scenes)},
        {key::kScore, median.score},
        {key::kRuns, runs},
        {key::kSummary,
         {{key::kRuns, s.runs}, {key::kMedian, Kept(s.median, "%.1f")}, {key::kMin, s.min}, {key::kMax, s.max},
          {key::kSpreadPercent, Kept(s.spreadPercent, "%.2f")}}},
        {key::kRunsRule,
         {{key::kMaxRuns, results.rule.maxRuns}, {key::kUntilSteady, results.rule.untilSteady},
          {key::kRsdPercent, Kept(results.rule.rsdPercent)}}},
        {key::kStopReason, results.stopReason},
        {key::kStatistics, StatisticsToJson(DescribeRuns(results.runs))},
    };
    // Bytes that are not UTF-8 (a command line may hold any) become U+FFFD.
    return file.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Expects a fresh Results, as ReadResultsFile hands over, because runs and loose files are
// appended and absent fields keep the values they came with. It reports failure by throwing and
// may leave results partly filled; the caller clears them.
void ParseResultsJson(const std::string& bytes, Results& results) {
    const json j = json::parse(bytes);
    RunDescription& run = results.run;
    if (!j.is_object()) NotAResultsFile("the top level", "is " + KindOf(j) + ", not an object");
    run.commandLine = Text(j, key::kCommandLine);
    run.glVendor = Text(j, key::kGlVendor);
    run.glRenderer = Text(j, key::kGlRenderer);
    run.glVersion = Text(j, key::kGlVersion);
    // The mode is required in files of every layout, and all four of its fields are strict, in
    // contrast to the descriptive texts around it, which may be missing or of the wrong kind.
    const json& mode = Need(j, "", key::kMode);
    const std::string modePath = Path("", key::kMode);
    run.width = NeedNumber<int>(mode, modePath, key::kWidth);
    run.height = NeedNumber<int>(mode, modePath, key::kHeight);
    run.colourBits = NeedNumber<int>(mode, modePath, key::kColourBits);
    run.fullScreen = NeedBool(mode, modePath, key::kFullScreen);
    run.clockSource = Text(j, key::kClock);
    run.programVersion = Text(j, key::kProgramVersion);
    // A missing section, or one that is not an object, is skipped as a whole. The contains test
    // has to come first because at() throws for a missing key.
    if (j.contains(key::kMachine) && j.at(key::kMachine).is_object()) {
        const json& m = j.at(key::kMachine);
        run.cpuModel = Text(m, key::kCpu);
        run.logicalCores = NumberOr(m, key::kLogicalCores, 0);
        // The type is spelled out because a bare 0 would make this an int.
        run.memoryMiB = NumberOr<int64_t>(m, key::kMemoryMiB, 0);
        run.kernel = Text(m, key::kKernel);
        run.distribution = Text(m, key::kDistribution);
    }
    if (j.contains(key::kSdl) && j.at(key::kSdl).is_object()) {
        run.videoDriver = Text(j.at(key::kSdl), key::kVideoDriver);
        run.audioDriver = Text(j.at(key::kSdl), key::kAudioDriver);
    }
    // A missing key means false, but one that is there must be a real boolean. The contains test
    // short-circuits so that NeedBool does not refuse files without the key.
    run.pacedSwaps = j.contains(key::kPacedSwaps) && NeedBool(j, "", key::kPacedSwaps);
    if (j.contains(key::kPack) && j.at(key::kPack).is_object()) {
        run.packSha256 = Text(j.at(key::kPack), key::kPackArchive);
        run.musicSha256 = Text(j.at(key::kPack), key::kPackMusic);
    }
    if (j.contains(key::kPackFiles) && j.at(key::kPackFiles).is_object()) {
        run.packPath = Text(j.at(key::kPackFiles), key::kPackArchive);
        run.musicPath = Text(j.at(key::kPackFiles), key::kPackMusic);
    }
    if (j.contains(key::kDrawn) && j.at(key::kDrawn).is_object()) {
        run.drawnWidth = NumberOr(j.at(key::kDrawn), key::kWidth, 0);
        run.drawnHeight = NumberOr(j.at(key::kDrawn), key::kHeight, 0);
    }
    // The list may be missing, but once present it is read strictly: one entry without its name,
    // size or hash rejects the whole file.
    if (j.contains(key::kLooseFiles)) {
        const json& loose = NeedArray(j, "", key::kLooseFiles);
        for (size_t i = 0; i < loose.size(); ++i) {
            const std::string where = Path(Path("", key::kLooseFiles), i);
            LooseFile f;
            f.name = NeedText(loose[i], where, key::kName);
            f.bytes = NeedNumber<int64_t>(loose[i], where, key::kBytes);
            f.sha256 = NeedText(loose[i], where, key::kSha256);
            run.looseFiles.push_back(f);
        }
    }
    if (j.contains(key::kRunsRule) && j.at(key::kRunsRule).is_object()) {
        const json& rule = j.at(key::kRunsRule);
        results.rule.maxRuns = NumberOr(rule, key::kMaxRuns, 1);
        // Stricter than its neighbours: value() falls back to false when the key is missing but
        // throws when the stored value is not a boolean, while NumberOr falls back in both cases.
        results.rule.untilSteady = rule.value(key::kUntilSteady, false);
        // The fallback is the value already in the rule, so a missing limit keeps the default that
        // Results sets.
        results.rule.rsdPercent = NumberOr(rule, key::kRsdPercent, results.rule.rsdPercent);
    }
    results.stopReason = Text(j, key::kStopReason);

    // The single-run layout takes its score and scenes from the top level and returns early,
    // leaving load, frame times and the set-aside reason empty. The score is required here,
    // whereas with a run list the top-level one is optional.
    if (!j.contains(key::kRuns)) {  // one run, as files always held it
        RunResults only;
        only.score = NeedNumber<int32_t>(j, "", key::kScore);
        only.scenes = ScenesFromJson(j, "");
        results.runs.push_back(std::move(only));
        return;
    }
    // The top-level score is the median run's, worked out again from the
    // runs; where it stands it must still be one.
    if (j.contains(key::kScore)) NeedNumber<int32_t>(j, "", key::kScore);
    const json& runs = NeedArray(j, "", key::kRuns);
    for (size_t i = 0; i < runs.size(); ++i) {
        const json& r = runs[i];
        const std::string where = Path(Path("", key::kRuns), i);
        RunResults one;
        one.score = NeedNumber<int32_t>(r, where, key::kScore);
        one.scenes = ScenesFromJson(r, where);
        // Frame times may be missing, which leaves both lists empty; if the object is there it
        // must hold both lists. By this point r is known to be an object, since reading its score
        // would have thrown otherwise.
        if (r.contains(key::kFrameTimes)) {
            const json& frames = Need(r, where, key::kFrameTimes);
            const std::string framesPath = Path(where, key::kFrameTimes);
            one.demoTimes = NeedFloats(frames, framesPath, key::kDemoTime);
            one.frameMs = NeedFloats(frames, framesPath, key::kFrameMs);
            // Both lists are indexed by frame, so with unequal lengths some frame times would have
            // no demo time, or the other way round.
            if (one.demoTimes.size() != one.frameMs.size())
                NotAResultsFile(framesPath, "holds lists of unequal length");
        }
        one.before = LoadFromJson(r, key::kBefore);
        one.after = LoadFromJson(r, key::kAfter);
        // A missing reason reads as empty, which means the run counts.
        one.setAside = Text(r, key::kSetAside);
        results.runs.push_back(std::move(one));
    }
    // An empty list is refused, so on a normal return results holds at least one run for
    // SummariseResults to work on.
    if (results.runs.empty()) NotAResultsFile(Path("", key::kRuns), "is empty");
}

}  // namespace instruments
