/*
 * Turns the frame logs and counters of finished runs into figures per scene, per run and over all
 * runs, and writes them out as CSV or JSON. CollectResults builds one RunResults per record, then
 * SummariseResults derives the summary and the index of the median run, which the CSV writer uses
 * to choose the run shown first. StopReason and RunsRuleText serve the repetition of runs: the
 * first decides after each run whether to go on, the second words the rule. The helpers at the top
 * fix how numbers and text appear in the file.
 */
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

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a "b", c becomes "a ""b"", c".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Number(double value, const char* format = "%.6g") {
    char text[64];
    // NaN and infinities are written as 0, so a reader of the file meets only finite numbers.
    std::snprintf(text, sizeof text, format, std::isfinite(value) ? value : 0.0);
    return text;
}

std::string SceneCsv(const SceneResult& s) {
    return s.name + "," + std::to_string(s.frames) + "," + Number(s.seconds) + "," + Number(s.fps) + "," +
           Number(s.minMs) + "," + Number(s.meanMs) + "," + Number(s.maxMs) + "," + Number(s.p99Ms) + "," +
           Number(s.points) + "," + Number(s.onePercentLowFps);
}

std::string SpreadCsv(const std::string& what, const Spread& s) {
    return CsvField(what) + "," + std::to_string(s.n) + "," + Number(s.mean) + "," + Number(s.median) + "," +
           Number(s.sd) + "," + Number(s.rsdPercent, "%.3g") + "," + Number(s.ci95.low) + "," + Number(s.ci95.high) +
           "\n";
}

std::string MedianText(double median) {
    // The median of whole scores is whole or ends in .5, so one decimal loses nothing: 1234 stays
    // "1234" and 1234.5 stays "1234.5".
    return median == std::floor(median) ? Number(median, "%.0f") : Number(median, "%.1f");
}

}  // namespace

// Builds one result per scene, in table order, even for a scene that no frame showed; its times
// and speeds then keep their defaults. The frame count comes from the counters, while the times
// and speeds come from the log. Each entry of log.frameMs needs its partner at the same index in
// log.scenes. That partner is a bit mask, so a frame with bits 0 and 2 set counts in full for both
// scenes, and the scenes' seconds may add up to more than the run's.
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
        // Sorting once serves the minimum, the maximum, the percentile and the slowest frames,
        // which are all read by position below.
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
            // Ranks start at 1 and indices at 0: with 250 frames the rank is ceil(247.5) = 248, so
            // element 247 is taken.
            r.p99Ms = sorted[std::max<size_t>(rank, 1) - 1];
            // The slowest 1 % of the frames, at least one.
            const size_t slowest = std::max<size_t>(sorted.size() / 100, 1);
            const double slowestMs = std::accumulate(sorted.end() - static_cast<std::ptrdiff_t>(slowest), sorted.end(), 0.0);
            // This is frames over their total time, not a mean of single speeds: 250 frames give
            // the 2 slowest, and at 40 and 60 ms they make 1000 * 2 / 100 = 20 fps.
            r.onePercentLowFps = slowestMs > 0 ? 1000.0 * static_cast<double>(slowest) / slowestMs : 0;
        }
        results.push_back(r);
    }
    return results;
}

// Divides the number of frames by their total time, so long frames weigh by their length; frames
// of 10 and 30 ms give 50 fps, not the 66.7 that averaging 100 and 33.3 would. A run without frame
// times gives 0.
double AllFramesFps(const RunResults& run) {
    const double totalMs = std::accumulate(run.frameMs.begin(), run.frameMs.end(), 0.0);
    return totalMs > 0 ? 1000.0 * static_cast<double>(run.frameMs.size()) / totalMs : 0;
}

// Gathers each figure over the runs and hands it to Describe. Runs without frame times are left
// out of the speed over all frames instead of counting as 0, so that figure may rest on fewer runs
// than the score does.
RunStatistics DescribeRuns(const std::vector<RunResults>& runs) {
    RunStatistics statistics;
    std::vector<double> scores, allFrames;
    for (const RunResults& r : runs) {
        scores.push_back(r.score);
        if (!r.frameMs.empty()) allFrames.push_back(AllFramesFps(r));
    }
    statistics.score = Describe(scores);
    statistics.allFramesFps = Describe(allFrames);
    // Scenes by name, in the order of the first run that holds each: a file
    // edited by hand may hold them in another order, or lack one.
    std::vector<std::string> names;
    for (const RunResults& r : runs)
        for (const SceneResult& scene : r.scenes)
            if (std::find(names.begin(), names.end(), scene.name) == names.end()) names.push_back(scene.name);
    for (const std::string& name : names) {
        std::vector<double> fps, low;
        for (const RunResults& r : runs)
            for (const SceneResult& scene : r.scenes)
                if (scene.name == name) {
                    fps.push_back(scene.fps);
                    low.push_back(scene.onePercentLowFps);
                    // Only the first entry of that name in a run counts, so a repeated scene
                    // cannot give one run two votes. A run that lacks the scene adds nothing, and
                    // the sample is smaller by one.
                    break;
                }
        statistics.scenes.push_back({name, Describe(fps), Describe(low)});
    }
    return statistics;
}

