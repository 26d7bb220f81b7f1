// Whole runs of the built program under the sanitizers of the test build:
// the timeline again and again with its heap in use, fly mode to the
// end with a scripted mouse, and termination by signal while loading and
// while drawing.
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using testsupport::RunQuorvel;

const std::string kReport = "Benchmarking result : [";

// The generated pack, copied into the scratch directory.
void CopyPack() { testsupport::CopyPack(QV_PACK_DIR); }

void ExpectNoSanitizerReport(const std::string& err) {
    for (const char* sanitizer : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(err.find(sanitizer), std::string::npos) << err;
}

struct CycleMemory {
    long residentKb = 0;
    long heapKb = 0;
};

// "cycle N: resident memory R kB, heap in use H kB" lines, in order.
std::vector<CycleMemory> MemoryPerCycle(const std::string& err) {
    std::vector<CycleMemory> cycles;
    for (size_t at = err.find("cycle "); at != std::string::npos; at = err.find("cycle ", at + 1)) {
        int cycle = 0;
        CycleMemory m;
        if (std::sscanf(err.c_str() + at, "cycle %d: resident memory %ld kB, heap in use %ld kB", &cycle,
                        &m.residentKb, &m.heapKb) == 3)
            cycles.push_back(m);
    }
    return cycles;
}

// Five cycles of the whole timeline: no cycle keeps what the one before
// left behind, so the heap in use at the end of cycle five is that of cycle
// one. The heap is what a leak grows; the resident size of a sanitizer
// build mostly measures the sanitizer (its shadow and quarantine), and the
// resident-memory figure of the real program is a benchmark's
// (bench/wholerun/loop_memory.sh). llvmpipe renders in this thread here:
// its rasterizer threads keep pools whose size depends on how frames
// happen to overlap, which would make the figure vary from run to run.
TEST(WholeRun, FiveLoopsKeepTheHeapInUseFlat) {
    testsupport::ScratchDir dir;
    CopyPack();
    // A small quarantine keeps the sanitizer's hold on freed blocks (which
    // the heap figure leaves out anyway) from taking a gigabyte.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string previous = asan ? asan : "";
    setenv("ASAN_OPTIONS", (previous + (previous.empty() ? "" : ":") + "quarantine_size_mb=16").c_str(), 1);
    setenv("LP_NUM_THREADS", "0", 1);
    const auto run = RunQuorvel("--headless --mode=160x120x32 --capture=- --fps=1 --loop=5", "/dev/null");
    unsetenv("LP_NUM_THREADS");
    if (asan) setenv("ASAN_OPTIONS", previous.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectNoSanitizerReport(run.err);
    const std::vector<CycleMemory> cycles = MemoryPerCycle(run.err);
    ASSERT_EQ(cycles.size(), 5u) << run.err;
    for (size_t i = 0; i < cycles.size(); ++i)
        std::printf("cycle %zu: resident memory %ld kB, heap in use %ld kB\n", i + 1, cycles[i].residentKb,
                    cycles[i].heapKb);
    ASSERT_GT(cycles[0].heapKb, 0);
    // A few kB of containers reaching their largest size are no leak; a
    // scene's assets or a frame's buffers kept per cycle would be.
    EXPECT_LE(cycles[4].heapKb, cycles[0].heapKb * 101 / 100);
}

// Fly mode to the end of its timeline with the mouse sweeping the window;
// the path moves the camera, so another path shows another picture.
TEST(WholeRun, FlyModeWithAScriptedMouseRunsToTheEnd) {
    testsupport::ScratchDir dir;
    CopyPack();
    const std::string sweep = "'--mouse-path=0,0;40,30;80,60;120,90;159,119;80,0;0,119'";
    const auto run = RunQuorvel("/fly --headless --mode=160x120x32 --capture=- --fps=2 " + sweep, "/dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectNoSanitizerReport(run.err);
    EXPECT_NE(run.err.find(kReport + "0] quorvelPoints"), std::string::npos) << run.err;

    const auto left = RunQuorvel("/fly --headless --mode=160x120x32 --capture=left --fps=2 --at=300 '--mouse-path=0,60'");
    const auto right = RunQuorvel("/fly --headless --mode=160x120x32 --capture=right --fps=2 --at=300 '--mouse-path=159,60'");
    ASSERT_EQ(left.exitCode, 0) << left.err;
    ASSERT_EQ(right.exitCode, 0) << right.err;
    testsupport::Picture a, b;
    ASSERT_TRUE(testsupport::ReadPng("left/at-0300.000.png", a));
    ASSERT_TRUE(testsupport::ReadPng("right/at-0300.000.png", b));
    EXPECT_NE(a.rgb, b.rgb);
}

struct SignalCase {
    int signo;
    bool whileLoading;  // else in the frame loop
};

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << (c.signo == SIGINT ? "SIGINT" : "SIGTERM") << (c.whileLoading ? " while loading" : " in the frame loop");
}

class Termination : public testing::TestWithParam<SignalCase> {};

std::string Text(const std::string& path) {
    const auto bytes = testsupport::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The run ends at once with 128 + the signal's number (130 for SIGINT,
// 143 for SIGTERM), without a report; the window and the sound are torn
// down by the exit handlers, under the leak checker.
TEST_P(Termination, EndsWithTheSignalsStatus) {
    const SignalCase c = GetParam();
    testsupport::ScratchDir dir;
    CopyPack();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    const pid_t pid = testsupport::SpawnHeadlessQuorvel();
    ASSERT_NE(pid, 0);
    // Loading starts right after the clock line; the frame loop at "launching demo".
    const std::string cue = c.whileLoading ? "Using SystemTimer for timing" : "launching demo";
    ASSERT_TRUE(testsupport::WaitForCue(pid, "run.out", cue)) << Text("run.err");
    if (!c.whileLoading) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, c.signo);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signo);
    const std::string out = Text("run.out"), err = Text("run.err");
    EXPECT_EQ(out.find("launching demo") != std::string::npos, !c.whileLoading) << out;
    EXPECT_EQ(out.find(kReport), std::string::npos) << out;
    ExpectNoSanitizerReport(err);
}

INSTANTIATE_TEST_SUITE_P(Signals, Termination,
                         testing::Values(SignalCase{SIGINT, true}, SignalCase{SIGTERM, true}, SignalCase{SIGINT, false},
                                         SignalCase{SIGTERM, false}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.signo == SIGINT ? "Int" : "Term") +
                                    (info.param.whileLoading ? "WhileLoading" : "InTheFrameLoop");
                         });

}  // namespace
