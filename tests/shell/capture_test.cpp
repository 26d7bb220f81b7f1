// Deterministic captures of the built program: the whole timeline's frame
// counts, identical pictures from identical runs, frames whose picture the
// timeline makes certain, a directory holding another capture's frames,
// the closing count of frames written and the progress bar on a terminal.
#include "shell/benchmark.h"
#include "shell/timeline.h"
#include "instruments/results.h"
#include "tests/support/run_program.h"
#include "tests/support/test_mp3.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

using testsupport::Picture;
using testsupport::RunQuorvel;

// Frames each scene's window holds when T steps by 14.7 / fps from 0 to the end.
effects::FrameCounters ExpectedCounters(int fps) {
    effects::FrameCounters counts{};
    for (int64_t k = 0;; ++k) {
        const float t = static_cast<float>(14.7 * static_cast<double>(k) / fps);
        if (t > shell::kTimelineEnd) break;
        for (size_t s = 0; s < shell::kSceneWindows.size(); ++s) {
            const shell::SceneWindow& w = shell::kSceneWindows[s];
            const bool open = s == 0 ? t < w.hi : (w.lo < t && t <= w.hi);
            if (open) ++counts[s];
        }
    }
    return counts;
}

TEST(Capture, WholeTimelineCountsEveryFrameOfEveryWindow) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    // Raw frames to nowhere; the console lines then go to standard error.
    const auto run = RunQuorvel("--headless --mode=160x120x32 --capture=- --fps=10 --results=r.json", "/dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);

    const effects::FrameCounters expected = ExpectedCounters(10);
    const int32_t score = shell::BenchmarkScore(expected);
    EXPECT_NE(run.err.find(shell::FormatBenchmarkReport(score)), std::string::npos) << "score " << score;

    // The results file agrees, read back as the program reads it.
    instruments::Results results;
    std::string error;
    ASSERT_TRUE(instruments::ReadResultsFile("r.json", results, error)) << error;
    ASSERT_EQ(results.runs.size(), 1u);
    const instruments::RunResults& kept = results.runs.front();
    ASSERT_EQ(kept.scenes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(kept.scenes[i].frames, expected[i]) << kept.scenes[i].name;
    EXPECT_EQ(kept.score, score);
    EXPECT_EQ(results.run.clockSource, "fixed step, 10 frames per second");
    EXPECT_FALSE(results.run.pacedSwaps);
}

TEST(Capture, TwoCapturesOfTheSameTimesAreIdentical) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const std::string args = "--headless --mode=320x240x32 --fps=1 --at=300,900,1400,1900,2400 --capture=";
    const auto first = RunQuorvel(args + "a");
    const auto second = RunQuorvel(args + "b");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    for (const char* name : {"at-0300.000.png", "at-0900.000.png", "at-1400.000.png", "at-1900.000.png",
                             "at-2400.000.png"}) {
        const auto a = testsupport::ReadFile(std::string("a/") + name);
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, testsupport::ReadFile(std::string("b/") + name)) << name;
    }
}

// An overlay that is opaque red over its top eighth and clear below, and a
// closing picture of one colour.
void WriteFramePictures() {
    std::vector<uint8_t> overlay(512 * 384 * 4, 0);
    for (int i = 0; i < 512 * 48; ++i) {
        overlay[static_cast<size_t>(i) * 4 + 0] = 255;
        overlay[static_cast<size_t>(i) * 4 + 3] = 255;
    }
    testsupport::WriteFile("keret.raw", overlay);
    std::vector<uint8_t> closing(512 * 384 * 3);
    for (size_t i = 0; i < closing.size(); i += 3) {
        closing[i] = 0;
        closing[i + 1] = 200;
        closing[i + 2] = 100;
    }
    testsupport::WriteFile("ombra.raw", closing);
}

std::array<int, 3> PixelAt(const Picture& p, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
    return {static_cast<uint8_t>(p.rgb[i]), static_cast<uint8_t>(p.rgb[i + 1]), static_cast<uint8_t>(p.rgb[i + 2])};
}

void ExpectNear(std::array<int, 3> got, std::array<int, 3> want, const char* where) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 3) << where << " channel " << c;
}

