// The built program's benchmark tools as a user meets them: --runs in a
// capture, charts of a run and of a results file, --compare, --validate
// refusing a pack its references were not made from, outputs that cannot
// be made refused before the run, and files whose write fails or is
// stopped leaving the earlier file whole.
#include "tests/shell/run_program.h"
#include "tests/shell/test_mp3.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::RunQuorvel;

std::string Shell(const std::string& command) {
    const int status = std::system((command + " > shell.out 2>&1").c_str());
    const auto bytes = testsupport::ReadFile("shell.out");
    return (status == 0 ? "" : "FAILED ") + std::string(bytes.begin(), bytes.end());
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

// Three runs of one capture: three reports, every run the same, spread 0;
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
    EXPECT_NE(run.err.find("\nquorvel: 3 runs: median " + score + " quorvelPoints (min " + score + ", max " + score +
                           ", spread 0.0 %)\n"),
              std::string::npos)
        << run.err.substr(run.err.size() > 1500 ? run.err.size() - 1500 : 0);
    // 198 grid frames, up to T = 2895.9, are presented per run (the one past the end is not).
    EXPECT_EQ(Shell("python3 -c \"import json; d = json.load(open('r.json')); "
                    "print([r['score'] for r in d['runs']] == [d['score']] * 3, "
                    "[len(r['frameTimes']['ms']) for r in d['runs']], d['summary']['spreadPercent'], "
                    "d['pacedSwaps'], len(d['pack']['Quorvel.mp3']))\""),
              "True [198, 198, 198] 0.0 False 64\n");
    testsupport::Picture chart;
    ASSERT_TRUE(testsupport::ReadPng("run.png", chart));
    EXPECT_EQ(chart.width, 1400);

    const auto fromFile = RunQuorvel("--chart=file.svg r.json");
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_FALSE(testsupport::ReadFile("file.svg").empty());

    ASSERT_EQ(Shell("python3 -c \"import json; d = json.load(open('r.json')); d['mode']['width'] = 320; "
                    "json.dump(d, open('wide.json', 'w'))\""),
              "");
    const auto compared = RunQuorvel("--compare r.json wide.json --chart=compare.png");
    ASSERT_EQ(compared.exitCode, 0) << compared.err;
    EXPECT_NE(compared.out.find("[1] r.json: "), std::string::npos) << compared.out;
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

// The row of a comparison over the runs for `row` in the block of file
// `number` against the first: ratio, interval, p and the verdict.
struct RunsRow {
    double ratio = 0, low = 0, high = 0;
    std::string verdict;
};
RunsRow FindRunsRow(const std::string& text, int number, const std::string& row) {
    RunsRow r;
    const size_t block = text.find("\n[" + std::to_string(number) + "] against [1]");
    const size_t at = block == std::string::npos ? block : text.find("\n" + row + "  ", block);
    if (at == std::string::npos) return r;
    const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    int end = 0;
    char p[16] = {};
    if (std::sscanf(line.c_str() + row.size(), " %*s %lf %lf - %lf %15s %n", &r.ratio, &r.low, &r.high, p, &end) == 4)
        r.verdict = line.substr(row.size() + static_cast<size_t>(end));
    return r;
}

// Five runs of a capture in one process, its results file named `name`.
void CaptureSet(const std::string& name, const std::string& mode) {
    const auto run = RunQuorvel("--headless --mode=" + mode + " --capture=- --fps=2 --runs=5 --results=../" + name +
                                    ".json",
                                "/dev/null", name);
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 1500 ? run.err.size() - 1500 : 0);
}

// Sets a and c of one mode play side by side, so that whatever the machine
// does over the minutes (other tests, its own drift) weighs on both alike;
// set b of the larger mode plays after them on its own, since side by side
// it would finish alone on the cores.
void CaptureSets() {
    std::thread c([] { CaptureSet("c", "320x240x32"); });
    CaptureSet("a", "320x240x32");
    c.join();
    CaptureSet("b", "640x480x32");
}

