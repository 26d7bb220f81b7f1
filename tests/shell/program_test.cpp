// The built program, run as a user would: console lines, exit codes,
// captures and results files.
#include "shell/benchmark.h"
#include "shell/timeline.h"
#include "tests/support/run_program.h"
#include "tests/support/test_mp3.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <vector>

namespace {

using testsupport::RunQuorvel;

const std::string kTitleLines = "Quorvel - ombra!gearloft\r\n\r\n";
const std::string kTimerLines = "Using SystemTimer for timing\r\n\r\n";
const std::string kStreamLines = "Using Bass StreamPos for timing\r\n\r\n";

TEST(Program, StartUpLinesByTheFirstArgument) {
    struct Case {
        std::string args;
        std::string timingLines;
    };
    const Case cases[] = {
        {"", kTimerLines},
        {"/basstime", kStreamLines},
        {"/BASSTIME", kTimerLines},
        {"/fly /basstime", kTimerLines},
    };
    testsupport::ScratchDir dir;
    // The runs go side by side, each in its own directory.
    std::vector<std::future<testsupport::ProgramRun>> runs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string sub = "run" + std::to_string(i);
        std::filesystem::create_directory(sub);
        testsupport::WriteTestMp3(sub + "/Quorvel.mp3", 1.0);
        // --at ends the run after the first frame, so the test needs no key press.
        const std::string args = cases[i].args + " --mode=640x480x32 --windowed --capture=cap --at=0";
        runs.push_back(std::async(std::launch::async, [args, sub] { return RunQuorvel(args, "", sub); }));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].args);
        const auto run = runs[i].get();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, kTitleLines + cases[i].timingLines + "launching demo\r\n");
    }
}

TEST(Program, MissingMusicEndsWithTheSoundMessage) {
    testsupport::ScratchDir dir;
    const auto run = RunQuorvel("--mode=640x480x32 --windowed");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, kTitleLines + kTimerLines);
    EXPECT_NE(run.err.find("BASS can't music load file.\n"), std::string::npos) << run.err;
}

// No usable sound device: the sound layer's driver does not exist, or ALSA
// finds no device in its configuration. The window is already open; the
// message and exit code 1 come before any asset, after one line naming the
// cause and the way on. ALSA's own lines about its search stay out.
TEST(Program, NoSoundDeviceEndsWithTheInitialisationMessage) {
    const struct {
        const char* environment;
        const char* cause;
    } cases[] = {
        {"SDL_AUDIODRIVER=no-such-driver", "Audio target 'no-such-driver' not available"},
        {"SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=empty.conf", "ALSA: Couldn't open audio device: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        testsupport::ScratchDir dir;
        testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
        testsupport::WriteFile("empty.conf", std::string());
        const auto run = RunQuorvel("--mode=640x480x32 --windowed", "", ".", c.environment);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, kTitleLines + kTimerLines);
        EXPECT_NE(run.err.find(std::string("quorvel: audio: no sound device could be opened (") + c.cause),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("): --no-sound plays without one, as does SDL_AUDIODRIVER=dummy\nBASS initialization "
                               "error.\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
    }
}

TEST(Program, UndecodableMusicEndsWithTheSoundMessage) {
    testsupport::ScratchDir dir;
    testsupport::WriteFile("Quorvel.mp3", std::string(5000, 'x'));
    const auto run = RunQuorvel("--headless");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("BASS can't music load file."), std::string::npos) << run.err;
}

TEST(Program, BadOptionIsOneLineAndExitCode1) {
    testsupport::ScratchDir dir;
    const auto run = RunQuorvel("--mode=640x480");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quorvel: --mode=640x480: expected WIDTHxHEIGHTxBITS, BITS 16 or 32\n");
}

// --vsync: the offscreen driver grants paced swaps; the run says once that
// its score is not comparable and the results file records it.
TEST(Program, APacedRunIsMarkedNotComparable) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const auto run = RunQuorvel("--headless --vsync --mode=160x120x32 --fps=1 --capture=- --results=r.json", "/dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string line = "quorvel: benchmark: swaps are paced to the display (--vsync): the score is not "
                             "comparable with unpaced runs\n";
    const size_t at = run.err.find(line);
    EXPECT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(line, at + 1), std::string::npos) << "more than once";
    const auto json = testsupport::ReadFile("r.json");
    EXPECT_NE(std::string(json.begin(), json.end()).find("\n  \"pacedSwaps\": true,\n"), std::string::npos);
}

// Escape pressed while the assets load: the first pump of the frame loop
// takes the quit, before the clock is read and any scene drawn. The run
// leaves the loading screen's presents and nothing after them: no frame,
// no report, no results file, exit status 0.
TEST(Program, EscapeWhileLoadingEndsTheRunAtTheFirstPump) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string previous = asan ? asan : "";
    // The shim comes before the sanitizer's runtime in the library list.
    setenv("ASAN_OPTIONS", (previous + (previous.empty() ? "" : ":") + "verify_asan_link_order=0").c_str(), 1);
    setenv("LD_PRELOAD", QV_QUIT_SHIM, 1);
    setenv("QV_SHIM_REPORT", "swaps.txt", 1);
    const auto run = RunQuorvel("--headless --results=r.json");
    unsetenv("LD_PRELOAD");
    unsetenv("QV_SHIM_REPORT");
    if (asan) setenv("ASAN_OPTIONS", previous.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kTitleLines + kTimerLines + "launching demo\r\n");
    EXPECT_FALSE(std::filesystem::exists("r.json"));
    int beforePump = -1, swaps = -1;
    const auto report = testsupport::ReadFile("swaps.txt");
    ASSERT_EQ(std::sscanf(std::string(report.begin(), report.end()).c_str(), "%d %d", &beforePump, &swaps), 2);
    EXPECT_GT(beforePump, 0);
    EXPECT_EQ(swaps, beforePump);
}

TEST(Program, WithoutADisplayTheDialogFailsWithExitCode0) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const auto run = RunQuorvel("");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, kTitleLines + kTimerLines);
    EXPECT_EQ(run.err, "Failed: CreateDialog().\nquorvel: display: the setup dialog cannot be shown (DISPLAY is "
                       "not set); --headless runs without a display\n");
}

// A window asked for where there is no screen: SDL draws off screen by
// itself, and the run says so once. Chosen off-screen drawing says nothing.
TEST(Program, AWindowWithoutAScreenSaysItDrawsOffScreen) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const std::string line = "quorvel: display: no screen to open a window on (neither DISPLAY nor WAYLAND_DISPLAY "
                             "is set): drawing off screen, as --headless does\n";
    const auto fallback = RunQuorvel("--windowed --mode=160x120x32 --capture=c --at=436", "", ".", "SDL_VIDEODRIVER=");
    EXPECT_EQ(fallback.exitCode, 0) << fallback.err;
    EXPECT_NE(fallback.err.find(line), std::string::npos) << fallback.err;
    const auto chosen = RunQuorvel("--windowed --mode=160x120x32 --capture=d --at=436");
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_EQ(chosen.err.find("quorvel: display:"), std::string::npos) << chosen.err;
}

}  // namespace
