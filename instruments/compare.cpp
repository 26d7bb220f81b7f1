#include "instruments/compare.h"

#include "core/data_files.h"
#include "core/printable.h"
#include "instruments/file_digest.h"
#include "instruments/machine.h"
#include "instruments/statistics.h"
#include "shell/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace instruments {

namespace {


// Text right-aligned in a column, and left-aligned (a name); text as wide as
// its column or wider keeps one blank after it, so the row goes on, only
// out of line.
std::string Column(const std::string& text, size_t width) {
    return text.size() >= width ? text + " " : std::string(width - text.size(), ' ') + text;
}

std::string LeftColumn(const std::string& text, size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string Number(size_t index) {
    std::string number = "[";
    number += std::to_string(index + 1);
    return number + "]";
}

const RunResults& MedianRunOf(const ComparedFile& file) { return file.results.runs[file.results.medianRun]; }

// The mode with how it was shown: "640x480x32 windowed".
std::string ModeAndScreen(const RunDescription& run) {
    return ModeSize(run) + (run.fullScreen ? " full screen" : " windowed");
}

// "[2] b.json": a file's number and name. Text from the files (names,
// renderers, scenes, digests) reaches the console through Printable.
std::string Named(size_t index, const ComparedFile& file) { return Number(index) + " " + core::Printable(file.name); }

std::string Short(const std::string& digest) { return digest.empty() ? "unknown" : core::Printable(digest.substr(0, 12)); }

// Frames per second over all frames of each run that has frame times.
std::vector<double> AllFrames(const Results& results) {
    // The result can be shorter than the list of runs, even empty, and its places don't match run
    // numbers. Callers must check its size rather than the number of runs.
    std::vector<double> fps;
    for (const RunResults& r : results.runs)
        if (!r.frameMs.empty()) fps.push_back(AllFramesFps(r));
    return fps;
}

std::string FileLine(size_t index, const ComparedFile& file) {
    const RunDescription& run = file.results.run;
    const std::string renderer = run.glRenderer.empty() ? "unknown renderer" : core::Printable(run.glRenderer);
    std::string line = Named(index, file) + ": " + renderer + ", " + ModeAndScreen(run) + ", " + core::Printable(run.clockSource);
    if (!run.cpuModel.empty()) line += ", " + core::Printable(run.cpuModel);
    const RunSummary& s = file.results.summary;
    const std::vector<double> fps = AllFrames(file.results);
    if (s.runs > 1 && IsCapture(run) && fps.size() > 1) {
        // Every run of a capture has the same score: its speed is what varies.
        const Spread spread = Describe(fps);
        const double most = *std::max_element(fps.begin(), fps.end()), least = *std::min_element(fps.begin(), fps.end());
        line += " (" + std::to_string(s.runs) + " runs, frames per second over all frames spread " +
                FigureText(spread.median > 0 ? 100 * (most - least) / spread.median : 0, "%.1f") +
                " %; median run by frames per second shown)";
    } else if (s.runs > 1) {
        line += " (" + std::to_string(s.runs) + " runs, spread " + FigureText(s.spreadPercent, "%.1f") + " %; median run shown)";
    }
    return line + "\n";
}

// A file's scenes by name: the scene of each run that holds the name (the
// run's first of that name, where a file edited by hand repeats one), in
// the runs' order, and the median run's. Looked up by name, so that a file
// of many scenes costs its size and no more.
struct NamedScene {
    std::vector<const SceneResult*> runs;
    const SceneResult* median = nullptr;
    size_t lastRun = 0;  // the run that added the last of `runs`
};
using ScenesByName = std::unordered_map<std::string_view, NamedScene>;

ScenesByName IndexScenes(const Results& results) {
    ScenesByName index;
    for (size_t r = 0; r < results.runs.size(); ++r)
        for (const SceneResult& scene : results.runs[r].scenes) {
            NamedScene& named = index[scene.name];
            if (!named.runs.empty() && named.lastRun == r) continue;
            named.runs.push_back(&scene);
            named.lastRun = r;
            if (r == results.medianRun) named.median = &scene;
        }
    return index;
}

std::vector<ScenesByName> IndexScenes(const std::vector<ComparedFile>& files) {
    std::vector<ScenesByName> indexes;
    for (const ComparedFile& file : files) indexes.push_back(IndexScenes(file.results));
    return indexes;
}

const NamedScene* Find(const ScenesByName& index, const std::string& name) {
    const auto it = index.find(name);
    return it == index.end() ? nullptr : &it->second;
}

const SceneResult* MedianScene(const ScenesByName& index, const std::string& name) {
    const NamedScene* named = Find(index, name);
    return named ? named->median : nullptr;
}

// The scenes as rows: the program's that any file holds, in the order the
// timeline plays them, then the others in the order the files hold them.
// Scenes pair by name, never by their place.
std::vector<std::string> SceneNames(const std::vector<ComparedFile>& files, const std::vector<ScenesByName>& scenes) {
    std::vector<std::string> names;
    std::unordered_set<std::string_view> seen;
    for (const effects::SceneIndex s : shell::kScenesInTimelineOrder) {
        const std::string name(effects::kScenes[s].name);
        seen.insert(effects::kScenes[s].name);
        if (std::any_of(scenes.begin(), scenes.end(), [&](const ScenesByName& file) { return Find(file, name); }))
            names.push_back(name);
    }
    for (const ComparedFile& file : files)
        for (const RunResults& run : file.results.runs)
            for (const SceneResult& scene : run.scenes)
                if (seen.insert(scene.name).second) names.push_back(scene.name);
    return names;
}

}  // namespace

std::string FormatComparison(const std::vector<ComparedFile>& files) {
    constexpr size_t kName = 14, kFps = 10, kRatio = 8, kP99 = 9;
    std::string table;
    for (size_t f = 0; f < files.size(); ++f) table += FileLine(f, files[f]);
    table += "\n" + LeftColumn("scene", kName);
    for (size_t f = 0; f < files.size(); ++f) {
        table += Column(Number(f) + " fps", kFps);
        if (f > 0) table += Column("ratio", kRatio);
        table += Column("p99 ms", kP99);
    }
    table += "\n";
    const std::vector<ScenesByName> scenes = IndexScenes(files);
    for (const std::string& name : SceneNames(files, scenes)) {
        table += LeftColumn(core::Printable(name), kName);
        const SceneResult* base = MedianScene(scenes.front(), name);
        for (size_t f = 0; f < files.size(); ++f) {
            const SceneResult* r = MedianScene(scenes[f], name);
            table += Column(r ? FigureText(r->fps, "%.1f") : "-", kFps);
            if (f > 0) table += Column(r && base && base->fps > 0 ? FigureText(r->fps / base->fps, "%.3f") : "-", kRatio);
            table += Column(r ? FigureText(r->p99Ms, "%.1f") : "-", kP99);
        }
        table += "\n";
    }
    table += LeftColumn("score", kName);
    const int32_t firstScore = MedianRunOf(files.front()).score;
    for (size_t f = 0; f < files.size(); ++f) {
        const int32_t score = MedianRunOf(files[f]).score;
        table += Column(std::to_string(score), kFps);
        // A capture's score counts the frames of its grid: no ratio says anything of speed.
        const bool comparable = !IsCapture(files.front().results.run) && !IsCapture(files[f].results.run);
        if (f > 0)
            table += Column(firstScore != 0 && comparable ? FigureText(static_cast<double>(score) / firstScore, "%.3f") : "-",
                            kRatio);
        table += std::string(kP99, ' ');
    }
    while (!table.empty() && table.back() == ' ') table.pop_back();
    return table + "\n";
}

MachineLoadSummary SummariseLoad(const Results& results) {
    MachineLoadSummary s;
    std::vector<double> before, after, means;
    double stolen = 0, runSeconds = 0;  // over the runs whose steal and hours are both known
    for (const RunResults& r : results.runs) {
        if (r.before.loadAverage) before.push_back(*r.before.loadAverage);
        if (r.after.loadAverage) after.push_back(*r.after.loadAverage);
        if (r.before.loadAverage && r.after.loadAverage)
            means.push_back((*r.before.loadAverage + *r.after.loadAverage) / 2);
        if (r.before.stealSeconds && r.after.stealSeconds) {
            const double steal = std::max(0.0, *r.after.stealSeconds - *r.before.stealSeconds);
            s.stealSeconds = s.stealSeconds.value_or(0) + steal;
            const std::optional<int64_t> start = UtcSeconds(r.before.utc), end = UtcSeconds(r.after.utc);
            if (start && end && *end > *start) stolen += steal, runSeconds += static_cast<double>(*end - *start);
        }
        for (const std::string* utc : {&r.before.utc, &r.after.utc}) {
            const std::optional<int64_t> seconds = UtcSeconds(*utc);
            if (!seconds) continue;
            if (!s.firstUtc || *seconds < *s.firstUtc) s.firstUtc = seconds, s.firstUtcText = *utc;
            if (!s.lastUtc || *seconds > *s.lastUtc) s.lastUtc = seconds, s.lastUtcText = *utc;
        }
    }
    if (!before.empty()) s.before = Median(before);
    if (!after.empty()) s.after = Median(after);
    if (!means.empty()) s.mean = Median(means);
    if (runSeconds > 0) s.stealShare = stolen / (runSeconds * std::max(1, results.run.logicalCores));
    return s;
}

namespace {

// The load a set ran under, as its load line shows it.
std::optional<double> LoadFigure(const MachineLoadSummary& s) {
    if (s.mean) return s.mean;
    return s.after ? s.after : s.before;
}

std::string SharePercent(double share) { return FigureText(100 * share, "%.2f") + " %"; }

}  // namespace

std::string BusierMark(const MachineLoadSummary& a, const MachineLoadSummary& b, const std::string& nameA,
                       const std::string& nameB) {
    const std::optional<double> loadA = LoadFigure(a), loadB = LoadFigure(b);
    if (loadA && loadB && std::fabs(*loadB - *loadA) >= kBusierLoad) {
        const bool second = *loadB > *loadA;
        return "(the machine was busier during " + (second ? nameB : nameA) + ": load " +
               FigureText(second ? *loadB : *loadA, "%.2f") + " against " + FigureText(second ? *loadA : *loadB, "%.2f") + ")";
    }
    // Steal as a share of the time the runs took: five runs steal five times
    // what one run does at the same rate.
    if (a.stealShare && b.stealShare && std::fabs(*b.stealShare - *a.stealShare) >= kBusierStealShare) {
        const bool second = *b.stealShare > *a.stealShare;
        return "(the machine was busier during " + (second ? nameB : nameA) + ": steal " +
               SharePercent(second ? *b.stealShare : *a.stealShare) + " against " +
               SharePercent(second ? *a.stealShare : *b.stealShare) + " of the processors' time)";
    }
    return "";
}

namespace {

// "2026-12-17T02:20:24Z" as "2026-12-17 02:20:24".
std::string UtcText(const std::string& utc) {
    std::string text = utc;
    if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
    if (!text.empty() && text.back() == 'Z') text.pop_back();
    return text;
}

// Shows at most two units and drops the rest: 125 gives "2 min 5 s", and 3725 gives "1 h 2 min"
// without its 5 seconds. Expects a value that is not negative, which the caller ensures by
// subtracting the earlier time from the later.
std::string Duration(int64_t seconds) {
    if (seconds < 60) return std::to_string(seconds) + " s";
    if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds / 60 % 60) + " min";
}

std::string LoadLine(size_t index, const ComparedFile& file, const MachineLoadSummary& s) {
    std::string line = Number(index) + " ";
    if (!s.before && !s.after) {
        line += "load not recorded";
    } else {
        line += "load " + (s.before ? FigureText(*s.before, "%.2f") : std::string("-")) + " before, " +
                (s.after ? FigureText(*s.after, "%.2f") : std::string("-")) + " after";
        if (s.mean) line += ", " + FigureText(*s.mean, "%.2f") + " mean";
    }
    if (s.stealSeconds) line += ", steal " + FigureText(*s.stealSeconds, "%.2f") + " s";
    if (s.stealShare) line += ", " + SharePercent(*s.stealShare) + " of the processors' time";
    const size_t runs = file.results.runs.size();
    line += " (" + std::to_string(runs) + (runs == 1 ? " run" : " runs");
    if (s.firstUtc && s.lastUtc) {
        // The end's date only when it is another day.
        const std::string first = UtcText(core::Printable(s.firstUtcText)), last = UtcText(core::Printable(s.lastUtcText));
        const bool sameDay = first.compare(0, 11, last, 0, 11) == 0;
        line += ", " + first + " to " + (sameDay ? last.substr(std::min<size_t>(11, last.size())) : last) + " UTC";
    }
    return line + ")\n";
}

}  // namespace

