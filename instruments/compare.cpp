#include "instruments/compare.h"

#include "core/data_files.h"
#include "instruments/machine.h"
#include "instruments/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace instruments {

namespace {

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Column(const std::string& text, int width) {
    return text.size() >= static_cast<size_t>(width) ? text + " " : std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

std::string Number(size_t index) { return "[" + std::to_string(index + 1) + "]"; }

const RunResults& Median(const ComparedFile& file) { return file.results.runs[file.results.medianRun]; }

std::string ModeText(const RunDescription& run) {
    return std::to_string(run.width) + "x" + std::to_string(run.height) + "x" + std::to_string(run.colourBits) +
           (run.fullScreen ? " full screen" : " windowed");
}

std::string Short(const std::string& digest) { return digest.empty() ? "unknown" : digest.substr(0, 12); }

// Frames per second over all frames of each run that has frame times.
std::vector<double> AllFrames(const Results& results) {
    std::vector<double> fps;
    for (const RunResults& r : results.runs)
        if (!r.frameMs.empty()) fps.push_back(AllFramesFps(r));
    return fps;
}

std::string FileLine(size_t index, const ComparedFile& file) {
    const RunDescription& run = file.results.run;
    std::string line = Number(index) + " " + file.name + ": " +
                       (run.glRenderer.empty() ? "unknown renderer" : run.glRenderer) + ", " + ModeText(run) + ", " +
                       run.clockSource;
    if (!run.cpuModel.empty()) line += ", " + run.cpuModel;
    const RunSummary& s = file.results.summary;
    const std::vector<double> fps = AllFrames(file.results);
    if (s.runs > 1 && IsCapture(run) && fps.size() > 1) {
        // Every run of a capture has the same score: its speed is what varies.
        const Spread spread = Describe(fps);
        const double most = *std::max_element(fps.begin(), fps.end()), least = *std::min_element(fps.begin(), fps.end());
        line += " (" + std::to_string(s.runs) + " runs, frames per second over all frames spread " +
                Format("%.1f", spread.median > 0 ? 100 * (most - least) / spread.median : 0) +
                " %; median run by frames per second shown)";
    } else if (s.runs > 1) {
        line += " (" + std::to_string(s.runs) + " runs, spread " + Format("%.1f", s.spreadPercent) + " %; median run shown)";
    }
    return line + "\n";
}

// The scenes as rows: those of the first file in its order, then those
// only later files hold. Scenes pair by name, never by their place.
std::vector<std::string> SceneNames(const std::vector<ComparedFile>& files) {
    std::vector<std::string> names;
    for (const ComparedFile& file : files)
        for (const RunResults& run : file.results.runs)
            for (const SceneResult& scene : run.scenes)
                if (std::find(names.begin(), names.end(), scene.name) == names.end()) names.push_back(scene.name);
    return names;
}

const SceneResult* FindScene(const RunResults& run, const std::string& name) {
    for (const SceneResult& scene : run.scenes)
        if (scene.name == name) return &scene;
    return nullptr;
}

bool HasScene(const Results& results, const std::string& name) {
    for (const RunResults& run : results.runs)
        if (FindScene(run, name)) return true;
    return false;
}

}  // namespace

std::string FormatComparison(const std::vector<ComparedFile>& files) {
    constexpr int kName = 14, kFps = 10, kRatio = 8, kP99 = 9;
    std::string table;
    for (size_t f = 0; f < files.size(); ++f) table += FileLine(f, files[f]);
    table += "\nscene" + std::string(kName - 5, ' ');
    for (size_t f = 0; f < files.size(); ++f) {
        table += Column(Number(f) + " fps", kFps);
        if (f > 0) table += Column("ratio", kRatio);
        table += Column("p99 ms", kP99);
    }
    table += "\n";
    for (const std::string& name : SceneNames(files)) {
        table += name + std::string(static_cast<size_t>(kName) - std::min<size_t>(name.size(), kName - 1), ' ');
        const SceneResult* base = FindScene(Median(files.front()), name);
        for (size_t f = 0; f < files.size(); ++f) {
            const SceneResult* r = FindScene(Median(files[f]), name);
            table += Column(r ? Format("%.1f", r->fps) : "-", kFps);
            if (f > 0) table += Column(r && base && base->fps > 0 ? Format("%.3f", r->fps / base->fps) : "-", kRatio);
            table += Column(r ? Format("%.1f", r->p99Ms) : "-", kP99);
        }
        table += "\n";
    }
    table += "score" + std::string(kName - 5, ' ');
    const int32_t firstScore = Median(files.front()).score;
    for (size_t f = 0; f < files.size(); ++f) {
        const int32_t score = Median(files[f]).score;
        table += Column(std::to_string(score), kFps);
        // A capture's score counts the frames of its grid: no ratio says anything of speed.
        const bool comparable = !IsCapture(files.front().results.run) && !IsCapture(files[f].results.run);
        if (f > 0)
            table += Column(firstScore != 0 && comparable ? Format("%.3f", static_cast<double>(score) / firstScore) : "-",
                            kRatio);
        table += std::string(kP99, ' ');
    }
    while (!table.empty() && table.back() == ' ') table.pop_back();
    return table + "\n";
}

MachineLoadSummary SummariseLoad(const Results& results) {
    MachineLoadSummary s;
    std::vector<double> before, after, middle;
    for (const RunResults& r : results.runs) {
        if (r.before.loadAverage) before.push_back(*r.before.loadAverage);
        if (r.after.loadAverage) after.push_back(*r.after.loadAverage);
        if (r.before.loadAverage && r.after.loadAverage)
            middle.push_back((*r.before.loadAverage + *r.after.loadAverage) / 2);
        if (r.before.stealSeconds && r.after.stealSeconds) {
            s.stealSeconds = s.stealSeconds.value_or(0) + std::max(0.0, *r.after.stealSeconds - *r.before.stealSeconds);
        }
        for (const std::string* utc : {&r.before.utc, &r.after.utc}) {
            const std::optional<int64_t> seconds = UtcSeconds(*utc);
            if (!seconds) continue;
            if (!s.firstUtc || *seconds < *s.firstUtc) s.firstUtc = seconds, s.firstUtcText = *utc;
            if (!s.lastUtc || *seconds > *s.lastUtc) s.lastUtc = seconds, s.lastUtcText = *utc;
        }
    }
    if (!before.empty()) s.before = Describe(before).median;
    if (!after.empty()) s.after = Describe(after).median;
    if (!middle.empty()) s.load = Describe(middle).median;
    else if (s.before || s.after) s.load = s.after ? s.after : s.before;
    return s;
}

std::string BusierMark(const MachineLoadSummary& a, const MachineLoadSummary& b, const std::string& nameA,
                       const std::string& nameB) {
    if (a.load && b.load && std::fabs(*b.load - *a.load) >= kBusierLoad) {
        const bool second = *b.load > *a.load;
        return "(the machine was busier during " + (second ? nameB : nameA) + ": load " +
               Format("%.1f", second ? *b.load : *a.load) + " against " + Format("%.1f", second ? *a.load : *b.load) +
               ")";
    }
    const double stealA = a.stealSeconds.value_or(0), stealB = b.stealSeconds.value_or(0);
    if ((a.stealSeconds || b.stealSeconds) && std::fabs(stealB - stealA) >= kBusierSteal) {
        const bool second = stealB > stealA;
        return "(the machine was busier during " + (second ? nameB : nameA) + ": steal " +
               Format("%.2f", second ? stealB : stealA) + " s against " + Format("%.2f", second ? stealA : stealB) +
               " s)";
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
        line += "load " + (s.before ? Format("%.2f", *s.before) : std::string("-")) + " before, " +
                (s.after ? Format("%.2f", *s.after) : std::string("-")) + " after";
    }
    if (s.stealSeconds) line += ", steal " + Format("%.2f", *s.stealSeconds) + " s";
    const size_t runs = file.results.runs.size();
    line += " (" + std::to_string(runs) + (runs == 1 ? " run" : " runs");
    if (s.firstUtc && s.lastUtc) {
        // The end's date only when it is another day.
        const std::string first = UtcText(s.firstUtcText), last = UtcText(s.lastUtcText);
        const bool sameDay = first.compare(0, 11, last, 0, 11) == 0;
        line += ", " + first + " to " + (sameDay ? last.substr(std::min<size_t>(11, last.size())) : last) + " UTC";
    }
    return line + ")\n";
}

}  // namespace