TEST(Capture, FramesAtMomentsTheTimelineMakesCertain) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    WriteFramePictures();
    const auto run = RunQuorvel("--headless --mode=320x240x32 --fps=2 --capture=cap --at=436,2750,2800,2850");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Standard error is no terminal here: no progress bar, one closing line
    // (the 388 grid frames up to T = 2850 and the four moments between them).
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("capture: 392 frames in "), std::string::npos) << run.err;

    struct Moment {
        const char* file;
        std::array<int, 3> band;  // the middle of the picture band
    };
    const Moment moments[] = {
        {"cap/at-0436.000.png", {0, 0, 0}},      // only the cleared picture and the overlay
        {"cap/at-2750.000.png", {0, 100, 50}},   // closing picture half faded in
        {"cap/at-2800.000.png", {0, 200, 100}},  // closing picture in full
        {"cap/at-2850.000.png", {0, 100, 50}},   // half faded out
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.file);
        Picture p;
        ASSERT_TRUE(testsupport::ReadPng(m.file, p));
        ASSERT_EQ(p.width, 320);
        ASSERT_EQ(p.height, 240);
        ExpectNear(PixelAt(p, 160, 5), {255, 0, 0}, "overlay at the top");
        ExpectNear(PixelAt(p, 160, 120), m.band, "band middle");
        ExpectNear(PixelAt(p, 20, 200), m.band, "band lower left");
        ExpectNear(PixelAt(p, 160, 234), {0, 0, 0}, "below the band");
    }
    // At 436 nothing but the overlay: every pixel below it is black.
    Picture p;
    ASSERT_TRUE(testsupport::ReadPng("cap/at-0436.000.png", p));
    size_t lit = 0;
    for (int y = 40; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (PixelAt(p, x, y) != std::array<int, 3>{0, 0, 0}) ++lit;
    EXPECT_EQ(lit, 0u);
}