std::string FormatMachineLoad(const std::vector<ComparedFile>& files) {
    std::string text = "The machine's load: the one-minute load average before and after each run and the mean "
                       "of the two (each the median of the runs), the steal time over them and its share of the "
                       "processors' time they took:\n";
    std::vector<MachineLoadSummary> loads;
    for (size_t f = 0; f < files.size(); ++f) {
        loads.push_back(SummariseLoad(files[f].results));
        text += LoadLine(f, files[f], loads.back());
    }
    const MachineLoadSummary& a = loads.front();
    for (size_t f = 1; f < files.size(); ++f) {
        const MachineLoadSummary& b = loads[f];
        const std::string number = Number(f);
        // The same bytes are the same runs, whatever the file is called.
        if (!files[f].sha256.empty() && files[f].sha256 == files.front().sha256) {
            text += number + " is the same file as [1] (the same bytes, SHA-256 " + Short(files[f].sha256) +
                    "): its runs are [1]'s own, not a second set\n";
            continue;
        }
        if (a.firstUtc && a.lastUtc && b.firstUtc && b.lastUtc) {
            if (*b.firstUtc > *a.lastUtc || *a.firstUtc > *b.lastUtc) {
                const bool after = *b.firstUtc > *a.lastUtc;
                const int64_t gap = after ? *b.firstUtc - *a.lastUtc : *a.firstUtc - *b.lastUtc;
                text += number + " was played " + (after ? "after" : "before") + " [1], not interleaved with it: " +
                        Duration(gap) + " between them; what changed on the machine meanwhile weighs on one side "
                        "only (--ab interleaves the runs)\n";
            } else {
                text += number + " and [1] were played at the same time (side by side or interleaved)\n";
            }
        }
        const std::string mark = BusierMark(a, b, "[1]", number);
        if (!mark.empty())
            text += number + " against [1]: " + mark.substr(1, mark.size() - 2) +
                    ": its verdicts may be the machine's, and are marked\n";
    }
    return text;
}

