// The built program full screen on a 1280 x 720 desktop (Xvfb): captures
// hold the 4:3 picture area with the frame overlay in its place, not the
// bars.
#include "tests/support/run_program.h"
#include "tests/support/test_mp3.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testsupport::Picture;

// Runs the program on the X display, standard output to run.out and
// standard error to run.err; the exit code.
int RunOnDisplay(const std::string& arguments) {
    const std::string command = "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy '" + std::string(QUORVEL_PROGRAM) +
                                "' " + arguments + " >run.out 2>run.err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Text(const std::string& path) {
    const auto bytes = testsupport::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// An overlay that is opaque red over its top eighth and clear below.
void WriteOverlay() {
    std::vector<uint8_t> overlay(512 * 384 * 4, 0);
    for (int i = 0; i < 512 * 48; ++i) {
        overlay[static_cast<size_t>(i) * 4 + 0] = 255;
        overlay[static_cast<size_t>(i) * 4 + 3] = 255;
    }
    testsupport::WriteFile("keret.raw", overlay);
}

std::array<int, 3> PixelAt(const Picture& p, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
    return {static_cast<uint8_t>(p.rgb[i]), static_cast<uint8_t>(p.rgb[i + 1]), static_cast<uint8_t>(p.rgb[i + 2])};
}

// The screen has 1280x720 only: 1024x768 is refused and the run says where
// the picture falls; the screen's own mode is taken without a word.
TEST(ScreensProgram, ARefusedFullScreenModeIsSaidOnStandardError) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    ASSERT_EQ(RunOnDisplay("--fullscreen --mode=1024x768x32 --fps=1 --capture=cap --at=436"), 0) << Text("run.err");
    EXPECT_NE(Text("run.err").find("quorvel: display: the screen refused the mode 1024x768x32 and stays at 1280x720: "
                                   "the picture is drawn at 1024x768 from the top left corner, its bottom 48 rows off "
                                   "the screen; --fullscreen=desktop fits the picture to the screen\n"),
              std::string::npos)
        << Text("run.err");
    ASSERT_EQ(RunOnDisplay("--fullscreen --mode=1280x720x32 --fps=1 --capture=own --at=436"), 0) << Text("run.err");
    EXPECT_EQ(Text("run.err").find("quorvel: display:"), std::string::npos) << Text("run.err");
}

// At T = 436 the picture is the cleared frame and the overlay alone. Xvfb
// cannot pace swaps: --vsync says so in one line and the run goes on.
TEST(ScreensProgram, DesktopCaptureHoldsThePictureAreaWithTheOverlayInPlace) {
    testsupport::ScratchDir dir;
    testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
    WriteOverlay();
    ASSERT_EQ(RunOnDisplay("--fullscreen=desktop --vsync --fps=1 --capture=cap --at=436"), 0) << Text("run.err");
    EXPECT_NE(Text("run.err").find("quorvel: display: swaps cannot be paced to this display ("), std::string::npos);
    Picture p;
    ASSERT_TRUE(testsupport::ReadPng("cap/at-0436.000.png", p));
    ASSERT_EQ(p.width, 960);
    ASSERT_EQ(p.height, 720);
    struct Point {
        const char* what;
        int x, y;
        std::array<int, 3> colour;
    };
    const Point points[] = {
        {"overlay, left edge", 0, 5, {255, 0, 0}},  // bars read back would be black here
        {"overlay, right edge", 959, 84, {255, 0, 0}},
        {"below the overlay", 959, 95, {0, 0, 0}},  // the overlay ends at an eighth: 90 rows
        {"lower left", 0, 700, {0, 0, 0}},
    };
    for (const Point& pt : points)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(PixelAt(p, pt.x, pt.y)[c], pt.colour[c], 3) << pt.what << " channel " << c;
}

}  // namespace
