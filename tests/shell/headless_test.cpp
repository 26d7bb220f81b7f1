// Runs of the built program without a display: real-time headless runs to
// the report with both clocks, fly mode's end, and termination by signal.
#include "tests/support/run_program.h"
#include "tests/support/test_mp3.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

extern char** environ;

namespace {

using testsupport::RunQuorvel;

const std::string kStart = "Quorvel - ombra!gearloft\r\n\r\n";
const std::string kLaunch = "launching demo\r\n";

// The script is placed inside double quotes for the shell, so it may use single quotes only.
// Errors go to py.out with the output, and a nonzero status puts "FAILED " in front, so a
// comparison with the expected text fails and shows Python's own message.
std::string Python(const std::string& script, const std::string& directory) {
    const std::string command = "cd '" + directory + "' && python3 -c \"" + script + "\" > py.out 2>&1";
    const int status = std::system(command.c_str());
    const auto bytes = testsupport::ReadFile(directory + "/py.out");
    return (status == 0 ? "" : "FAILED ") + std::string(bytes.begin(), bytes.end());
}

// Returns the text between the brackets, so a line with [123] gives "123". A missing start or end
// gives "none", which callers check before they compare scores.
std::string ScoreOf(const std::string& out) {
    const std::string before = "\r\nBenchmarking result : [", after = "] quorvelPoints\r\n";
    const size_t start = out.find(before);
    if (start == std::string::npos) return "none";
    const size_t end = out.find(after, start);
    if (end == std::string::npos) return "none";
    return out.substr(start + before.size(), end - start - before.size());
}

// The whole demo in real time (about 200 s), on both clocks side by side;
// each run writes its results in one of the two formats.
TEST(Headless, RealTimeRunsReachTheReportOnBothClocks) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 200.0, 22050, 1);
    for (const char* sub : {"timer", "stream"}) {
        std::filesystem::create_directory(sub);
        std::filesystem::copy_file("Quorvel.mp3", std::string(sub) + "/Quorvel.mp3");
    }
    auto timer = std::async(std::launch::async,
                            [] { return RunQuorvel("--headless --mode=320x240x32 --results=r.json", "", "timer"); });
    auto stream = std::async(std::launch::async, [] {
        return RunQuorvel("/basstime --headless --mode=320x240x32 --results=r.csv", "", "stream");
    });
    const auto t = timer.get();
    const auto s = stream.get();
    ASSERT_EQ(t.exitCode, 0) << t.err;
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_EQ(t.out.rfind(kStart + "Using SystemTimer for timing\r\n\r\n" + kLaunch, 0), 0u) << t.out;
    EXPECT_EQ(s.out.rfind(kStart + "Using Bass StreamPos for timing\r\n\r\n" + kLaunch, 0), 0u) << s.out;
    const std::string timerScore = ScoreOf(t.out), streamScore = ScoreOf(s.out);
    ASSERT_NE(timerScore, "none") << t.out;
    ASSERT_NE(streamScore, "none") << s.out;

    EXPECT_EQ(Python("import json; d = json.load(open('r.json')); "
                     "print(d['score'], d['clock'], len(d['scenes']), d['mode']['width'], d['glRenderer'] != '')",
                     "timer"),
              timerScore + " system millisecond timer 7 320 True\n");
    // One table, a row per run and scene, read by a CSV reader as it stands;
    // the frame times in the table beside it, as many as the run says.
    EXPECT_EQ(Python("import csv; rows = list(csv.DictReader(open('r.csv'))); d = rows[0]; "
                     "frames = list(csv.DictReader(open('r.frames.csv'))); "
                     "print(d['score'], d['clock'], d['clockKind'], d['width'], d['fullScreen'], d['pacedSwaps'], "
                     "d['videoDriver'], len(rows), [r['scene'] for r in rows][6], len(frames) == int(d['frameTimes']))",
                     "stream"),
              streamScore + " music stream position streamPosition 320 false false offscreen 7 city True\n");
}

TEST(Headless, FlyModeReachesTheEndWithScore0) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const auto run = RunQuorvel("/fly --headless --mode=160x120x32 --capture=- --fps=1", "/dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // With --capture=- the report is looked for in run.err, where the real-time runs have it in
    // their standard output.
    EXPECT_NE(run.err.find("\r\nBenchmarking result : [0] quorvelPoints\r\n"), std::string::npos) << run.err;
    // Standard error says first why the score is 0.
    EXPECT_EQ(run.err.rfind("quorvel: /fly: fly mode has no timeline to score: its benchmark report counts 0 "
                            "quorvelPoints\n",
                            0),
              0u)
        << run.err;
}

// SIGTERM in the frame loop: the window is torn down, no report, 128 + 15.
TEST(Headless, TerminationSignalEndsTheRunWithoutAReport) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 60.0, 22050, 1);
    // The environment is changed before the spawn, since a running child would not see a later
    // change.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("DISPLAY");
    const pid_t pid = testsupport::SpawnHeadlessQuorvel();
    // This must stop the test: kill with pid 0 would signal the test's own process group.
    ASSERT_NE(pid, 0);
    // Wait for the frame loop, then a little more.
    EXPECT_TRUE(testsupport::WaitForCue(pid, "run.out", kLaunch));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A process that SIGTERM kills outright has no exit status. The program has to catch the
    // signal and exit by itself, with 128 + 15 = 143.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    const auto bytes = testsupport::ReadFile("run.out");
    // The whole output is compared, so a report printed after the launch line would fail here.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kStart + "Using SystemTimer for timing\r\n\r\n" + kLaunch);
}

}  // namespace