namespace {

// The figure of each run that holds the scene.
std::vector<double> SceneFps(const NamedScene& scene) {
    std::vector<double> fps;
    for (const SceneResult* run : scene.runs) fps.push_back(run->fps);
    return fps;
}

std::vector<double> Scores(const Results& results) {
    std::vector<double> scores;
    for (const RunResults& r : results.runs) scores.push_back(r.score);
    return scores;
}

// The names' column: 16 wide, or as wide as the heading "[N] against [1]"
// needs, so that a hundred files and more still line up.
constexpr size_t kRunsName = 16;

// One row: the runs of each side, the ratio, its interval, the rank test's
// p and the verdict, marked when the machine was busier on one side.
std::string RunsRow(const std::string& name, size_t nameWidth, const std::vector<double>& a,
                    const std::vector<double>& b, const std::string& nameB, const std::string& mark) {
    std::string row = LeftColumn(core::Printable(name), nameWidth);
    row += Column(std::to_string(a.size()) + "/" + std::to_string(b.size()), 7);
    const Comparison c = CompareRuns(a, b);
    if (a.empty() || b.empty() || c.ratio <= 0) return row + Column("-", 8) + "   no figures to compare\n";
    row += Column(FigureText(c.ratio, "%.3f"), 8);
    row += Column(c.ci95 ? FigureText(c.ci95->low, "%.3f") + " - " + FigureText(c.ci95->high, "%.3f") : "too few runs", 16);
    row += Column(c.test ? FigureText(c.test->p, "%.3f") : "-", 8);
    return row + "   " + VerdictText(c, "[1]", nameB) + (mark.empty() ? "" : " " + mark) + "\n";
}

}  // namespace