// A frame whose path is taken by a directory cannot be written: the capture
// stops with one line naming it and exit code 1, and the frames before it,
// written in the background, are complete. The failure may come in the
// middle or on the very last frame, after which the run would end anyway.
TEST(Capture, AFrameThatCannotBeWrittenStopsTheCaptureWithEveryFrameBeforeIt) {
    struct Case {
        const char* args;
        const char* blocked;
        std::vector<const char*> before;
    };
    const Case cases[] = {
        {"--fps=2 --capture=cap", "cap/frame-000005.png",
         {"cap/frame-000000.png", "cap/frame-000001.png", "cap/frame-000002.png", "cap/frame-000003.png",
          "cap/frame-000004.png"}},
        {"--fps=1 --capture=cap --at=100,150,200", "cap/at-0200.000.png",
         {"cap/at-0100.000.png", "cap/at-0150.000.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        testsupport::ScratchDir dir;
        testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
        std::filesystem::create_directories(c.blocked);
        const auto run = RunQuorvel(std::string("--headless --mode=160x120x32 ") + c.args);
        EXPECT_EQ(run.exitCode, 1);
        size_t lines = 0;
        for (size_t at = run.err.find("quorvel: capture:"); at != std::string::npos;
             at = run.err.find("quorvel: capture:", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << run.err;
        EXPECT_NE(run.err.find(std::string("quorvel: capture: ") + c.blocked + ": Is a directory\n"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.out.find("Benchmarking result"), std::string::npos) << "the run went on to the end";
        for (const char* name : c.before) {
            Picture p;
            EXPECT_TRUE(testsupport::ReadPng(name, p)) << name;
            EXPECT_EQ(p.width, 160) << name;
        }
        EXPECT_TRUE(std::filesystem::is_directory(c.blocked));
    }
}

TEST(Capture, ContactSheetHasOneThumbnailPerMoment) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const auto run = RunQuorvel("--headless --mode=320x240x32 --fps=1 --at=100,200,300,400,500 --contact-sheet=s.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Picture p;
    ASSERT_TRUE(testsupport::ReadPng("s.png", p));
    // Four columns of 160-pixel thumbnails, two rows of 120 + label.
    EXPECT_EQ(p.width, 4 + 4 * (160 + 4));
    EXPECT_EQ(p.height, 4 + 2 * (120 + 18 + 4));
}

}  // namespace

namespace {

// Raw frames to a reader that stops early: one line on standard error and
// exit code 1, not death by SIGPIPE.
TEST(Capture, RawFramesToAReaderThatGoesAwayEndWithOneLine) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const std::string command = std::string("bash -c 'env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"") +
                                QUORVEL_PROGRAM +
                                "\" --headless --mode=160x120x32 --capture=- --fps=1 2>run.err "
                                "| head -c 1000 >/dev/null; exit ${PIPESTATUS[0]}'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const auto err = testsupport::ReadFile("run.err");
    EXPECT_NE(std::string(err.begin(), err.end()).find("quorvel: capture: standard output: Broken pipe\n"),
              std::string::npos);
}

}  // namespace

namespace {

std::vector<std::string> Listing(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Frames another capture left would mix with this one's: the directory is
// refused before the run, untouched, unless --overwrite asks for those
// frames (and only those) to go first. --loop writes its cycles over each
// other: that is one capture.
TEST(Capture, ADirectoryHoldingAnotherCapturesFramesIsRefusedUnlessOverwritten) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    std::filesystem::create_directories("cap/frame-000002.png");  // a directory, not a frame
    for (const char* name : {"cap/frame-000000.png", "cap/frame-000394.png", "cap/at-0100.000.png", "cap/notes.txt",
                             "cap/frame-1.png.txt"})
        testsupport::WriteFile(name, std::string("earlier"));
    const std::vector<std::string> before = Listing("cap");
    const std::string args = "--headless --mode=160x120x32 --fps=1 --capture=cap --at=50";

    const auto refused = RunQuorvel(args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "quorvel: capture: cap: holds 3 frames of another capture (at-0100.000.png, ...), which "
                           "would mix with this one's; --overwrite removes them first\n");
    EXPECT_EQ(refused.out.find("launching demo"), std::string::npos);
    EXPECT_EQ(Listing("cap"), before);

    const auto overwritten = RunQuorvel(args + " --overwrite");
    EXPECT_EQ(overwritten.exitCode, 0) << overwritten.err;
    EXPECT_EQ(Listing("cap"),
              (std::vector<std::string>{"at-0050.000.png", "frame-000002.png", "frame-1.png.txt", "notes.txt"}));

    const auto looped = RunQuorvel("--headless --mode=160x120x32 --fps=1 --capture=loop --loop=2");
    EXPECT_EQ(looped.exitCode, 0) << looped.err;
    EXPECT_EQ(Listing("loop").size(), 198u);
}

// The closing line counts the frames drawn and, apart, those written whole
// and where: a capture stopped by a frame it could not write has one more
// drawn.
TEST(Capture, TheClosingLineCountsTheFramesWritten) {
    struct Case {
        const char* args;
        const char* written;
    };
    const Case cases[] = {
        {"--fps=2 --capture=cap", ", 5 written to cap\n"},  // frame 5's path is taken by a directory
        {"--fps=2 --capture=cap --at=436,2750", ", 2 written to cap\n"},
        {"--fps=1 --capture=- --at=100,200", ", 2 written to standard output\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        testsupport::ScratchDir dir;
        testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
        std::filesystem::create_directories("cap/frame-000005.png");
        const auto run = RunQuorvel(std::string("--headless --mode=160x120x32 ") + c.args, "/dev/null");
        const size_t line = run.err.rfind("\ncapture: ");
        ASSERT_NE(line, std::string::npos) << run.err;
        const std::string closing = run.err.substr(line + 1, run.err.find('\n', line + 1) - line);
        EXPECT_NE(closing.find(" frames in "), std::string::npos) << closing;
        EXPECT_EQ(closing.substr(closing.size() - std::string(c.written).size()), c.written) << closing;
    }
}

// Runs the program with standard error on a pseudo-terminal, and standard
// output too or in the file run.out; what the terminal showed comes back.
struct TerminalRun {
    int status = -1;
    std::string shown;
};
TerminalRun RunOnTerminal(const std::string& arguments, bool outputOnTerminal) {
    const std::string command =
        std::string("env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy python3 -c '\n"
                    "import os, pty, sys\n"
                    "pid, fd = pty.fork()\n"
                    "if pid == 0:\n") +
        (outputOnTerminal ? "" : "    os.dup2(os.open(\"run.out\", os.O_WRONLY | os.O_CREAT | os.O_TRUNC), 1)\n") +
        "    os.execv(sys.argv[1], sys.argv[1:])\n"
        "seen = b\"\"\n"
        "while True:\n"
        "    try:\n"
        "        chunk = os.read(fd, 65536)\n"
        "    except OSError:\n"
        "        break\n"
        "    if not chunk:\n"
        "        break\n"
        "    seen += chunk\n"
        "open(\"run.err\", \"wb\").write(seen)\n"
        "sys.exit(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))\n"
        "' '" +
        QUORVEL_PROGRAM + "' " + arguments;
    TerminalRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto bytes = testsupport::ReadFile("run.err");
    run.shown.assign(bytes.begin(), bytes.end());
    return run;
}

// Escape in the middle of a capture: every frame drawn is written, the last
// one too (it is read back while the next one would be drawn), as PNG files
// numbered from 0 or as raw frames.
TEST(Capture, EscapeMidCaptureWritesEveryFrameDrawn) {
    struct Case {
        const char* args;
        const char* output;  // standard output's file, for raw frames
    };
    const Case cases[] = {{"--capture=cap", ""}, {"--capture=-", "raw.rgb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        testsupport::ScratchDir dir;
        testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string previous = asan ? asan : "";
        // The shim comes before the sanitizer's runtime in the library list.
        const std::string options = previous + (previous.empty() ? "" : ":") + "verify_asan_link_order=0";
        const auto run = RunQuorvel(std::string("--headless --mode=160x120x32 --fps=10 ") + c.args, c.output, ".",
                                    "ASAN_OPTIONS=" + options + " LD_PRELOAD=" + QV_QUIT_SHIM +
                                        " QV_SHIM_ESCAPE_AT_SWAP=700");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const size_t line = run.err.rfind("capture: ");
        ASSERT_NE(line, std::string::npos) << run.err;
        long long drawn = 0, written = 0;
        ASSERT_EQ(std::sscanf(run.err.c_str() + line, "capture: %lld frames in %*f s, %lld written", &drawn, &written), 2)
            << run.err;
        ASSERT_GT(drawn, 0) << "Escape came before the capture";
        EXPECT_EQ(written, drawn);
        if (*c.output) {
            EXPECT_EQ(testsupport::ReadFile(c.output).size(), static_cast<size_t>(written) * 160 * 120 * 3);
            continue;
        }
        const std::vector<std::string> frames = Listing("cap");
        ASSERT_EQ(frames.size(), static_cast<size_t>(written));
        char last[32];
        std::snprintf(last, sizeof last, "frame-%06lld.png", written - 1);
        EXPECT_EQ(frames.back(), last);
        Picture p;
        EXPECT_TRUE(testsupport::ReadPng("cap/" + frames.back(), p)) << frames.back();
    }
}

// On a terminal the progress bar redraws itself: what is under way, frames
// done of frames due, the time elapsed and the time left. Its line is ended
// before the benchmark report, and the closing line follows the report.
TEST(Capture, ProgressOnATerminalSaysWhatIsUnderWayAndTheTimeElapsed) {
    struct Case {
        const char* args;
        const char* bar;
        const char* closingEnd;  // of the closing line, after the time taken
    };
    const Case cases[] = {
        {"--fps=1 --capture=cap --at=100", "\rcapture [##############################] 7/7 frames, ",
         " s, 1 written to cap"},
        {"--at=100 --contact-sheet=s.png", "\rcontact sheet [##############################] 7/7 frames, ", " s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        testsupport::ScratchDir dir;
        testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
        const TerminalRun run = RunOnTerminal(std::string("--headless --mode=160x120x32 ") + c.args, false);
        const std::string& err = run.shown;
        ASSERT_EQ(run.status, 0) << err;
        const size_t bar = err.rfind(c.bar);
        ASSERT_NE(bar, std::string::npos) << err;
        EXPECT_NE(err.find(" s elapsed, ", bar), std::string::npos) << err.substr(bar);
        const size_t left = err.find(" s left", bar);
        ASSERT_NE(left, std::string::npos) << err.substr(bar);
        EXPECT_EQ(err.substr(err.find_first_not_of(' ', left + 7), 2), "\r\n") << "the bar's line is ended";
        // Drawn: the 7 grid frames and the --at moment drawn aside.
        const size_t closing = err.find("\ncapture: 8 frames in ", left);
        ASSERT_NE(closing, std::string::npos) << err.substr(bar);
        const std::string line = err.substr(closing + 1, err.find("\r\n", closing) - closing - 1);
        EXPECT_EQ(line.substr(line.size() - std::strlen(c.closingEnd)), c.closingEnd) << line;
    }
}

// Raw frames are refused before the run when standard output is a
// terminal: one line, nothing drawn or written.
TEST(Capture, RawFramesAreNotWrittenToATerminal) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    const TerminalRun run = RunOnTerminal("--headless --mode=160x120x32 --fps=1 --capture=-", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.shown, "quorvel: capture: standard output is a terminal, and raw frames are binary: send them to a "
                         "file or a program (--capture=- > frames.rgb, --capture=- | ffmpeg ...)\r\n");
}

}  // namespace
