#include "instruments/compare.h"

#include "instruments/statistics.h"

#include <algorithm>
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

const RunResults& Median(const ComparedFile& file) { return file.results.runs[file.results.medianRun]; }

std::string ModeText(const RunDescription& run) {
    return std::to_string(run.width) + "x" + std::to_string(run.height) + "x" + std::to_string(run.colourBits) +
           (run.fullScreen ? " full screen" : " windowed");
}

std::string Short(const std::string& digest) { return digest.empty() ? "unknown" : digest.substr(0, 12); }

std::string FileLine(size_t index, const ComparedFile& file) {
    const RunDescription& run = file.results.run;
    std::string line = std::string("[") + std::to_string(index + 1) + "] " + file.name + ": " +
                       (run.glRenderer.empty() ? "unknown renderer" : run.glRenderer) + ", " + ModeText(run) + ", " +
                       run.clockSource;
    if (!run.cpuModel.empty()) line += ", " + run.cpuModel;
    const RunSummary& s = file.results.summary;
    if (s.runs > 1)
        line += " (" + std::to_string(s.runs) + " runs, spread " + Format("%.1f", s.spreadPercent) + " %; median run shown)";
    return line + "\n";
}

// Rows for every scene any file holds, each named as the files name it.
size_t SceneRows(const std::vector<ComparedFile>& files) {
    size_t rows = 0;
    for (const ComparedFile& file : files) rows = std::max(rows, Median(file).scenes.size());
    return rows;
}

std::string SceneName(const std::vector<ComparedFile>& files, size_t scene) {
    for (const ComparedFile& file : files)
        if (scene < Median(file).scenes.size()) return Median(file).scenes[scene].name;
    return "";
}

}  // namespace

