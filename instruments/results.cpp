/*
 * Turns frame logs into figures per scene, per run and over several runs, and puts those figures
 * into words. CollectResults builds each run through SummariseScenes and then calls
 * SummariseResults for the summary and the median run; code that changes the runs or their
 * setAside marks afterwards must call it again, as LeaveOutSetAsideRuns does. Figures over the
 * runs of a Results go through CountedRuns, which keeps outlying runs out. IsCapture decides
 * whether runs are ranked by score or by speed over all frames.
 */
#include "instruments/results.h"

#include "effects/scene_table.h"
#include "instruments/file_digest.h"
#include "shell/benchmark.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace instruments {

namespace {

// The runs that count: those the runs rule did not set aside, or all of
// them where every one is (a file edited by hand).
std::vector<size_t> CountedRuns(const std::vector<RunResults>& runs) {
    // Holds indexes into runs, in ascending order: of three runs with the second set aside it
    // gives 0 and 2, with all three set aside 0, 1 and 2. It is empty only when runs is.
    std::vector<size_t> counted;
    for (size_t r = 0; r < runs.size(); ++r)
        if (runs[r].setAside.empty()) counted.push_back(r);
    if (counted.empty())
        for (size_t r = 0; r < runs.size(); ++r) counted.push_back(r);
    return counted;
}

}  // namespace

std::string FigureText(double value, const char* format) {
    char text[64];
    // The format must take exactly one double. Text beyond 63 characters is cut.
    std::snprintf(text, sizeof text, format, std::isfinite(value) ? value : 0.0);
    return text;
}

std::string ModeSize(const RunDescription& run) {
    return std::to_string(run.width) + "x" + std::to_string(run.height) + "x" + std::to_string(run.colourBits);
}

std::string MedianText(double median) {
    // The median of whole scores is whole or ends in .5, so one decimal loses nothing: 100 and 101
    // give "100.5".
    return median == std::floor(median) ? FigureText(median, "%.0f") : FigureText(median, "%.1f");
}

std::vector<SceneResult> SummariseScenes(const shell::FrameLog& log, const effects::FrameCounters& counters) {
    const auto points = shell::WeightedCounters(counters);
    std::vector<SceneResult> results;
    std::vector<double> sorted;
    for (size_t i = 0; i < effects::kSceneCount; ++i) {
        SceneResult r;
        r.name = std::string(effects::kScenes[i].name);
        // The frame count comes from the counters, while the times below come from the log; with
        // no logged frames for a scene they stay 0.
        r.frames = counters[i];
        r.points = points[i] / effects::kSceneCount;  // the points sum to the unrounded score
        sorted.clear();
        // A frame may have the bits of several scenes set and then counts in full for each, so the
        // scenes' seconds can add up to more than the run lasted. log.scenes must be as long as
        // log.frameMs.
        for (size_t f = 0; f < log.frameMs.size(); ++f)
            if (log.scenes[f] & (shell::SceneBits{1} << i)) sorted.push_back(log.frameMs[f]);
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
            // For 250 frames the rank is ceil(247.5) = 248, which is index 247; for a single frame
            // it is 1, index 0.
            r.p99Ms = sorted[std::max<size_t>(rank, 1) - 1];
            // The slowest 1 % of the frames, at least one.
            const size_t slowest = std::max<size_t>(sorted.size() / 100, 1);
            // Sorting put the slowest frames at the end. Of 250 frames the last 2 are taken; at 40
            // and 60 ms they give 1000 * 2 / 100 = 20 frames per second. Below 200 frames it is
            // the slowest frame alone.
            const double slowestMs = std::accumulate(sorted.end() - static_cast<std::ptrdiff_t>(slowest), sorted.end(), 0.0);
            r.onePercentLowFps = slowestMs > 0 ? 1000.0 * static_cast<double>(slowest) / slowestMs : 0;
        }
        results.push_back(r);
    }
    return results;
}

double AllFramesFps(const std::vector<float>& frameMs) {
    const double totalMs = std::accumulate(frameMs.begin(), frameMs.end(), 0.0);
    // Frames over total time, not the mean of the frames' rates: 10 ms and 30 ms give 2000 / 40 =
    // 50.
    return totalMs > 0 ? 1000.0 * static_cast<double>(frameMs.size()) / totalMs : 0;
}

double AllFramesFps(const RunResults& run) { return AllFramesFps(run.frameMs); }

