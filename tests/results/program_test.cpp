// The built program's benchmark tools as a user meets them: --runs in a
// capture, charts of a run and of a results file, --compare, --validate
// refusing a pack its references were not made from, outputs that cannot
// be made refused before the run, and files whose write fails or is
// stopped leaving the earlier file whole.
#include "core/regular_file.h"
#include "instruments/file_digest.h"
#include "instruments/results.h"
#include "tests/support/pack_facts.h"
#include "tests/support/run_program.h"
#include "tests/support/test_mp3.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using testsupport::RunQuorvel;

std::string Shell(const std::string& command) {
    const int status = std::system((command + " > shell.out 2>&1").c_str());
    const auto bytes = testsupport::ReadFile("shell.out");
    return (status == 0 ? "" : "FAILED ") + std::string(bytes.begin(), bytes.end());
}

// A results file as the program reads it back; empty, with a failure,
// when it cannot.
instruments::Results ReadResults(const std::string& path) {
    instruments::Results results;
    std::string error;
    if (!instruments::ReadResultsFile(path, results, error)) ADD_FAILURE() << path << ": " << error;
    return results;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string FirstScore(const std::string& text) {
    const std::string before = "Benchmarking result : [";
    const size_t start = text.find(before);
    if (start == std::string::npos) return "none";
    return text.substr(start + before.size(), text.find(']', start) - start - before.size());
}

// Three runs of one capture: three reports, every run the same score;
// the results file holds the three with their frames, and the chart is drawn.
// The same file then feeds a chart and a comparison with a copy at another mode.
TEST(BenchmarkTools, RunsOfACaptureThenItsChartAndAComparison) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const auto run = RunQuorvel("--headless --mode=160x120x32 --capture=- --fps=1 --runs=3 --results=r.json "
                                "--chart=run.png",
                                "/dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 3000 ? run.err.size() - 3000 : 0);
    EXPECT_EQ(Count(run.err, "Benchmarking result : ["), 3u);
    const std::string score = FirstScore(run.err);
    // Every run counts the same grid: the closing line gives the spread of the runs' speed, not of the score.
    EXPECT_NE(run.err.find("\nquorvel: 3 runs of a capture: " + score +
                           " quorvelPoints each; frames per second over all frames: median "),
              std::string::npos)
        << run.err.substr(run.err.size() > 1500 ? run.err.size() - 1500 : 0);
    // 198 grid frames, up to T = 2895.9, are presented per run (the one past the end is not).
    const instruments::Results kept = ReadResults("r.json");
    ASSERT_EQ(kept.runs.size(), 3u);
    for (const instruments::RunResults& one : kept.runs) {
        EXPECT_EQ(std::to_string(one.score), score);
        EXPECT_EQ(one.frameMs.size(), 198u);
    }
    EXPECT_EQ(kept.summary.spreadPercent, 0.0);
    EXPECT_FALSE(kept.run.pacedSwaps);
    EXPECT_EQ(kept.run.musicSha256.size(), 64u);
    testsupport::Picture chart;
    ASSERT_TRUE(testsupport::ReadPng("run.png", chart));
    EXPECT_EQ(chart.width, 1400);

    const auto fromFile = RunQuorvel("--chart=file.svg r.json");
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_FALSE(testsupport::ReadFile("file.svg").empty());

    instruments::Results wide = kept;
    wide.run.width = 320;
    ASSERT_TRUE(instruments::WriteResultsFile("wide.json", wide));
    const auto compared = RunQuorvel("--compare r.json wide.json --chart=compare.png");
    ASSERT_EQ(compared.exitCode, 0) << compared.err;
    EXPECT_NE(compared.out.find("[1] r.json: "), std::string::npos) << compared.out;
    // The runs of a capture differ in speed, not in score: the spread shown is their speed's.
    EXPECT_NE(compared.out.find(" (3 runs, frames per second over all frames spread "), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find(" %; median run by frames per second shown)\n"), std::string::npos) << compared.out;
    EXPECT_EQ(compared.out.find("spread 0.0 %"), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("\nscore  "), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("1.000"), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("warning: [2] wide.json against [1] r.json: another mode (320x120x32 windowed against "
                                "160x120x32 windowed)\n"),
              std::string::npos)
        << compared.out;
    // The test's run had no pack, so that is unknown too.
    EXPECT_NE(compared.out.find("warning: [2] wide.json against [1] r.json: the asset pack is not recorded"),
              std::string::npos)
        << compared.out;
    EXPECT_EQ(Count(compared.out, "warning: "), 2u) << compared.out;
    EXPECT_TRUE(testsupport::ReadPng("compare.png", chart));
}

// Runs until steady that cannot become steady (an RSD of a millionth of a
// per cent): the last line names the RSD reached and what a user can do.
TEST(BenchmarkTools, UnsteadyRunsSayWhatAUserCanDo) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const auto run = RunQuorvel("--headless --mode=160x120x32 --capture=- --fps=1 --runs=auto:3 --rsd=0.000001",
                                "/dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 1500 ? run.err.size() - 1500 : 0);
    const size_t at = run.err.find("\nquorvel: runs stopped: not steady: RSD ");
    ASSERT_NE(at, std::string::npos) << run.err;
    // Whether one of the three is set aside is the machine's doing.
    EXPECT_NE(run.err.find(" after 3 runs", at), std::string::npos) << run.err.substr(at);
    EXPECT_NE(run.err.find(", the most allowed (the frames per second of the capture)\n", at), std::string::npos)
        << run.err.substr(at);
    EXPECT_NE(run.err.find("\nquorvel: runs spread: RSD ", at), std::string::npos) << run.err.substr(at);
    EXPECT_NE(run.err.find("\nquorvel: the machine's speed wandered: allow more runs (--runs=auto:20), or compare two "
                           "configurations with their runs interleaved (--ab)\n",
                           at),
              std::string::npos)
        << run.err.substr(at);
}

// The row of a comparison over the runs for `row` in the block of file
// `number` against the first: runs, ratio, interval, p and the verdict.
struct RunsRow {
    bool found = false;
    std::string runs;
    double ratio = 0, low = 0, high = 0, p = -1;
    std::string verdict;
};
RunsRow FindRunsRow(const std::string& text, int number, const std::string& row) {
    RunsRow r;
    const size_t block = text.find("\n[" + std::to_string(number) + "] against [1]");
    const size_t at = block == std::string::npos ? block : text.find("\n" + row + "  ", block);
    if (at == std::string::npos) return r;
    const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    int end = 0;
    char runs[16] = {};
    if (std::sscanf(line.c_str() + row.size(), " %15s %lf %lf - %lf %lf %n", runs, &r.ratio, &r.low, &r.high, &r.p,
                    &end) == 5) {
        r.found = true;
        r.runs = runs;
        r.verdict = line.substr(row.size() + static_cast<size_t>(end));
        // A mark of a busier machine follows the verdict's words.
        r.verdict = r.verdict.substr(0, r.verdict.find(" (the machine was busier during "));
    }
    return r;
}

// Four runs of a capture in one process, its results file named `name`.
void CaptureSet(const std::string& name, const std::string& mode) {
    const auto run = RunQuorvel("--headless --mode=" + mode + " --capture=- --fps=1 --runs=4 --results=../" + name +
                                    ".json",
                                "/dev/null", name);
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 1500 ? run.err.size() - 1500 : 0);
}