std::string FormatMachineLoad(const std::vector<ComparedFile>& files) {
    std::string text = "The machine's load: the one-minute load average before and after each run (the median of "
                       "the runs), the steal time over them:\n";
    std::vector<MachineLoadSummary> loads;
    for (size_t f = 0; f < files.size(); ++f) {
        loads.push_back(SummariseLoad(files[f].results));
        text += LoadLine(f, files[f], loads.back());
    }
    const MachineLoadSummary& a = loads.front();
    for (size_t f = 1; f < files.size(); ++f) {
        const MachineLoadSummary& b = loads[f];
        const std::string number = Number(f);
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
std::vector<double> SceneFps(const Results& results, const std::string& name) {
    std::vector<double> fps;
    for (const RunResults& r : results.runs)
        if (const SceneResult* scene = FindScene(r, name)) fps.push_back(scene->fps);
    return fps;
}

std::vector<double> Scores(const Results& results) {
    std::vector<double> scores;
    for (const RunResults& r : results.runs) scores.push_back(r.score);
    return scores;
}

// One row: the runs of each side, the ratio, its interval, the rank test's
// p and the verdict, marked when the machine was busier on one side.
constexpr int kRunsName = 16;

std::string RowName(const std::string& name) {
    return name + std::string(static_cast<size_t>(kRunsName) - std::min<size_t>(name.size(), kRunsName - 1), ' ');
}

std::string RunsRow(const std::string& name, const std::vector<double>& a, const std::vector<double>& b,
                    const std::string& nameB, const std::string& mark) {
    std::string row = RowName(name);
    row += Column(std::to_string(a.size()) + "/" + std::to_string(b.size()), 7);
    const Comparison c = CompareRuns(a, b);
    if (a.empty() || b.empty() || c.ratio <= 0) return row + Column("-", 8) + "   no figures to compare\n";
    row += Column(Format("%.3f", c.ratio), 8);
    row += Column(c.ci95 ? Format("%.3f", c.ci95->low) + " - " + Format("%.3f", c.ci95->high) : "too few runs", 16);
    row += Column(c.test ? Format("%.3f", c.test->p) : "-", 8);
    return row + "   " + VerdictText(c, "[1]", nameB) + (mark.empty() ? "" : " " + mark) + "\n";
}

}  // namespace

std::string FormatRunComparison(const std::vector<ComparedFile>& files) {
    std::string text =
        "Over the runs, against [1]: the ratio (the median of the ratios of every pair of runs, above 1 is faster),\n"
        "its 95 % interval and the p of the same rank test (Mann-Whitney U); the interval decides the verdict:\n"
        "faster or slower where it excludes 1, and differences under " +
        Format("%.0f", 100 * kNoiseBand) + " % are noise\n";
    const Results& first = files.front().results;
    const MachineLoadSummary firstLoad = SummariseLoad(first);
    const std::vector<std::string> names = SceneNames(files);
    for (size_t f = 1; f < files.size(); ++f) {
        const Results& other = files[f].results;
        const std::string number = Number(f);
        const std::string mark = BusierMark(firstLoad, SummariseLoad(other), "[1]", number);
        const std::string label = number + " against [1]";
        text += "\n";
        text += label;
        text += std::string(kRunsName - label.size(), ' ');
        text += Column("runs", 7) + Column("ratio", 8) + Column("95 % interval", 16) + Column("p", 8);
        text += "   verdict\n";
        for (const std::string& name : names) {
            const bool inFirst = HasScene(first, name), inOther = HasScene(other, name);
            if (inFirst && inOther) text += RunsRow(name, SceneFps(first, name), SceneFps(other, name), number, mark);
            else if (inFirst || inOther)
                text += RowName(name) + "not compared: only " + (inFirst ? "[1]" : number) + " has this scene\n";
        }
        const bool captureA = IsCapture(first.run), captureB = IsCapture(other.run);
        const std::string gridScore = "a capture's score counts the frames of its fixed grid, not speed";
        if (!captureA && !captureB) {
            text += RunsRow("score", Scores(first), Scores(other), number, mark);
        } else if (captureA && captureB) {
            text += RunsRow("all frames", AllFrames(first), AllFrames(other), number, mark);
            text += "score: " + gridScore + ": the captures are compared by their frame times (all frames, frames "
                    "per second)\n";
        } else {
            // One line refusing the score, naming which side is which.
            text += "score: not compared: ";
            text += number;
            text += " " + files[f].name + (captureB ? " is a capture" : " is a real-time run");
            text += " and [1] " + files.front().name + (captureB ? " a real-time run" : " a capture");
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
    for (const LooseFile& f : files) text += (text.empty() ? "" : ", ") + LooseFileText(f);
    return text;
}

bool KnownScene(const std::string& name) {
    for (const auto& scene : effects::kScenes)
        if (scene.name == name) return true;
    return false;
}

}  // namespace

std::vector<std::string> ComparisonWarnings(const std::vector<ComparedFile>& files) {
    std::vector<std::string> warnings;
    const RunDescription& a = files.front().results.run;
    for (size_t f = 1; f < files.size(); ++f) {
        const RunDescription& b = files[f].results.run;
        const std::string who = "warning: " + Number(f) + " " + files[f].name + " against [1] " + files.front().name + ": ";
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
        if (ModeText(a) != ModeText(b))
            warnings.push_back(who + "another mode (" + ModeText(b) + " against " + ModeText(a) + ")");
        // A drawn size that differs from its mode on either side: the mode's warning does not tell it.
        const bool drawnKnown = a.drawnWidth > 0 && b.drawnWidth > 0;
        const bool drawnAsMode = a.drawnWidth == a.width && a.drawnHeight == a.height && b.drawnWidth == b.width &&
                                 b.drawnHeight == b.height;
        if (drawnKnown && !drawnAsMode && (a.drawnWidth != b.drawnWidth || a.drawnHeight != b.drawnHeight))
            warnings.push_back(who + "another drawn size (" + SizeText(b.drawnWidth, b.drawnHeight) + " against " +
                               SizeText(a.drawnWidth, a.drawnHeight) + ": the part of the picture that reached the "
                               "window)");
        if (a.glRenderer != b.glRenderer || a.glVersion != b.glVersion)
            warnings.push_back(who + "another renderer (" + b.glRenderer + ", " + b.glVersion + " against " +
                               a.glRenderer + ", " + a.glVersion + ")");
        if (!a.programVersion.empty() && !b.programVersion.empty() && a.programVersion != b.programVersion)
            warnings.push_back(who + "another program version (" + b.programVersion + " against " + a.programVersion +
                               ")");
        if (a.pacedSwaps != b.pacedSwaps)
            warnings.push_back(who + "paced swaps " + (b.pacedSwaps ? "on" : "off") + " against " +
                               (a.pacedSwaps ? "on" : "off") + " (a paced run waits for the display)");
        if (a.clockSource != b.clockSource)
            warnings.push_back(who + "another clock (" + b.clockSource + " against " + a.clockSource + ")");
    }
    // Scenes this program does not know: a file of another program, or edited.
    for (size_t f = 0; f < files.size(); ++f) {
        std::vector<std::string> unknown;
        for (const RunResults& run : files[f].results.runs)
            for (const SceneResult& scene : run.scenes)
                if (!KnownScene(scene.name) && std::find(unknown.begin(), unknown.end(), scene.name) == unknown.end())
                    unknown.push_back(scene.name);
        for (const std::string& name : unknown)
            warnings.push_back("warning: " + Number(f) + " " + files[f].name + ": an unknown scene \"" + name +
                               "\", not one of this program's");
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
            std::fprintf(stderr, "quorvel: compare: %s\n", error.c_str());
            return false;
        }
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
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    if (!chartPath.empty() && !DrawComparisonChart(files, chartPath)) return 1;
    return 0;
}

}  // namespace instruments