RunStatistics DescribeRuns(const std::vector<RunResults>& runs) {
    RunStatistics statistics;
    std::vector<double> scores, allFrames;
    std::vector<const RunResults*> counted;
    for (size_t index : CountedRuns(runs)) counted.push_back(&runs[index]);
    for (const RunResults* r : counted) {
        scores.push_back(r->score);
        // A run without frame times still counts for the score, so the two spreads may rest on
        // different numbers of runs.
        if (!r->frameMs.empty()) allFrames.push_back(AllFramesFps(*r));
    }
    statistics.score = Describe(scores);
    statistics.allFramesFps = Describe(allFrames);
    // Scenes by name, in the order of the first run that holds each: a file
    // edited by hand may hold them in another order, or lack one, and a run
    // that repeats a name counts its first. Looked up in a map, so that a
    // file of many scenes costs its size.
    struct SceneFigures {
        std::string name;
        std::vector<double> fps, low;
        size_t lastRun = 0;
    };
    std::vector<SceneFigures> scenes;
    // The keys view the names inside runs, which stay put. Views of the names in scenes could
    // dangle when that vector grows and moves its strings.
    std::unordered_map<std::string_view, size_t> byName;
    for (size_t r = 0; r < counted.size(); ++r)
        for (const SceneResult& scene : counted[r]->scenes) {
            // scenes.size() is the index the new entry gets, so the push_back must follow before
            // anything else is added.
            const auto [at, added] = byName.try_emplace(scene.name, scenes.size());
            if (added) scenes.push_back({scene.name, {}, {}, r});
            SceneFigures& figures = scenes[at->second];
            // A new entry already has lastRun equal to r, so the test for empty fps is what lets
            // its first figures in. After that, an equal lastRun means the name is repeated within
            // one run.
            if (!figures.fps.empty() && figures.lastRun == r) continue;
            figures.fps.push_back(scene.fps);
            figures.low.push_back(scene.onePercentLowFps);
            figures.lastRun = r;
        }
    for (const SceneFigures& figures : scenes)
        statistics.scenes.push_back({figures.name, Describe(figures.fps), Describe(figures.low)});
    return statistics;
}

std::string LooseFileText(const LooseFile& file) {
    return file.name + " (" + std::to_string(file.bytes) + " bytes, " + DigestText(file.sha256, file.bytes, 12) + ")";
}

bool IsCapture(const RunDescription& run) {
    if (run.clockKind) return *run.clockKind == shell::ClockKind::kFixedStep;
    // A prefix test, because the words of a fixed step go on with its rate.
    return run.clockSource.rfind(shell::kFixedStepClock, 0) == 0;
}

void ClockFromWords(RunDescription& run) {
    // A kind that is already known wins over the words. Words that match no clock leave the kind
    // unknown.
    if (run.clockKind) return;
    const std::string& words = run.clockSource;
    if (words == shell::kSystemTimerClock) run.clockKind = shell::ClockKind::kSystemTimer;
    if (words == shell::kStreamPositionClock) run.clockKind = shell::ClockKind::kStreamPosition;
    if (words.rfind(shell::kFixedStepClock, 0) != 0) return;
    run.clockKind = shell::ClockKind::kFixedStep;
    // "fixed step, 30 frames per second"
    int fps = 0;
    // The prefix was checked above, so the offset stays inside the string. sscanf returns 1 as
    // soon as the number is read, whatever follows it; without a positive number fixedStepFps
    // keeps its value.
    if (std::sscanf(words.c_str() + shell::kFixedStepClock.size(), ", %d frames per second", &fps) == 1 && fps > 0)
        run.fixedStepFps = fps;
}

RunSummary SummariseRuns(const std::vector<int32_t>& scores) {
    RunSummary summary;
    summary.runs = static_cast<int>(scores.size());
    if (scores.empty()) return summary;
    std::vector<int32_t> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // Scores 100, 102, 105 and 110 give (102 + 105) / 2 = 103.5. The cast comes before the
    // addition so that two large scores cannot overflow int32_t.
    summary.median = n % 2 == 1 ? sorted[n / 2] : (static_cast<double>(sorted[n / 2 - 1]) + sorted[n / 2]) / 2;
    summary.min = sorted.front();
    summary.max = sorted.back();
    // With the scores above this is 100 * 10 / 103.5, about 9.7 %. The absolute value keeps the
    // spread from turning negative with the median.
    summary.spreadPercent =
        summary.median != 0 ? 100.0 * (static_cast<double>(summary.max) - summary.min) / std::fabs(summary.median) : 0;
    return summary;
}

size_t MedianRun(const std::vector<double>& figures) {
    // The lower middle run by the figure; equal figures keep their order.
    std::vector<size_t> order(figures.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return figures[a] < figures[b]; });
    // Figures 30, 10, 20, 40 give the order 1, 2, 0, 3, and position (4 - 1) / 2 = 1 names run 2.
    // No figures also give 0, so a caller must check for that case itself.
    return order.empty() ? 0 : order[(order.size() - 1) / 2];
}