// The scores of a comparison's table row "score": both, and whether the
// ratio column says "-".
struct ScoreRow {
    int first = -1, second = -1;
    bool noRatio = false;
};
ScoreRow FindScoreRow(const std::string& text) {
    ScoreRow r;
    const size_t at = text.find("\nscore  ");
    char ratio[16] = {};
    if (at != std::string::npos && std::sscanf(text.c_str() + at + 6, " %d %d %15s", &r.first, &r.second, ratio) == 3)
        r.noRatio = std::string(ratio) == "-";
    return r;
}

// Two sets of runs of one capture, at two modes, played side by side and
// compared as a user would. What the program promises holds whatever the
// machine's speed did meanwhile: every scene and the frames over all
// frames have a whole row, the ratio inside its interval, and a verdict of
// the known words that agrees with that interval. Which verdict comes out
// is the machine's business (the recorded runs below pin verdicts). A
// capture's score is not set against another's as a speed, and not at all
// against a real-time run's.
TEST(BenchmarkTools, CapturesCompareByTheirFrameTimesWithAVerdict) {
    testsupport::ScratchDir dir;
    for (const char* sub : {"a", "b"}) {
        ASSERT_EQ(Shell(std::string("mkdir ") + sub + " && cd " + sub + " && cp '" + QV_PACK_DIR + "/Quorvel.yip' '" +
                        QV_PACK_DIR + "/Quorvel.mp3' ."),
                  "");
    }
    std::thread larger([] { CaptureSet("b", "320x240x32"); });
    CaptureSet("a", "160x120x32");
    larger.join();
    const auto compared = RunQuorvel("--compare a.json b.json");
    ASSERT_EQ(compared.exitCode, 0) << compared.err;
    const std::string& text = compared.out;
    for (const char* name : {"star", "lens", "rotatingText", "tunnel", "platform", "android", "city", "all frames"}) {
        SCOPED_TRACE(name);
        const RunsRow row = FindRunsRow(text, 2, name);
        ASSERT_TRUE(row.found) << text;
        EXPECT_EQ(row.runs, "4/4");
        EXPECT_GT(row.ratio, 0);
        EXPECT_LE(row.low, row.ratio);
        EXPECT_GE(row.high, row.ratio);
        EXPECT_GE(row.p, 0);
        EXPECT_LE(row.p, 1);
        const bool excludesOne = row.low > 1 || row.high < 1;
        if (row.verdict == "faster") EXPECT_GT(row.low, 1);
        else if (row.verdict == "slower") EXPECT_LT(row.high, 1);
        else if (row.verdict == "no significant difference") EXPECT_FALSE(excludesOne);
        else if (row.verdict == "noise (within 2 %)") EXPECT_TRUE(excludesOne && std::abs(row.ratio - 1) < 0.02);
        else ADD_FAILURE() << "an unknown verdict: " << row.verdict;
    }
    const ScoreRow score = FindScoreRow(text);
    EXPECT_GT(score.first, 0) << text;
    EXPECT_EQ(score.second, score.first) << text;  // the same grid at any speed
    EXPECT_TRUE(score.noRatio) << text;
    EXPECT_EQ(Count(text, "score: a capture's score counts the frames of its fixed grid, not speed: the captures are "
                          "compared by their frame times (all frames, frames per second)\n"),
              1u)
        << text;
    std::printf("%s", text.c_str());  // the figures, for the record

    // As an earlier version wrote it: the clock in words only.
    {
        const auto bytes = testsupport::ReadFile("a.json");
        nlohmann::json earlier = nlohmann::json::parse(bytes.begin(), bytes.end());
        earlier["clock"] = "system millisecond timer";
        earlier.erase("clockKind");
        earlier.erase("fixedStepFps");
        testsupport::WriteFile("timer.json", earlier.dump(2));
    }
    const auto mixed = RunQuorvel("--compare a.json timer.json");
    ASSERT_EQ(mixed.exitCode, 0) << mixed.err;
    EXPECT_NE(mixed.out.find("\nscore: not compared: [2] timer.json is a real-time run and [1] a.json a capture; a "
                             "capture's score counts the frames of its fixed grid, not speed\n"),
              std::string::npos)
        << mixed.out;
    const ScoreRow mixedScore = FindScoreRow(mixed.out);
    EXPECT_EQ(mixedScore.first, score.first) << mixed.out;
    EXPECT_EQ(mixedScore.second, score.first) << mixed.out;
    EXPECT_TRUE(mixedScore.noRatio) << mixed.out;
}

// A results file of recorded runs: per run the score and each scene's
// frames per second (50 where `fps` names none), the same order of scenes
// as the program writes unless `scenes` says otherwise.
struct RecordedRun {
    int score = 2000;
    std::vector<std::pair<std::string, double>> fps;
};
const std::vector<std::string> kSceneNames = {"star", "lens", "rotatingText", "tunnel", "platform", "android", "city"};

std::string RecordedRunJson(const RecordedRun& run, const std::vector<std::string>& scenes, const std::string& extra) {
    std::string text = "{\"score\": " + std::to_string(run.score) + ", \"scenes\": [";
    for (size_t s = 0; s < scenes.size(); ++s) {
        double fps = 50;
        for (const auto& [name, value] : run.fps)
            if (name == scenes[s]) fps = value;
        char scene[160];
        std::snprintf(scene, sizeof scene, "%s{\"name\": \"%s\", \"frames\": 100, \"fps\": %.17g}", s ? ", " : "",
                      scenes[s].c_str(), fps);
        text += scene;
    }
    return text + "]" + extra + "}";
}