std::string FormatRunComparison(const std::vector<ComparedFile>& files) {
    std::string text =
        "Over the runs, against [1]: the ratio (the median of the ratios of every pair of runs, above 1 is faster),\n"
        "its 95 % interval and the p of the same rank test (Mann-Whitney U); the interval decides the verdict:\n"
        "faster or slower where it excludes 1, and differences under " +
        FigureText(100 * kNoiseBand, "%.0f") + " % are noise\n";
    const Results& first = files.front().results;
    const MachineLoadSummary firstLoad = SummariseLoad(first);
    const std::vector<ScenesByName> scenes = IndexScenes(files);
    const std::vector<std::string> names = SceneNames(files, scenes);
    for (size_t f = 1; f < files.size(); ++f) {
        const Results& other = files[f].results;
        const std::string number = Number(f);
        const std::string mark = BusierMark(firstLoad, SummariseLoad(other), "[1]", number);
        const std::string label = number + " against [1]";
        const size_t nameWidth = std::max(kRunsName, label.size() + 1);
        text += "\n";
        text += LeftColumn(label, nameWidth);
        text += Column("runs", 7) + Column("ratio", 8) + Column("95 % interval", 16) + Column("p", 8);
        text += "   verdict\n";
        for (const std::string& name : names) {
            const NamedScene *inFirst = Find(scenes.front(), name), *inOther = Find(scenes[f], name);
            if (inFirst && inOther)
                text += RunsRow(name, nameWidth, SceneFps(*inFirst), SceneFps(*inOther), number, mark);
            else if (inFirst || inOther)
                text += LeftColumn(core::Printable(name), nameWidth) + "not compared: only " + (inFirst ? "[1]" : number) +
                        " has this scene\n";
        }
        const bool captureA = IsCapture(first.run), captureB = IsCapture(other.run);
        const std::string gridScore = "a capture's score counts the frames of its fixed grid, not speed";
        if (!captureA && !captureB) {
            text += RunsRow("score", nameWidth, Scores(first), Scores(other), number, mark);
        } else if (captureA && captureB) {
            text += RunsRow("all frames", nameWidth, AllFrames(first), AllFrames(other), number, mark);
            text += "score: " + gridScore + ": the captures are compared by their frame times (all frames, frames "
                    "per second)\n";
        } else {
            // One line refusing the score, naming which side is which.
            text += "score: not compared: ";
            text += Named(f, files[f]) + (captureB ? " is a capture" : " is a real-time run");
            text += " and " + Named(0, files.front()) + (captureB ? " a real-time run" : " a capture");
            text += "; " + gridScore + "\n";
        }
    }
    return text;
}