size_t MedianRun(const std::vector<int32_t>& scores) { return MedianRun(std::vector<double>(scores.begin(), scores.end())); }

std::string FormatRunsLine(const RunSummary& s) {
    return "quorvel: " + std::to_string(s.runs) + " runs: median " + MedianText(s.median) + " quorvelPoints (min " +
           std::to_string(s.min) + ", max " + std::to_string(s.max) + ", spread " +
           FigureText(s.spreadPercent, "%.1f") + " %)";
}

std::string FigureProblem(double figure, double most) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", figure);
    // Tested first because NaN compares false with everything and would pass both range tests. A
    // figure equal to most is accepted.
    if (!std::isfinite(figure)) return "is not a finite number";
    if (figure < 0) return std::string("is ") + text + ", below 0";
    if (figure > most) return std::string("is ") + text + ", more than any run measures";
    return "";
}

std::string RunsLine(const Results& results) {
    const RunSummary& s = results.summary;
    const std::vector<size_t> counted = CountedRuns(results.runs);
    // Runs set aside: the figures are those of the others.
    std::string aside;
    // Fewer counted than played means at least one run is named below, so pop_back removes the
    // comma after the last one. With run 2 of 3 set aside the text is " of the 2 counted; set
    // aside: run 2".
    if (counted.size() < results.runs.size()) {
        aside = " of the " + std::to_string(counted.size()) + " counted; set aside:";
        for (size_t r = 0; r < results.runs.size(); ++r)
            if (!results.runs[r].setAside.empty()) aside += " run " + std::to_string(r + 1) + ",";
        aside.pop_back();
    }
    std::vector<double> fps;
    for (size_t r : counted)
        if (!results.runs[r].frameMs.empty()) fps.push_back(AllFramesFps(results.runs[r]));
    // The capture's wording needs one common score and frame times for every counted run;
    // otherwise the usual line is given. It also keeps min_element below from an empty range. The
    // summary must be up to date by now.
    if (!IsCapture(results.run) || s.min != s.max || fps.size() != counted.size() || fps.empty())
        return FormatRunsLine(s) + aside;
    const Spread speed = Describe(fps);
    const double least = *std::min_element(fps.begin(), fps.end()), most = *std::max_element(fps.begin(), fps.end());
    return "quorvel: " + std::to_string(s.runs) + " runs of a capture: " + std::to_string(s.min) +
           " quorvelPoints each; frames per second over all frames: median " + FigureText(speed.median, "%.1f") +
           " (min " + FigureText(least, "%.1f") + ", max " + FigureText(most, "%.1f") + ", spread " +
           FigureText(speed.median > 0 ? 100 * (most - least) / speed.median : 0, "%.1f") + " %)" + aside;
}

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
    // No run has a setAside reason yet, so this summary covers them all.
    SummariseResults(results);
    return results;
}

size_t LeaveOutSetAsideRuns(Results& results) {
    const std::vector<size_t> counted = CountedRuns(results.runs);
    const size_t left = results.runs.size() - counted.size();
    // Also the way out when every run is set aside, since CountedRuns then returns them all; the
    // results stay untouched.
    if (left == 0) return 0;
    std::vector<RunResults> kept;
    for (size_t r : counted) kept.push_back(std::move(results.runs[r]));
    results.runs = std::move(kept);
    // The old median run was an index into the longer list and would now point at another run or
    // past the end.
    SummariseResults(results);
    return left;
}

void SummariseResults(Results& results) {
    const std::vector<size_t> counted = CountedRuns(results.runs);
    std::vector<int32_t> scores;
    std::vector<double> speeds;
    for (size_t r : counted) {
        scores.push_back(results.runs[r].score);
        if (!results.runs[r].frameMs.empty()) speeds.push_back(AllFramesFps(results.runs[r]));
    }
    results.summary = SummariseRuns(scores);
    // Replaces the count of the scores by that of all runs, set aside ones included, while the
    // median, extremes and spread cover only the counted. RunsLine names the difference.
    results.summary.runs = static_cast<int>(results.runs.size());
    // Every run of a capture has the same score: its median run is the one
    // of the median speed over all frames.
    const bool bySpeed = IsCapture(results.run) && speeds.size() == counted.size();
    // MedianRun gives a position among the counted runs, which counted turns into an index into
    // runs: with 0, 2 and 3 counted, position 1 is run 2. Speeds serve only if every counted run
    // has one, as a gap would shift the positions.
    results.medianRun = counted.empty() ? 0 : counted[bySpeed ? MedianRun(speeds) : MedianRun(scores)];
}

}  // namespace instruments