void WriteRecorded(const std::string& path, const std::vector<RecordedRun>& runs,
                   const std::vector<std::string>& scenes = kSceneNames, const std::vector<std::string>& extras = {}) {
    std::string text = R"({"mode": {"width": 640, "height": 480, "colourBits": 32, "fullScreen": false}, )"
                       R"("clock": "system millisecond timer", "runs": [)";
    for (size_t r = 0; r < runs.size(); ++r)
        text += (r ? ", " : "") + RecordedRunJson(runs[r], scenes, r < extras.size() ? extras[r] : "");
    testsupport::WriteFile(path, text + "]}");
}

// Five recorded runs, the figure `scene` at values[k] in run k.
std::vector<RecordedRun> Runs(const std::vector<int>& scores, const std::vector<std::pair<std::string, std::vector<double>>>& figures) {
    std::vector<RecordedRun> runs(scores.size());
    for (size_t k = 0; k < runs.size(); ++k) {
        runs[k].score = scores[k];
        for (const auto& [scene, values] : figures) runs[k].fps.emplace_back(scene, values[k]);
    }
    return runs;
}

// Verdicts, intervals, p values and the advice on too few runs, on results
// files of recorded runs whose answers are known (worked with python3 by
// listing every ordering of the runs): a faster scene, a slower score, a
// difference too small to matter, a shuffle, and one run against one.
TEST(BenchmarkTools, RecordedRunsCompareWithTheirKnownVerdicts) {
    testsupport::ScratchDir dir;
    WriteRecorded("base.json", Runs({2000, 2010, 1990, 2005, 1995}, {{"star", {100, 101, 99, 100.5, 99.5}},
                                                                     {"lens", {50, 50.1, 50.2, 50.3, 50.4}},
                                                                     {"tunnel", {50, 50.6, 49.4, 50.3, 49.8}}}));
    WriteRecorded("other.json", Runs({1500, 1510, 1490, 1505, 1495}, {{"star", {130, 131, 129, 130.5, 129.5}},
                                                                      {"lens", {50.5, 50.6, 50.7, 50.8, 50.9}},
                                                                      {"tunnel", {49, 51, 50.5, 49.5, 50.2}}}));
    WriteRecorded("one.json", Runs({2000}, {{"star", {100}}}));
    WriteRecorded("another.json", Runs({2600}, {{"star", {130}}}));
    struct Case {
        const char* files;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"base.json other.json",
         {"\nstar                5/5   1.300   1.284 - 1.317   0.008   faster\n",
          "\nlens                5/5   1.010   1.004 - 1.016   0.008   noise (within 2 %)\n",
          "\ntunnel              5/5   1.002   0.978 - 1.022   1.000   no significant difference\n",
          "\nscore               5/5   0.750   0.744 - 0.756   0.008   slower\n"}},
        {"one.json another.json",
         {"\nstar                1/1   1.300    too few runs       -   too few runs: 3 more of [1] and 3 more of [2]\n",
          "\nscore               1/1   1.300    too few runs       -   too few runs: 3 more of [1] and 3 more of [2]\n"}},
        {"base.json another.json",
         {"\nstar                5/1   1.300    too few runs       -   too few runs: 2 more of [2]\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        const auto compared = RunQuorvel(std::string("--compare ") + c.files);
        ASSERT_EQ(compared.exitCode, 0) << compared.err;
        for (const std::string& line : c.lines) EXPECT_NE(compared.out.find(line), std::string::npos) << line << compared.out;
    }
}

// The "load" of a recorded run: the load average and steal time before and
// after it, and when it began and ended (minutes after 02:00 UTC).
std::string RecordedLoad(double before, double after, double stealBefore, double stealAfter, int startMinute,
                         int endMinute) {
    char text[300];
    std::snprintf(text, sizeof text,
                  R"(, "load": {"before": {"loadAverage": %g, "stealSeconds": %g, "utc": "2026-12-17T02:%02d:00Z"}, )"
                  R"("after": {"loadAverage": %g, "stealSeconds": %g, "utc": "2026-12-17T02:%02d:00Z"}})",
                  before, stealBefore, startMinute, after, stealAfter, endMinute);
    return text;
}

// Runs of two minutes each from `startMinute`, at these loads; five of them
// unless `runs` says otherwise.
void WriteLoaded(const std::string& path, const std::vector<double>& fps, double before, double after,
                 double stealPerRun, int startMinute, size_t runs = 5) {
    std::vector<std::string> loads;
    for (size_t k = 0; k < runs; ++k) {
        const int start = startMinute + 2 * static_cast<int>(k);
        loads.push_back(RecordedLoad(before, after, 50 + static_cast<double>(k) * stealPerRun,
                                     50 + static_cast<double>(k + 1) * stealPerRun, start, start + 2));
    }
    const std::vector<int> scores = {2000, 2010, 1990, 2005, 1995};
    WriteRecorded(path, Runs(std::vector<int>(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(runs)),
                             {{"star", fps}}),
                  kSceneNames, loads);
}

// Each set's load (before, after and the mean the marks compare), steal time
// (in seconds and as a share of the processors' time) and hours; sets
// played one after the other are named as such with the time between them,
// a file compared with itself as the same file; and where the machine was
// busier during one set by half a core or more, or stole a larger share of
// its time, every verdict says so, quoting the figures of the load lines.
// Loads that match mark nothing, nor does the same rate of steal over more
// runs.
TEST(BenchmarkTools, ComparisonsShowTheMachinesLoadAndMarkTheVerdictsOfABusierSet) {
    testsupport::ScratchDir dir;
    const std::vector<double> fps = {100, 101, 99, 100.5, 99.5};
    WriteLoaded("quiet.json", fps, 1.1, 1.3, 0, 0);
    WriteLoaded("alike.json", {130, 131, 129, 130.5, 129.5}, 1.4, 1.6, 0, 12);
    WriteLoaded("busy.json", {130, 131, 129, 130.5, 129.5}, 3.8, 4.0, 0, 1);
    WriteLoaded("stolen.json", fps, 1.1, 1.3, 0.8, 30);
    WriteLoaded("stolenonce.json", fps, 1.1, 1.3, 0.8, 50, 1);
    const std::string busier = " (the machine was busier during [2]: load 3.90 against 1.20)\n";
    struct Case {
        const char* files;
        std::vector<std::string> lines;
        std::string mark;  // on every verdict
    };
    const Case cases[] = {
        {"quiet.json alike.json",
         {"\n[1] load 1.10 before, 1.30 after, 1.20 mean, steal 0.00 s, 0.00 % of the processors' time (5 runs, "
          "2026-12-17 02:00:00 to 02:10:00 UTC)\n",
          "\n[2] load 1.40 before, 1.60 after, 1.50 mean, steal 0.00 s, 0.00 % of the processors' time (5 runs, "
          "2026-12-17 02:12:00 to 02:22:00 UTC)\n",
          "\n[2] was played after [1], not interleaved with it: 2 min 0 s between them; what changed on the machine "
          "meanwhile weighs on one side only (--ab interleaves the runs)\n",
          "\nstar                5/5   1.300   1.284 - 1.317   0.008   faster\n"},
         ""},
        {"quiet.json busy.json",
         {"\n[2] load 3.80 before, 4.00 after, 3.90 mean, ",
          "\n[2] and [1] were played at the same time (side by side or interleaved)\n",
          "\n[2] against [1]: the machine was busier during [2]: load 3.90 against 1.20: its verdicts may be the "
          "machine's, and are marked\n",
          "\nstar                5/5   1.300   1.284 - 1.317   0.008   faster" + busier},
         busier},
        {"busy.json quiet.json", {"\nstar                5/5   0.769   0.760 - 0.779   0.008   slower (the machine was busier during [1]: load 3.90 against 1.20)\n"},
         " (the machine was busier during [1]: load 3.90 against 1.20)\n"},
        {"quiet.json stolen.json",
         {"\n[2] load 1.10 before, 1.30 after, 1.20 mean, steal 4.00 s, 0.67 % of the processors' time (5 runs, "
          "2026-12-17 02:30:00 to 02:40:00 UTC)\n"},
         " (the machine was busier during [2]: steal 0.67 % against 0.00 % of the processors' time)\n"},
        {"stolen.json stolenonce.json",
         {"\n[2] load 1.10 before, 1.30 after, 1.20 mean, steal 0.80 s, 0.67 % of the processors' time (1 run, "
          "2026-12-17 02:50:00 to 02:52:00 UTC)\n"},
         ""},
        {"quiet.json quiet.json",
         {"\n[2] is the same file as [1] (the same bytes, SHA-256 "},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        const auto compared = RunQuorvel(std::string("--compare ") + c.files);
        ASSERT_EQ(compared.exitCode, 0) << compared.err;
        for (const std::string& line : c.lines) EXPECT_NE(compared.out.find(line), std::string::npos) << line << compared.out;
        if (c.mark.empty()) EXPECT_EQ(compared.out.find("busier"), std::string::npos) << compared.out;
        else EXPECT_EQ(Count(compared.out, c.mark), kSceneNames.size() + 1) << compared.out;  // every scene, the score
        if (std::string(c.files) == "quiet.json quiet.json") {
            EXPECT_EQ(compared.out.find("played at the same time"), std::string::npos) << compared.out;
        }
    }
}

// A set stopped before its end keeps the runs it finished, and says so
// in its reason: --compare warns of it.
TEST(BenchmarkTools, AComparisonWarnsOfAStoppedSet) {
    testsupport::ScratchDir dir;
    const auto runs = Runs({2000, 2010}, {{"star", {100, 101}}});
    WriteRecorded("r.json", runs);
    const auto bytes = testsupport::ReadFile("r.json");
    testsupport::WriteFile("stopped.json", "{\"stopReason\": \"stopped after 2 of 5 runs\", " +
                                               std::string(bytes.begin() + 1, bytes.end()));
    const auto compared = RunQuorvel("--compare r.json stopped.json");
    ASSERT_EQ(compared.exitCode, 0) << compared.err;
    EXPECT_NE(compared.out.find("\nwarning: [2] stopped.json: stopped after 2 of 5 runs: the set holds only the runs "
                                "it finished, fewer than it was asked to play, and its verdicts rest on them alone\n"),
              std::string::npos)
        << compared.out;
    EXPECT_EQ(Count(compared.out, "stopped after"), 1u) << compared.out;
}

// Scenes pair by their names: a copy without one scene compares every other
// scene with itself and says which scene only one side has; scenes in
// another order give the same verdicts; a name the program does not know
// gets a warning.
TEST(BenchmarkTools, ScenesArePairedByTheirNames) {
    testsupport::ScratchDir dir;
    const auto runs = Runs({2000, 2010, 1990, 2005, 1995}, {{"star", {100, 101, 99, 100.5, 99.5}},
                                                            {"android", {20, 20.2, 19.8, 20.1, 19.9}},
                                                            {"city", {80, 81, 79, 80.5, 79.5}}});
    WriteRecorded("r.json", runs);
    WriteRecorded("without.json", runs, {"star", "lens", "rotatingText", "tunnel", "android", "city"});
    WriteRecorded("reversed.json", runs, {"city", "android", "platform", "tunnel", "rotatingText", "lens", "star"});
    WriteRecorded("renamed.json", runs, {"star", "lens", "rotatingText", "tunnel", "platform", "android", "town"});
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"without.json",
         {"\nplatform        not compared: only [1] has this scene\n",
          "\nandroid             5/5   1.000   0.985 - 1.015   1.000   no significant difference\n",
          "\ncity                5/5   1.000   0.981 - 1.019   1.000   no significant difference\n",
          "\nplatform            50.0      0.0         -       -        -\n"}},
        {"reversed.json",
         {"\nstar                5/5   1.000   0.985 - 1.015   1.000   no significant difference\n",
          "\nandroid             5/5   1.000   0.985 - 1.015   1.000   no significant difference\n",
          "\ncity                5/5   1.000   0.981 - 1.019   1.000   no significant difference\n"}},
        {"renamed.json",
         {"\ncity            not compared: only [1] has this scene\n",
          "\ntown            not compared: only [2] has this scene\n",
          "\nwarning: [2] renamed.json: an unknown scene \"town\", not one of this program's\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto compared = RunQuorvel(std::string("--compare r.json ") + c.file);
        ASSERT_EQ(compared.exitCode, 0) << compared.err;
        for (const std::string& line : c.lines) EXPECT_NE(compared.out.find(line), std::string::npos) << line << compared.out;
        EXPECT_EQ(compared.out.find("   faster"), std::string::npos) << compared.out;  // as a verdict
        EXPECT_EQ(compared.out.find("   slower"), std::string::npos) << compared.out;
    }
    // The chart of the reversed file, too, draws each scene in its own window.
    EXPECT_EQ(RunQuorvel("--compare r.json reversed.json --chart=c.png").exitCode, 0);
}

TEST(BenchmarkTools, UnreadableResultsFilesEndWithOneLineNamingThem) {
    testsupport::ScratchDir dir;
    testsupport::WriteFile("cut.json", std::string("{\"mode\": {"));
    testsupport::WriteFile("old.csv", std::string("mode,640x480x32 windowed\nscene,frames,seconds,fps,frameMsMin,"
                                                  "frameMsMean,frameMsMax,frameMsP99,points\n"
                                                  "star,1,1,1,1,1,1,1,1\nscore,1\n"));
    struct Case {
        const char* args;
        const char* line;
    };
    const Case cases[] = {
        {"--compare old.csv absent.json", "quorvel: compare: absent.json: No such file or directory\n"},
        {"--compare cut.json old.csv", "quorvel: compare: cut.json: not a results file ("},
        {"--chart=c.png cut.json", "quorvel: chart: cut.json: not a results file ("},
        {"--chart=c.png old.csv", "quorvel: chart: old.csv: holds no frame times (an earlier version's .csv results "
                                  "file holds none)\n"},
        {"--compare old.csv", "quorvel: --compare needs two or more results files\n"},
    };
    for (const Case& c : cases) {
        const auto run = RunQuorvel(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args;
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << c.args << ": " << run.err;
        EXPECT_EQ(Count(run.err, "\n"), 1u) << run.err;
        EXPECT_EQ(run.out, "") << c.args;
    }
}

// Text of a results file reaches the terminal with its control characters
// escaped: a renderer and a scene name that would clear the screen, and a
// reader's refusal of a line whose scene name would.
TEST(BenchmarkTools, TextOfAResultsFileReachesTheTerminalEscaped) {
    testsupport::ScratchDir dir;
    const std::string mode = R"("mode": {"width": 640, "height": 480, "colourBits": 32, "fullScreen": false})";
    testsupport::WriteFile("r.json", "{" + mode + R"(, "runs": [{"score": 7, "scenes": [{"name": "star", "frames": 1, "fps": 1}]}]})");
    testsupport::WriteFile("screen.json", "{" + mode + R"(, "glRenderer": "llvmpipe\u001b[2J\u001b[H", "runs": [{"score": 7, )"
                                                       R"("scenes": [{"name": "star\u001b[31m\r", "frames": 1, "fps": 1}]}]})");
    testsupport::WriteFile("screen.csv", "mode,640x480x32 windowed\nscene,frames,seconds,fps,frameMsMin,frameMsMean,"
                                         "frameMsMax,frameMsP99,points\nstar,1,1,1,1,1,1,1,1\n"
                                         "tun\x1b[2Jnel,1,1,1e308,1,1,1,1,1\nscore,1\n");
    const auto compared = RunQuorvel("--compare r.json screen.json");
    ASSERT_EQ(compared.exitCode, 0) << compared.err;
    EXPECT_EQ(compared.out.find('\x1b'), std::string::npos) << compared.out;
    EXPECT_EQ(compared.out.find('\r'), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("[2] screen.json: llvmpipe\\x1b[2J\\x1b[H, 640x480x32"), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("\nstar\\x1b[31m\\r   "), std::string::npos) << compared.out;
    for (const char* args : {"--compare r.json screen.csv", "--chart=c.png screen.csv"}) {
        const auto refused = RunQuorvel(args);
        EXPECT_EQ(refused.exitCode, 1) << args;
        // A refusal quotes no name the program does not know.
        EXPECT_NE(refused.err.find(": screen.csv: not a results file (line 4, the scene's fps is 1e+308"),
                  std::string::npos) << refused.err;
        EXPECT_EQ(refused.err.find('\x1b'), std::string::npos) << refused.err;
    }
}

// Whatever a name given as a results file turns out to be, one line says
// what is wrong with it, at once and without reading without end: devices
// that never end, a named pipe no one writes, a directory, and files that
// lack a field, hold one of the wrong kind or a figure that cannot be right
// (named by where it stands).
TEST(BenchmarkTools, ResultsFilesAreReadAsADemandingUserGivesThem) {
    testsupport::ScratchDir dir;
    const std::string run = R"({"score": 7, "scenes": [{"name": "star", "frames": 1, "fps": 1}]})";
    const std::string mode = R"("mode": {"width": 640, "height": 480, "colourBits": 32, "fullScreen": false})";
    testsupport::WriteFile("r.json", "{" + mode + ", \"runs\": [" + run + "]}");
    testsupport::WriteFile("noscenes.json", "{" + mode + R"(, "runs": [)" + run + R"(, {"score": 7}]})");
    testsupport::WriteFile("kind.json", R"({"mode": {"width": "640", "height": 480}, "runs": []})");
    testsupport::WriteFile("frames.json", "{" + mode + R"(, "runs": [{"score": 7, "scenes": [{"name": "star", )"
                                                       R"("frames": 1, "fps": 1}], "frameTimes": {"demoTime": [1, 2], )"
                                                       R"("ms": [3, "slow"]}}]})");
    testsupport::WriteFile("list.json", "[1, 2]");
    // Figures that cannot be right, where a hand or a damaged disk put them.
    testsupport::WriteFile("huge.json", "{" + mode + R"(, "runs": [{"score": 7, "scenes": [{"name": "star", )"
                                                     R"("frames": 1, "fps": 1e308}]}]})");
    testsupport::WriteFile("negative.json", "{" + mode + R"(, "runs": [{"score": 7, "scenes": [{"name": "star", )"
                                                         R"("frames": 1, "fps": 1}], "frameTimes": {"demoTime": [1, 2], )"
                                                         R"("ms": [3, -3]}}]})");
    testsupport::WriteFile("textscore.json", "{" + mode + R"(, "score": "7", "runs": [)" + run + "]}");
    const std::string csvHead = "mode,640x480x32 windowed\nscene,frames,seconds,fps,frameMsMin,frameMsMean,frameMsMax,"
                                "frameMsP99,points\nstar,1,1,1,1,1,1,1,1\n";
    testsupport::WriteFile("huge.csv", csvHead + "tunnel,1,1,1e308,1,1,1,1,1\nscore,1\n");
    testsupport::WriteFile("negative.csv", csvHead + "tunnel,1,1,1,1,-2.5,1,1,1\nscore,1\n");
    ASSERT_EQ(Shell("mkfifo fifo.json && mkdir adir.json"), "");
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: is a device, not a results file"},
        {"/dev/full", "/dev/full: is a device, not a results file"},
        {"fifo.json", "fifo.json: is a named pipe, not a results file"},
        {"adir.json", "adir.json: is a directory, not a results file"},
        {"noscenes.json", "noscenes.json: not a results file (\"runs\"[1].\"scenes\" is missing)"},
        {"kind.json", "kind.json: not a results file (\"mode\".\"width\" is text, not a whole number)"},
        {"frames.json", "frames.json: not a results file (\"runs\"[0].\"frameTimes\".\"ms\"[1] is text, not a number)"},
        {"list.json", "list.json: not a results file (the top level is a list, not an object)"},
        {"huge.json", "huge.json: not a results file (\"runs\"[0].\"scenes\"[0].\"fps\" is 1e+308, more than any run "
                      "measures)"},
        {"negative.json", "negative.json: not a results file (\"runs\"[0].\"frameTimes\".\"ms\"[1] is -3, below 0)"},
        {"textscore.json", "textscore.json: not a results file (\"score\" is text, not a whole number)"},
        {"huge.csv", "huge.csv: not a results file (line 4, tunnel's fps is 1e+308, more than any run measures)"},
        {"negative.csv", "negative.csv: not a results file (line 4, tunnel's frameMsMean is -2.5, below 0)"},
    };
    for (const Case& c : cases) {
        const auto compared = RunQuorvel(std::string("--compare r.json ") + c.file);
        EXPECT_EQ(compared.exitCode, 1) << c.file;
        EXPECT_EQ(compared.err, std::string("quorvel: compare: ") + c.line + "\n");
        EXPECT_EQ(compared.out, "") << c.file;
    }
}

// A loose keret.raw in the current directory takes the place of the
// pack's frame overlay, and so of every figure: the results file records
// it (name, size, SHA-256), --version lists it, a comparison with a run
// that read the pack warns of it, --validate's failure names it, and no
// reference pictures are made from it.
TEST(BenchmarkTools, LooseAssetFilesAreRecordedAndNamed) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    testsupport::WriteFile("keret.raw", std::string(512 * 384 * 4, '\x40'));
    const std::string sha = Shell("python3 -c \"import hashlib; print(hashlib.sha256(open('keret.raw', 'rb').read()).hexdigest(), end='')\"");
    ASSERT_EQ(sha.size(), 64u) << sha;
    const auto run = RunQuorvel("--headless --mode=160x120x32 --capture=- --fps=1 --results=r.json", "/dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 1500 ? run.err.size() - 1500 : 0);
    const instruments::Results kept = ReadResults("r.json");
    EXPECT_EQ(kept.run.looseFiles, (std::vector<instruments::LooseFile>{{"keret.raw", 786432, sha}}));

    const auto version = RunQuorvel("--version");
    EXPECT_NE(version.out.find("\nkeret.raw: " + std::filesystem::current_path().string() + "/keret.raw (786432 bytes, sha256 " +
                               sha + "), a loose file read in place of the pack's member\n"),
              std::string::npos)
        << version.out;
    EXPECT_EQ(Count(version.out, "a loose file"), 1u) << version.out;

    instruments::Results pack = kept;
    pack.run.looseFiles.clear();
    ASSERT_TRUE(instruments::WriteResultsFile("pack.json", pack));
    const auto compared = RunQuorvel("--compare pack.json r.json");
    EXPECT_NE(compared.out.find("\nwarning: [2] r.json against [1] pack.json: other loose asset files read in place of "
                                "the pack's members (keret.raw (786432 bytes, sha256 " +
                                sha.substr(0, 12) + ") against none)\n"),
              std::string::npos)
        << compared.out;

    const auto validated = RunQuorvel("--headless --validate");
    EXPECT_EQ(validated.exitCode, 1) << validated.out;
    EXPECT_NE(validated.err.find("quorvel: validate: loose files in the current directory were read in place of the "
                                 "pack's members: keret.raw (786432 bytes, sha256 " +
                                 sha.substr(0, 12) + ")\n"),
              std::string::npos)
        << validated.err;

    // References drawn from it would be filed under a pack they do not show.
    const auto references = RunQuorvel("--headless --make-references=refs");
    EXPECT_EQ(references.exitCode, 1) << references.out;
    EXPECT_NE(references.err.find("quorvel: validate: refs: references not written: loose files in the current "
                                  "directory were read in place of the pack's members: keret.raw (786432 bytes, sha256 " +
                                  sha.substr(0, 12) + ")\n"),
              std::string::npos)
        << references.err;
    EXPECT_FALSE(std::filesystem::exists("refs"));
}

// A loose file past the digest's bound (a sparse one takes no room on disk)
// is recorded by its name and size, with no digest, rather than hashed for
// minutes before the run.
TEST(BenchmarkTools, ALooseFilePastTheDigestsBoundIsRecordedByItsSize) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    testsupport::WriteFile("keret.raw", std::string(512 * 384 * 4, '\x40'));
    const uint64_t bytes = instruments::kMostDigestedBytes + 1;
    std::filesystem::resize_file("keret.raw", bytes);
    const auto run = RunQuorvel("--headless --mode=160x120x32 --capture=- --fps=1 --at=100 --results=r.json", "/dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadResults("r.json").run.looseFiles,
              (std::vector<instruments::LooseFile>{{"keret.raw", static_cast<int64_t>(bytes), ""}}));
    const auto version = RunQuorvel("--version");
    EXPECT_NE(version.out.find("/keret.raw (" + std::to_string(bytes) +
                               " bytes, sha256 not taken: more than 1 GiB), a loose file read in place of the pack's member\n"),
              std::string::npos)
        << version.out;
}

TEST(BenchmarkTools, ValidationRefusesAPackItsReferencesWereNotMadeFrom) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const auto none = RunQuorvel("--headless --validate");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "quorvel: validate: Quorvel.yip: cannot be read; validation draws the generated pack from the "
                        "current directory\n");
    testsupport::WriteFile("Quorvel.yip", std::string("another pack"));
    const auto other = RunQuorvel("--headless --validate");
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_EQ(other.err.rfind("quorvel: validate: Quorvel.yip (sha256 ", 0), 0u) << other.err;
    EXPECT_NE(other.err.find("; make new ones from this pack on Mesa's llvmpipe, where --validate looks first: "
                             "LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe quorvel --headless "
                             "--make-references=validation\n"),
              std::string::npos)
        << other.err;
    EXPECT_EQ(Count(other.err, "\n"), 1u) << other.err;
    EXPECT_EQ(other.out, "");
}

// Each output is checked before anything is played: one line naming it and
// the reason, exit 1, and the run never starts. The runs are quick ones, so
// a check that comes only after the run fails the test instead of hanging it.
TEST(BenchmarkTools, OutputsThatCannotBeMadeAreRefusedBeforeTheRun) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    testsupport::WriteFile("plain", std::string("a file, not a directory"));
    std::filesystem::create_directory("taken.png");
    testsupport::WriteFile("a.json", std::string("{}"));
    std::filesystem::create_symlink("a.json", "a-link.png");
    const std::string quick = "--headless --mode=160x120x32 --capture=- --fps=1 ";
    struct Case {
        std::string args;
        const char* line;
    };
    const Case cases[] = {
        {quick + "--results=plain/dir/r.json", "quorvel: results: plain/dir/r.json: Not a directory\n"},
        {quick + "--chart=plain/c.png", "quorvel: chart: plain/c.png: Not a directory\n"},
        {quick + "--chart=taken.png", "quorvel: chart: taken.png: Is a directory\n"},
        {"--headless --mode=160x120x32 --at=100 --contact-sheet=plain/s.png",
         "quorvel: contact sheet: plain/s.png: Not a directory\n"},
        {quick + "--results=missing/r.json --chart=plain/c.png", "quorvel: chart: plain/c.png: Not a directory\n"},
        {"--headless --validate=plain/differences", "quorvel: validate: plain/differences: Not a directory\n"},
        {"--headless --make-references=plain/a/b", "quorvel: validate: plain/a/b: Not a directory\n"},
        {"--compare a.json b.json --chart=a-link.png", "quorvel: chart: a-link.png: names a.json, a results file that is read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto run = RunQuorvel(c.args, "/dev/null");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.line);
    }
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

// Every output makes the folders missing from its path, as a capture
// makes its directory: one run writes each of them into folders of its own.
TEST(BenchmarkTools, OutputsMakeTheFoldersMissingFromTheirPaths) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const auto run = RunQuorvel("--headless --mode=160x120x32 --fps=1 --capture=a/frames --at=100 "
                                "--contact-sheet=b/c/s.png --results=d/r.json --chart=e/f/c.svg",
                                "/dev/null");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* file : {"a/frames/at-0100.000.png", "b/c/s.png", "d/r.json", "e/f/c.svg"})
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
}

std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the program with no file it writes allowed past 1 KiB: its writes
// fail part way with "File too large", as on a disk that fills up during
// the write. The limit's signal is the program's own to handle (the shell
// leaves it at its default, which ends the process). Standard error goes
// through a pipe, so the limit leaves it alone.
testsupport::ProgramRun RunWithSmallFileLimit(const std::string& arguments) {
    const std::string command = "bash -c '(ulimit -f 1; exec env -u DISPLAY SDL_VIDEODRIVER=offscreen "
                                "SDL_AUDIODRIVER=dummy \"" QUORVEL_PROGRAM "\" " +
                                arguments + ") 2>&1 >/dev/null | cat >run.err; exit ${PIPESTATUS[0]}'";
    const int status = std::system(command.c_str());
    testsupport::ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto err = testsupport::ReadFile("run.err");
    run.err.assign(err.begin(), err.end());
    return run;
}

// Escape pressed while the assets load (the shim of tests/shell presses
// it): the frame loop ends at its first pump, before any moment is drawn.
testsupport::ProgramRun RunWithEscapeWhileLoading(const std::string& arguments) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string previous = asan ? asan : "";
    // The shim comes before the sanitizer's runtime in the library list.
    setenv("ASAN_OPTIONS", (previous + (previous.empty() ? "" : ":") + "verify_asan_link_order=0").c_str(), 1);
    setenv("LD_PRELOAD", QV_QUIT_SHIM, 1);
    const auto run = RunQuorvel(arguments);
    unsetenv("LD_PRELOAD");
    if (asan) setenv("ASAN_OPTIONS", previous.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
    return run;
}

// Starts a contact sheet of the whole timeline at 30 frames per second (a
// few minutes' work) and stops it with SIGTERM once it is under way.
testsupport::ProgramRun StopWithSigterm(const std::string& arguments) {
    const std::string command = std::string("exec env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") +
                                QUORVEL_PROGRAM + "' " + arguments + " >run.out 2>run.err";
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    testsupport::WaitForCue(pid, "run.out", "launching demo");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    testsupport::ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto err = testsupport::ReadFile("run.err");
    run.err.assign(err.begin(), err.end());
    return run;
}

// A write that fails part way, or a run stopped before its file is
// complete, leaves the file of an earlier run as it was and nothing beside
// it; one line says which file and why, wherever the signal lands.
TEST(BenchmarkTools, AFailedOrStoppedWriteLeavesTheEarlierFileWhole) {
    const std::string quick = "--headless --mode=160x120x32 --capture=- --fps=1 ";
    enum class Stop { kFileSizeLimit, kEscape, kSigterm };
    struct Case {
        std::string args;
        const char* file;
        Stop stop;
        int exitCode;
        std::string line;
    };
    const std::string sheet = "--headless --mode=160x120x32 --fps=30 --contact-sheet=s.png";
    const Case cases[] = {
        {quick + "--results=r.json", "r.json", Stop::kFileSizeLimit, 1, "quorvel: results: r.json: File too large\n"},
        // The frame times' table beside it is written first, and with it neither.
        {quick + "--results=r.csv", "r.csv", Stop::kFileSizeLimit, 1, "quorvel: results: r.frames.csv: File too large\n"},
        {quick + "--chart=c.png", "c.png", Stop::kFileSizeLimit, 1, "quorvel: chart: c.png: File too large\n"},
        {quick + "--chart=c.svg", "c.svg", Stop::kFileSizeLimit, 1, "quorvel: chart: c.svg: File too large\n"},
        {"--headless --mode=160x120x32 --at=100,200 --contact-sheet=s.png", "s.png", Stop::kFileSizeLimit, 1,
         "quorvel: contact sheet: s.png: File too large\n"},
        {"--headless --mode=160x120x32 --results=r.json", "r.json", Stop::kEscape, 0,
         "quorvel: results: r.json: results not written: the run was stopped before the end\n"},
        {"--headless --mode=160x120x32 --chart=c.svg", "c.svg", Stop::kEscape, 0,
         "quorvel: chart: c.svg: chart not written: the run was stopped before the end\n"},
        {"--headless --mode=160x120x32 --results=r.csv", "r.csv", Stop::kSigterm, 128 + SIGTERM,
         "quorvel: results: r.csv: results not written: the run was stopped before the end\n"},
        {sheet, "s.png", Stop::kEscape, 0,
         "quorvel: contact sheet: s.png: not written: the run stopped after 0 of 8 moments\n"},
        {sheet, "s.png", Stop::kSigterm, 128 + SIGTERM, "quorvel: contact sheet: s.png: not written: the run stopped after "},
    };
    const std::string earlier = "the file of an earlier run";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        testsupport::ScratchDir dir;
        testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
        testsupport::WriteFile(c.file, earlier);
        const std::vector<std::string> before = Listing();
        const auto run = c.stop == Stop::kFileSizeLimit ? RunWithSmallFileLimit(c.args)
                         : c.stop == Stop::kEscape      ? RunWithEscapeWhileLoading(c.args)
                                                        : StopWithSigterm(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const auto kept = testsupport::ReadFile(c.file);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), earlier);
        std::vector<std::string> after = Listing();
        after.erase(std::remove_if(after.begin(), after.end(), [](const std::string& n) { return n.rfind("run.", 0) == 0; }),
                    after.end());
        EXPECT_EQ(after, before);
        // The run had no pack: the lines about its assets come before.
        // "quorvel: SUBSYSTEM: PATH: "
        const std::string aboutTheFile = c.line.substr(0, c.line.find(": ", c.line.find(": ", 9) + 2) + 2);
        const size_t lines = Count(run.err, aboutTheFile);
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err.substr(run.err.size() > 1000 ? run.err.size() - 1000 : 0);
        EXPECT_EQ(lines, 1u);
    }
}