namespace {

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string LooseFilesText(const std::vector<LooseFile>& files) {
    if (files.empty()) return "none";
    std::string text;
    for (const LooseFile& f : files) text += (text.empty() ? "" : ", ") + core::Printable(LooseFileText(f));
    return text;
}

// Unknown scenes a file's warnings name one by one; the rest are counted.
constexpr size_t kUnknownScenesNamed = 5;

// Matches the name exactly, case included, against the program's own scene table.
bool KnownScene(const std::string& name) {
    for (const auto& scene : effects::kScenes)
        if (scene.name == name) return true;
    return false;
}

// The clock is told by its kind, and a fixed step's by its rate as well; the
// words decide only for a file that records no kind.
bool SameClock(const RunDescription& a, const RunDescription& b) {
    if (!a.clockKind || !b.clockKind) return a.clockSource == b.clockSource;
    if (*a.clockKind != *b.clockKind) return false;
    return *a.clockKind != shell::ClockKind::kFixedStep || a.fixedStepFps == b.fixedStepFps;
}

// A clock in the words of its kind where both files record kinds, else in
// each file's own words.
std::string ClockText(const RunDescription& run, bool byKind) {
    if (!byKind) return core::Printable(run.clockSource);
    return shell::ClockWords({*run.clockKind, run.fixedStepFps});
}

}  // namespace