std::string RunsRuleText(const RunsRule& rule) {
    if (!rule.untilSteady) return std::to_string(rule.maxRuns) + (rule.maxRuns == 1 ? " run" : " runs");
    return "until the RSD is below " + Number(rule.rsdPercent, "%g") + " %, " + std::to_string(kMinSteadyRuns) + " to " +
           std::to_string(rule.maxRuns) + " runs";
}

// Asked with one figure per finished run: no value means that another run is due, and text means
// stop and says why. With a fixed count only the number of figures matters; otherwise their
// relative spread decides too.
std::optional<std::string> StopReason(const RunsRule& rule, const std::vector<double>& figures) {
    const int runs = static_cast<int>(figures.size());
    if (!rule.untilSteady) {
        if (runs < rule.maxRuns) return std::nullopt;
        return std::to_string(runs) + (runs == 1 ? " run" : " runs") + ", as asked";
    }
    // The second condition lets a limit below kMinSteadyRuns still end the series, which would
    // otherwise wait for runs the rule does not allow.
    if (runs < kMinSteadyRuns && runs < rule.maxRuns) return std::nullopt;
    const double rsd = Describe(figures).rsdPercent;
    // Steadiness is tested before the limit, so a series that settles on its very last allowed run
    // is still called steady. An RSD equal to the threshold does not count as below it.
    if (rsd < rule.rsdPercent)
        return "steady: RSD " + Number(rsd, "%.2f") + " % below " + Number(rule.rsdPercent, "%g") + " % after " +
               std::to_string(runs) + " runs";
    if (runs < rule.maxRuns) return std::nullopt;
    return "not steady: RSD " + Number(rsd, "%.2f") + " % after " + std::to_string(runs) + " runs, the most allowed";
}

std::string UnsteadyAdvice(const RunsRule& rule) {
    // Suggests twice the limit but at least 20: a limit of 8 gives 20, and 15 gives 30.
    return "the machine's speed wandered: allow more runs (--runs=auto:" + std::to_string(std::max(rule.maxRuns * 2, 20)) +
           "), or compare two builds with their runs interleaved (bench/wholerun/ab.sh)";
}

std::string LooseFileText(const LooseFile& file) {
    return file.name + " (" + std::to_string(file.bytes) + " bytes, sha256 " + file.sha256.substr(0, 12) + ")";
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test on the
// clock's description. Rewording that text where it is set would stop captures from being
// recognised here.
bool IsCapture(const RunDescription& run) { return run.clockSource.rfind("fixed step", 0) == 0; }

RunSummary SummariseRuns(const std::vector<int32_t>& scores) {
    RunSummary summary;
    summary.runs = static_cast<int>(scores.size());
    if (scores.empty()) return summary;
    std::vector<int32_t> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // With an even count the two middle scores are averaged, in double so that their sum cannot
    // overflow 32 bits: 10 and 13 give 11.5.
    summary.median = n % 2 == 1 ? sorted[n / 2] : (static_cast<double>(sorted[n / 2 - 1]) + sorted[n / 2]) / 2;
    summary.min = sorted.front();
    summary.max = sorted.back();
    // The range as a share of the median: scores of 90, 100 and 120 give 100 * 30 / 100 = 30 %. A
    // median of 0 gives 0 instead of a division by zero.
    summary.spreadPercent =
        summary.median != 0 ? 100.0 * (static_cast<double>(summary.max) - summary.min) / std::fabs(summary.median) : 0;
    return summary;
}

// Returns an index into the figures as given, not a value. For 30, 10, 20, 40 the sorted order of
// indices is 1, 2, 0, 3, and element (4 - 1) / 2 = 1 of it names run 2, with the figure 20. It is
// thus a run that took place, whereas the summary's median may lie between two. Empty input also
// gives 0, so a caller must check that there are runs before using it.
size_t MedianRun(const std::vector<double>& figures) {
    // The lower middle run by the figure; equal figures keep their order.
    std::vector<size_t> order(figures.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return figures[a] < figures[b]; });
    return order.empty() ? 0 : order[(order.size() - 1) / 2];
}

size_t MedianRun(const std::vector<int32_t>& scores) { return MedianRun(std::vector<double>(scores.begin(), scores.end())); }

std::string FormatRunsLine(const RunSummary& s) {
    return "quorvel: " + std::to_string(s.runs) + " runs: median " + MedianText(s.median) + " quorvelPoints (min " +
           std::to_string(s.min) + ", max " + std::to_string(s.max) + ", spread " + Number(s.spreadPercent, "%.1f") +
           " %)";
}