// Runs the program with the quit shim making a stop at the given buffer
// swap, counted from 0: the loading screen presents once a step, then each
// run of a 1-frame-a-second capture presents its 198 grid frames. The stop
// is Escape, or the signal given, raised inside that swap.
testsupport::ProgramRun StopAtSwap(const std::string& arguments, int swap, int signal) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = std::string(asan ? asan : "") + (asan ? ":" : "") + "verify_asan_link_order=0";
    return RunQuorvel(arguments, "/dev/null", ".",
                      "LD_PRELOAD='" + std::string(QV_QUIT_SHIM) + "' ASAN_OPTIONS='" + sanitizer +
                          "' QV_SHIM_ESCAPE_AT_SWAP=" + std::to_string(swap) +
                          (signal ? " QV_SHIM_SIGNAL=" + std::to_string(signal) : std::string()));
}

// However a set of runs is stopped, and wherever (loading, the first run,
// a later run), it ends with a line for every output saying what it kept:
// nothing before the first run has ended, else the runs finished, written
// and marked as stopped. A capture says how many frames it wrote and where.
TEST(BenchmarkTools, AStopKeepsTheRunsFinishedAndSaysSo) {
    constexpr int kFirstFrame = testsupport::kPackLoadSteps, kRunFrames = 198;
    const struct {
        const char* what;
        const char* runs;
        int swap;
        int signal;  // 0: Escape
        size_t kept;
        const char* reason;
    } cases[] = {
        {"SIGTERM while loading", "3", 100, SIGTERM, 0, ""},
        {"SIGINT in the first run", "3", kFirstFrame + 20, SIGINT, 0, ""},
        {"SIGTERM in the second run", "3", kFirstFrame + kRunFrames + 20, SIGTERM, 1, "stopped after 1 of 3 runs"},
        {"SIGHUP in the second run of auto", "auto", kFirstFrame + kRunFrames + 20, SIGHUP, 1,
         "stopped after 1 of at most 10 runs"},
        {"SIGQUIT at the first frame of the third run", "3", kFirstFrame + 2 * kRunFrames, SIGQUIT, 2,
         "stopped after 2 of 3 runs"},
        {"Escape in the third run", "3", kFirstFrame + 2 * kRunFrames + 50, 0, 2, "stopped after 2 of 3 runs"},
    };
    const std::string earlier = "the file of an earlier run";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir dir;
        testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
        testsupport::WriteFile("r.json", earlier);
        testsupport::WriteFile("c.svg", earlier);
        const auto run = StopAtSwap(std::string("--headless --mode=160x120x32 --capture=- --fps=1 --runs=") + c.runs +
                                        " --results=r.json --chart=c.svg",
                                    c.swap, c.signal);
        EXPECT_EQ(run.exitCode, c.signal ? 128 + c.signal : 0);
        const auto fileText = [](const char* name) {
            const auto bytes = testsupport::ReadFile(name);
            return std::string(bytes.begin(), bytes.end());
        };
        if (c.kept == 0) {
            EXPECT_NE(run.err.find("quorvel: results: r.json: results not written: the run was stopped before the "
                                   "end\nquorvel: chart: c.svg: chart not written: the run was stopped before the end\n"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(fileText("r.json"), earlier);
            EXPECT_EQ(fileText("c.svg"), earlier);
        } else {
            // Each closing line says the file held one of an earlier run.
            const std::string note = std::string(" replaced, with the ") + std::to_string(c.kept) +
                                     (c.kept == 1 ? " run" : " runs") + " finished (" + c.reason + ")\n";
            EXPECT_NE(run.err.find("\nresults: r.json" + note), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("\nchart: c.svg" + note), std::string::npos) << run.err;
            instruments::Results results;
            std::string error;
            ASSERT_TRUE(instruments::ReadResultsFile("r.json", results, error)) << error;
            EXPECT_EQ(results.runs.size(), c.kept);
            EXPECT_EQ(results.stopReason, c.reason);
            for (const auto& kept : results.runs) EXPECT_EQ(kept.frameMs.size(), size_t(kRunFrames));
            EXPECT_NE(fileText("c.svg").find("<svg"), std::string::npos) << "the chart of the runs kept";
        }
        // The capture of the run under way says what it wrote, and where.
        if (c.swap >= kFirstFrame) {
            EXPECT_NE(run.err.find(" written to standard output\n"), std::string::npos) << run.err;
        }
    }
}

// Temporary files a killed writer left beside an output are removed by the
// next run that writes it, in one line; one still held by its writer (a
// run under way) stays, as do files of other names and other shapes.
TEST(BenchmarkTools, TemporaryFilesWhoseWriterIsGoneAreRemovedByTheNextRun) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    testsupport::WriteFile(".r.json.c3962b22.part", std::string(2048, 'x'));
    testsupport::WriteFile(".r.json.0badf00d.part", "held");
    core::WriterHold hold;
    ASSERT_TRUE(hold.Take(".r.json.0badf00d.part"));
    for (const char* other : {".r.json.c3962b2.part", ".r.json.c3962b2x.part", ".s.json.c3962b22.part", "r.json.c3962b22.part"})
        testsupport::WriteFile(other, "another's");
    const auto run = RunQuorvel("--headless --mode=160x120x32 --capture=- --fps=1 --results=r.json", "/dev/null");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Count(run.err, "removed"), 1u) << run.err;
    EXPECT_NE(run.err.find("quorvel: results: r.json: removed a temporary file that a stopped run left "
                           "(.r.json.c3962b22.part, 2.0 KB)\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(".r.json.c3962b22.part"));
    for (const char* kept : {".r.json.0badf00d.part", ".r.json.c3962b2.part", ".r.json.c3962b2x.part",
                             ".s.json.c3962b22.part", "r.json.c3962b22.part"})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    EXPECT_TRUE(std::filesystem::is_regular_file("r.json"));
}

}  // namespace