std::vector<std::string> ComparisonWarnings(const std::vector<ComparedFile>& files) {
    std::vector<std::string> warnings;
    const RunDescription& a = files.front().results.run;
    for (size_t f = 1; f < files.size(); ++f) {
        const RunDescription& b = files[f].results.run;
        const std::string who = "warning: " + Named(f, files[f]) + " against " + Named(0, files.front()) + ": ";
        if (a.packSha256.empty() || b.packSha256.empty())
            warnings.push_back(who + "the asset pack is not recorded (no " + core::kPackFileName +
                               " in the run, or a results file of an earlier version): scores are comparable only "
                               "on the same pack");
        else if (a.packSha256 != b.packSha256 || a.musicSha256 != b.musicSha256)
            warnings.push_back(who + "another asset pack (" + core::kPackFileName + " " + Short(b.packSha256) +
                               " against " + Short(a.packSha256) + ", " + core::kMusicFileName + " " +
                               Short(b.musicSha256) + " against " + Short(a.musicSha256) + ")");
        if (a.looseFiles != b.looseFiles)
            warnings.push_back(who + "other loose asset files read in place of the pack's members (" +
                               LooseFilesText(b.looseFiles) + " against " + LooseFilesText(a.looseFiles) + ")");
        if (ModeAndScreen(a) != ModeAndScreen(b))
            warnings.push_back(who + "another mode (" + ModeAndScreen(b) + " against " + ModeAndScreen(a) + ")");
        // A drawn size that differs from its mode on either side: the mode's warning does not tell it.
        const bool drawnKnown = a.drawnWidth > 0 && b.drawnWidth > 0;
        const bool drawnAsMode = a.drawnWidth == a.width && a.drawnHeight == a.height && b.drawnWidth == b.width &&
                                 b.drawnHeight == b.height;
        if (drawnKnown && !drawnAsMode && (a.drawnWidth != b.drawnWidth || a.drawnHeight != b.drawnHeight))
            warnings.push_back(who + "another drawn size (" + SizeText(b.drawnWidth, b.drawnHeight) + " against " +
                               SizeText(a.drawnWidth, a.drawnHeight) + ": the part of the picture that reached the "
                               "window)");
        if (a.glRenderer != b.glRenderer || a.glVersion != b.glVersion)
            warnings.push_back(who + "another renderer (" + core::Printable(b.glRenderer) + ", " + core::Printable(b.glVersion) +
                               " against " + core::Printable(a.glRenderer) + ", " + core::Printable(a.glVersion) + ")");
        if (!a.programVersion.empty() && !b.programVersion.empty() && a.programVersion != b.programVersion)
            warnings.push_back(who + "another program version (" + core::Printable(b.programVersion) + " against " +
                               core::Printable(a.programVersion) +
                               ")");
        if (a.pacedSwaps != b.pacedSwaps)
            warnings.push_back(who + "paced swaps " + (b.pacedSwaps ? "on" : "off") + " against " +
                               (a.pacedSwaps ? "on" : "off") + " (a paced run waits for the display)");
        if (!SameClock(a, b))
            warnings.push_back(who + "another clock (" + ClockText(b, a.clockKind && b.clockKind) + " against " +
                               ClockText(a, a.clockKind && b.clockKind) + ")");
    }
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string who = "warning: " + Named(f, files[f]) + ": ";
        // The runs a disturbance moved count in no figure of the file's.
        if (files[f].runsSetAside > 0)
            warnings.push_back(who + std::to_string(files[f].runsSetAside) +
                               (files[f].runsSetAside == 1 ? " run" : " runs") +
                               " that --runs=auto set aside as disturbed " + (files[f].runsSetAside == 1 ? "is" : "are") +
                               " left out of the comparison");
        // A set stopped before its end keeps the runs it finished.
        const std::string& stopped = files[f].results.stopReason;
        if (stopped.rfind(kStoppedReason, 0) == 0)
            warnings.push_back(who + core::Printable(stopped) + ": the set holds only the runs it finished, fewer than it "
                               "was asked to play, and its verdicts rest on them alone");
        // Scenes this program does not know: a file of another program, or
        // edited. The first few by name, the rest counted.
        std::unordered_set<std::string_view> unknown;
        for (const RunResults& run : files[f].results.runs)
            for (const SceneResult& scene : run.scenes) {
                const bool added = !KnownScene(scene.name) && unknown.insert(scene.name).second;
                if (added && unknown.size() <= kUnknownScenesNamed)
                    warnings.push_back(who + "an unknown scene \"" + core::Printable(scene.name) +
                                       "\", not one of this program's");
            }
        if (unknown.size() > kUnknownScenesNamed)
            warnings.push_back(who + "and " + std::to_string(unknown.size() - kUnknownScenesNamed) +
                               " more unknown scenes");
    }
    return warnings;
}

namespace {

// Reads every file; false after one line naming the first that cannot be read.
bool ReadFiles(const std::vector<std::string>& paths, std::vector<ComparedFile>& files) {
    for (const std::string& path : paths) {
        ComparedFile file{path, {}};
        std::string error;
        if (!ReadResultsFile(path, file.results, error)) {
            std::fprintf(stderr, "quorvel: compare: %s\n", core::Printable(error).c_str());
            return false;
        }
        file.sha256 = FileSha256(path);
        file.runsSetAside = LeaveOutSetAsideRuns(file.results);
        files.push_back(std::move(file));
    }
    return true;
}

}  // namespace

int RunComparison(const std::vector<std::string>& paths, const std::string& chartPath) {
    std::vector<ComparedFile> files;
    if (!ReadFiles(paths, files)) return 1;
    std::string text = FormatComparison(files) + "\n" + FormatMachineLoad(files) + "\n" + FormatRunComparison(files);
    const std::vector<std::string> warnings = ComparisonWarnings(files);
    if (!warnings.empty()) text += "\n";
    for (const std::string& w : warnings) text += w + "\n";
    // Every file's text was made printable where it was taken; this is the
    // net under it, should a field ever be printed without.
    std::fputs(core::Printable(text, true).c_str(), stdout);
    std::fflush(stdout);
    if (!chartPath.empty() && !DrawComparisonChart(files, chartPath)) return 1;
    return 0;
}

}  // namespace instruments