// Keeps the records' order, so run numbers in the output follow the order of the runs. The rule
// and the stop reason are not set here, although the CSV of two or more runs prints them.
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

// Derives the summary and the median run from results.runs alone, plus the clock's description, so
// it has to be called again whenever the runs change.
void SummariseResults(Results& results) {
    std::vector<int32_t> scores;
    std::vector<double> speeds;
    for (const RunResults& r : results.runs) {
        scores.push_back(r.score);
        if (!r.frameMs.empty()) speeds.push_back(AllFramesFps(r));
    }
    results.summary = SummariseRuns(scores);
    // Every run of a capture has the same score: its median run is the one
    // of the median speed over all frames.
    const bool bySpeed = IsCapture(results.run) && speeds.size() == results.runs.size();
    // Speeds are used only when every run supplied one. Otherwise an index into the shorter list
    // would name the wrong run.
    results.medianRun = bySpeed ? MedianRun(speeds) : MedianRun(scores);
}

std::string FormatResultsCsv(const Results& results) {
    const RunDescription& run = results.run;
    const RunResults empty;
    // Without runs a default result stands in, so the head of the file and the score line are
    // still written, with no scene rows between them.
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
    c += "videoDriver," + CsvField(run.videoDriver) + "\n";
    c += "audioDriver," + CsvField(run.audioDriver) + "\n";
    c += std::string("pacedSwaps,") + (run.pacedSwaps ? "true" : "false") + "\n";
    c += "sha256 Quorvel.yip," + run.packSha256 + "\n";
    c += "sha256 Quorvel.mp3," + run.musicSha256 + "\n";
    c += "path Quorvel.yip," + CsvField(run.packPath) + "\n";
    c += "path Quorvel.mp3," + CsvField(run.musicPath) + "\n";
    c += "drawn," + std::to_string(run.drawnWidth) + "x" + std::to_string(run.drawnHeight) + "\n";
    for (const LooseFile& f : run.looseFiles)
        c += "looseFile," + CsvField(f.name) + "," + std::to_string(f.bytes) + "," + f.sha256 + "\n";
    c += "scene,frames,seconds,fps,frameMsMin,frameMsMean,frameMsMax,frameMsP99,points,fps1PercentLow\n";
    for (const SceneResult& s : median.scenes) c += SceneCsv(s) + "\n";
    c += "score," + std::to_string(median.score) + "\n";
    // A single run has no spread to report, so its file ends with the score; everything below
    // compares runs.
    if (results.runs.size() < 2) return c;
    const RunSummary& s = results.summary;
    c += "runs," + std::to_string(s.runs) + "\n";
    c += "median," + MedianText(s.median) + "\n";
    c += "min," + std::to_string(s.min) + "\n";
    c += "max," + std::to_string(s.max) + "\n";
    c += "spreadPercent," + Number(s.spreadPercent, "%.2f") + "\n";
    c += "runsRule," + CsvField(RunsRuleText(results.rule)) + "\n";
    c += "stopReason," + CsvField(results.stopReason) + "\n";
    c += "run,score\n";
    for (size_t r = 0; r < results.runs.size(); ++r)
        c += std::to_string(r + 1) + "," + std::to_string(results.runs[r].score) + "\n";
    // The same scene columns as above, now for each run and led by its number. Runs are numbered
    // from 1 here, while medianRun counts from 0.
    c += "run,scene,frames,seconds,fps,frameMsMin,frameMsMean,frameMsMax,frameMsP99,points,fps1PercentLow\n";
    for (size_t r = 0; r < results.runs.size(); ++r)
        for (const SceneResult& scene : results.runs[r].scenes) c += std::to_string(r + 1) + "," + SceneCsv(scene) + "\n";
    // The figures over the runs, the interval by bootstrap.
    const RunStatistics statistics = DescribeRuns(results.runs);
    c += "statistic,runs,mean,median,sd,rsdPercent,ci95Low,ci95High\n";
    c += SpreadCsv("score", statistics.score);
    // The row is left out when no run held frame times, since there is then nothing to describe.
    if (statistics.allFramesFps.n > 0) c += SpreadCsv("allFramesFps", statistics.allFramesFps);
    for (const SceneStatistics& scene : statistics.scenes) {
        c += SpreadCsv("fps " + scene.name, scene.fps);
        c += SpreadCsv("fps1PercentLow " + scene.name, scene.onePercentLowFps);
    }
    return c;
}

bool WriteResultsFile(const std::string& path, const Results& results) {
    // The ending is matched in lower case only, so "a.JSON" is written as CSV. The length test
    // comes first because size() - 5 would wrap round for a shorter path.
    const bool json = path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0;
    return WriteWholeFile(path, json ? FormatResultsJson(results) : FormatResultsCsv(results), "results");
}

}  // namespace instruments