std::string FormatComparison(const std::vector<ComparedFile>& files) {
    constexpr int kName = 14, kFps = 10, kRatio = 8, kP99 = 9;
    std::string table;
    for (size_t f = 0; f < files.size(); ++f) table += FileLine(f, files[f]);
    table += "\nscene" + std::string(kName - 5, ' ');
    for (size_t f = 0; f < files.size(); ++f) {
        table += Column(std::string("[") + std::to_string(f + 1) + "] fps", kFps);
        if (f > 0) table += Column("ratio", kRatio);
        table += Column("p99 ms", kP99);
    }
    table += "\n";
    const std::vector<SceneResult>& base = Median(files.front()).scenes;
    for (size_t s = 0; s < SceneRows(files); ++s) {
        const std::string name = SceneName(files, s);
        table += name + std::string(static_cast<size_t>(kName) - std::min<size_t>(name.size(), kName - 1), ' ');
        for (size_t f = 0; f < files.size(); ++f) {
            const std::vector<SceneResult>& scenes = Median(files[f]).scenes;
            const SceneResult none;
            const SceneResult& r = s < scenes.size() ? scenes[s] : none;
            table += Column(Format("%.1f", r.fps), kFps);
            if (f > 0) {
                const double first = s < base.size() ? base[s].fps : 0;
                table += Column(first > 0 ? Format("%.3f", r.fps / first) : "-", kRatio);
            }
            table += Column(Format("%.1f", r.p99Ms), kP99);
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

namespace {

std::vector<double> SceneFps(const Results& results, size_t scene) {
    std::vector<double> fps;
    for (const RunResults& r : results.runs)
        if (scene < r.scenes.size()) fps.push_back(r.scenes[scene].fps);
    return fps;
}

std::vector<double> Scores(const Results& results) {
    std::vector<double> scores;
    for (const RunResults& r : results.runs) scores.push_back(r.score);
    return scores;
}

std::vector<double> AllFrames(const Results& results) {
    std::vector<double> fps;
    for (const RunResults& r : results.runs)
        if (!r.frameMs.empty()) fps.push_back(AllFramesFps(r));
    return fps;
}

// One row: the runs of each side, the ratio of the means, its interval, the
// rank test's p and the verdict.
constexpr int kRunsName = 16;

std::string RunsRow(const std::string& name, const std::vector<double>& a, const std::vector<double>& b,
                    const std::string& nameB) {
    std::string row = name + std::string(static_cast<size_t>(kRunsName) - std::min<size_t>(name.size(), kRunsName - 1), ' ');
    row += Column(std::to_string(a.size()) + "/" + std::to_string(b.size()), 7);
    const Comparison c = CompareRuns(a, b);
    if (a.empty() || b.empty() || c.ratio <= 0 || !c.ci95) return row + Column("-", 8) + "   no figures to compare\n";
    row += Column(Format("%.3f", c.ratio), 8);
    row += Column(Format("%.3f", c.ci95->low) + " - " + Format("%.3f", c.ci95->high), 16);
    row += Column(c.test ? Format("%.3f", c.test->p) : "-", 8);
    return row + "   " + VerdictText(c, "[1]", nameB) + "\n";
}

}  // namespace

std::string FormatRunComparison(const std::vector<ComparedFile>& files) {
    std::string text =
        "Over the runs, against [1]: the ratio of the means (above 1 is faster), its 95 % interval (bootstrap),\n"
        "the p of a rank test (Mann-Whitney U) and the verdict at p < 0.05; differences under " +
        Format("%.0f", 100 * kNoiseBand) + " % are noise\n";
    const Results& first = files.front().results;
    for (size_t f = 1; f < files.size(); ++f) {
        const Results& other = files[f].results;
        std::string number = "[";
        number += std::to_string(f + 1) + "]";
        const std::string label = number + " against [1]";
        text += "\n";
        text += label;
        text += std::string(kRunsName - label.size(), ' ');
        text += Column("runs", 7) + Column("ratio", 8) + Column("95 % interval", 16) + Column("p", 8);
        text += "   verdict\n";
        for (size_t s = 0; s < SceneRows(files); ++s)
            text += RunsRow(SceneName(files, s), SceneFps(first, s), SceneFps(other, s), number);
        const bool captureA = IsCapture(first.run), captureB = IsCapture(other.run);
        const std::string gridScore = "a capture's score counts the frames of its fixed grid, not speed";
        if (!captureA && !captureB) {
            text += RunsRow("score", Scores(first), Scores(other), number);
        } else if (captureA && captureB) {
            text += RunsRow("all frames", AllFrames(first), AllFrames(other), number);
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

std::vector<std::string> ComparisonWarnings(const std::vector<ComparedFile>& files) {
    std::vector<std::string> warnings;
    const RunDescription& a = files.front().results.run;
    for (size_t f = 1; f < files.size(); ++f) {
        const RunDescription& b = files[f].results.run;
        const std::string who = std::string("warning: [") + std::to_string(f + 1) + "] " + files[f].name + " against [1] " +
                                files.front().name + ": ";
        if (a.packSha256.empty() || b.packSha256.empty())
            warnings.push_back(who + "the asset pack is not recorded (no Quorvel.yip in the run, or a results file "
                                     "of an earlier version): scores are comparable only on the same pack");
        else if (a.packSha256 != b.packSha256 || a.musicSha256 != b.musicSha256)
            warnings.push_back(who + "another asset pack (Quorvel.yip " + Short(b.packSha256) + " against " +
                               Short(a.packSha256) + ", Quorvel.mp3 " + Short(b.musicSha256) + " against " +
                               Short(a.musicSha256) + ")");
        if (ModeText(a) != ModeText(b))
            warnings.push_back(who + "another mode (" + ModeText(b) + " against " + ModeText(a) + ")");
        if (a.glRenderer != b.glRenderer || a.glVersion != b.glVersion)
            warnings.push_back(who + "another renderer (" + b.glRenderer + ", " + b.glVersion + " against " +
                               a.glRenderer + ", " + a.glVersion + ")");
        if (a.pacedSwaps != b.pacedSwaps)
            warnings.push_back(who + "paced swaps " + (b.pacedSwaps ? "on" : "off") + " against " +
                               (a.pacedSwaps ? "on" : "off") + " (a paced run waits for the display)");
        if (a.clockSource != b.clockSource)
            warnings.push_back(who + "another clock (" + b.clockSource + " against " + a.clockSource + ")");
    }
    return warnings;
}

namespace {

// Reads every file; false after one line naming the first that cannot be read.
bool ReadFiles(const std::vector<std::string>& paths, const char* subsystem, std::vector<ComparedFile>& files) {
    for (const std::string& path : paths) {
        ComparedFile file{path, {}};
        std::string error;
        if (!ReadResultsFile(path, file.results, error)) {
            std::fprintf(stderr, "quorvel: %s: %s\n", subsystem, error.c_str());
            return false;
        }
        files.push_back(std::move(file));
    }
    return true;
}

}  // namespace

int RunComparison(const std::vector<std::string>& paths, const std::string& chartPath) {
    std::vector<ComparedFile> files;
    if (!ReadFiles(paths, "compare", files)) return 1;
    std::string text = FormatComparison(files) + "\n" + FormatRunComparison(files);
    const std::vector<std::string> warnings = ComparisonWarnings(files);
    if (!warnings.empty()) text += "\n";
    for (const std::string& w : warnings) text += w + "\n";
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    if (!chartPath.empty() && !DrawComparisonChart(files, chartPath)) return 1;
    return 0;
}

int ChartResultsFile(const std::string& resultsPath, const std::string& chartPath) {
    std::vector<ComparedFile> files;
    if (!ReadFiles({resultsPath}, "chart", files)) return 1;
    const Results& results = files.front().results;
    bool anyFrames = false;
    for (const RunResults& run : results.runs) anyFrames = anyFrames || !run.frameMs.empty();
    if (!anyFrames) {
        std::fprintf(stderr, "quorvel: chart: %s: holds no frame times (only .json results files of this version do)\n",
                     files.front().name.c_str());
        return 1;
    }
    return DrawFrameTimeChart(results, chartPath) ? 0 : 1;
}

}  // namespace instruments