// Two sets of runs of one capture at 320x240 compare as no significant
// difference, and one at 640x480 against the first as slower with an
// interval below 1; a capture's score is not set against another's as a
// speed, and not at all against a real-time run's.
TEST(BenchmarkTools, CapturesCompareByTheirFrameTimesWithAVerdict) {
    testsupport::ScratchDir dir;
    for (const char* sub : {"a", "b", "c"}) {
        ASSERT_EQ(Shell(std::string("mkdir ") + sub + " && cd " + sub + " && cp '" + QV_PACK_DIR + "/Quorvel.yip' '" +
                        QV_PACK_DIR + "/Quorvel.mp3' ."),
                  "");
    }
    CaptureSets();
    auto compared = RunQuorvel("--compare a.json b.json c.json");
    ASSERT_EQ(compared.exitCode, 0) << compared.err;
    // One set against another of the same build is a difference by chance at
    // p < 0.05 in about 3 of 100 tries (8 of the 252 orderings of 5 against
    // 5 reach it): a second round of sets decides then.
    if (FindRunsRow(compared.out, 3, "all frames").verdict != "no significant difference") {
        std::printf("first pair of sets:\n%s", compared.out.c_str());
        CaptureSets();
        compared = RunQuorvel("--compare a.json b.json c.json");
    }
    const std::string& text = compared.out;
    EXPECT_EQ(FindRunsRow(text, 3, "all frames").verdict, "no significant difference") << text;
    const RunsRow larger = FindRunsRow(text, 2, "all frames");
    EXPECT_EQ(larger.verdict, "slower") << text;
    EXPECT_LT(larger.high, 1) << text;
    EXPECT_LT(larger.low, larger.ratio) << text;
    EXPECT_NE(text.find("\nscore                 61                 61       -                 61       -\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(Count(text, "score: a capture's score counts the frames of its fixed grid, not speed: the captures are "
                          "compared by their frame times (all frames, frames per second)\n"),
              2u)
        << text;
    std::printf("%s", text.c_str());  // the figures, for the record

    ASSERT_EQ(Shell("python3 -c \"import json; d = json.load(open('a.json')); d['clock'] = 'system millisecond timer'; "
                    "json.dump(d, open('timer.json', 'w'))\""),
              "");
    const auto mixed = RunQuorvel("--compare a.json timer.json");
    ASSERT_EQ(mixed.exitCode, 0) << mixed.err;
    EXPECT_NE(mixed.out.find("\nscore: not compared: [2] timer.json is a real-time run and [1] a.json a capture; a "
                             "capture's score counts the frames of its fixed grid, not speed\n"),
              std::string::npos)
        << mixed.out;
    EXPECT_NE(mixed.out.find("\nscore                 61                 61       -\n"), std::string::npos) << mixed.out;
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
        {"--chart=c.png old.csv", "quorvel: chart: old.csv: holds no frame times (only .json results files of this "
                                  "version do)\n"},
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

// Whatever a name given as a results file turns out to be, one line says
// what is wrong with it, at once and without reading without end: devices
// that never end, a named pipe no one writes, a directory, and files that
// lack a field or hold one of the wrong kind (named by where it stands).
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
    };
    for (const Case& c : cases) {
        const auto compared = RunQuorvel(std::string("--compare r.json ") + c.file);
        EXPECT_EQ(compared.exitCode, 1) << c.file;
        EXPECT_EQ(compared.err, std::string("quorvel: compare: ") + c.line + "\n");
        EXPECT_EQ(compared.out, "") << c.file;
    }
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
    EXPECT_NE(other.err.find("make them again with bench/validation/make_references.sh BUILD_DIR\n"), std::string::npos)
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
// the write. Standard error goes through a pipe, so the limit leaves it alone.
testsupport::ProgramRun RunWithSmallFileLimit(const std::string& arguments) {
    const std::string command = "bash -c '(trap \"\" XFSZ; ulimit -f 1; exec env -u DISPLAY SDL_VIDEODRIVER=offscreen "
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto out = testsupport::ReadFile("run.out");
        if (std::string(out.begin(), out.end()).find("launching demo") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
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
// it; one line says which file and why. A signal that comes while a frame
// is drawn ends the program there, without the line.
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
        {quick + "--results=r.csv", "r.csv", Stop::kFileSizeLimit, 1, "quorvel: results: r.csv: File too large\n"},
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
        const std::string aboutTheFile = c.line.substr(0, c.line.find(c.file) + std::string(c.file).size() + 2);
        const size_t lines = Count(run.err, aboutTheFile);
        if (c.stop == Stop::kSigterm && lines == 0) continue;  // stopped inside a frame
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err.substr(run.err.size() > 1000 ? run.err.size() - 1000 : 0);
        EXPECT_EQ(lines, 1u);
    }
}

}  // namespace
