// The Windows side of the platform seam, under Wine on an X server: the
// window class and styles, the messages the demo reacts to, a WGL context
// that draws, the multimedia timer, the MP3 codec and the sound output.
#include "audio/music.h"
#include "display/window.h"
#include "platform/mp3_decoder.h"
#include "platform/setup_dialog.h"
#include "platform/sound_output.h"
#include "platform/timer.h"
#include "shell/setup_dialog.h"
#include "tests/support/scratch_dir.h"

#include <windows.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The generated pack's directory, given by the script that runs the tests.
std::string PackFile(const char* name) {
    const char* dir = std::getenv("QV_PACK_DIR");
    return dir ? std::string(dir) + "\\" + name : std::string(name);
}

HWND DemoWindow() { return FindWindowA("Mbr!wndwsstm", "ombra!gearloft"); }

class WindowTest : public testing::Test {
protected:
    void TearDown() override {
        display::DestroyDisplayWindow();
        display::QuitRequested = false;
    }
};

TEST_F(WindowTest, WindowedAndFullScreenStylesAndTheViewport) {
    display::CreateDisplayWindow(320, 240, 32, false);
    HWND window = DemoWindow();
    ASSERT_NE(window, nullptr);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 320);  // the outer size is the mode's
    EXPECT_EQ(outer.bottom - outer.top, 240);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);  // and so is the viewport, though the client area is smaller
    EXPECT_EQ(viewport[3], 240);
    display::DestroyDisplayWindow();
    EXPECT_FALSE(display::HasContext());
    EXPECT_FALSE(IsWindowVisible(window));
    display::DestroyDisplayWindow();  // safe twice

    display::CreateDisplayWindow(400, 300, 16, true);
    window = DemoWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
    EXPECT_TRUE(display::HasContext());
}

DEVMODEA CurrentDisplayMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return mode;
}

// Every mode of the setup dialog, in a window and full screen: the outer
// size and the viewport are the mode's, and the desktop's mode is back
// after the teardown.
TEST_F(WindowTest, EachModeOfTheDialogWindowedAndFullScreen) {
    const DEVMODEA before = CurrentDisplayMode();
    for (const shell::ScreenMode& mode : shell::kScreenModes) {
        for (bool fullScreen : {false, true}) {
            const std::string name = std::string(mode.text) + (fullScreen ? " full screen" : " windowed");
            display::CreateDisplayWindow(mode.width, mode.height, mode.colourBits, fullScreen);
            HWND window = DemoWindow();
            ASSERT_NE(window, nullptr) << name;
            RECT outer{};
            GetWindowRect(window, &outer);
            EXPECT_EQ(outer.right - outer.left, mode.width) << name;
            EXPECT_EQ(outer.bottom - outer.top, mode.height) << name;
            EXPECT_EQ((GetWindowLongA(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION, !fullScreen) << name;
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            EXPECT_EQ(viewport[2], mode.width) << name;
            EXPECT_EQ(viewport[3], mode.height) << name;
            display::DestroyDisplayWindow();
            const DEVMODEA after = CurrentDisplayMode();
            EXPECT_EQ(after.dmPelsWidth, before.dmPelsWidth) << name;
            EXPECT_EQ(after.dmPelsHeight, before.dmPelsHeight) << name;
        }
    }
}

TEST_F(WindowTest, EscapeAndClosingQuitOtherKeysDoNotAndThePointerIsTracked) {
    display::CreateDisplayWindow(320, 240, 32, false);
    HWND window = DemoWindow();
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_CHAR, 'a', 0);
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(200, 17));
    EXPECT_TRUE(display::PumpMessages());
    EXPECT_FALSE(display::QuitRequested);
    EXPECT_EQ(display::MouseX, 200u);
    EXPECT_EQ(display::MouseY, 17u);
    PostMessageA(window, WM_CHAR, 27, 0);
    EXPECT_FALSE(display::PumpMessages());  // taken in the same pump
    EXPECT_TRUE(display::QuitRequested);

    display::QuitRequested = false;
    display::DestroyDisplayWindow();
    display::CreateDisplayWindow(320, 240, 32, false);
    PostMessageA(DemoWindow(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(display::PumpMessages());
    EXPECT_TRUE(display::QuitRequested);
}

// An asymmetric picture read back: the context draws, rows the right way up.
// A popup without a frame, so that its client area is the whole viewport.
TEST_F(WindowTest, TheContextDrawsWhatIsAskedWhereItIsAsked) {
    display::WindowChoices offscreen;
    offscreen.offscreen = true;
    display::CreateDisplayWindow(320, 240, 32, true, offscreen);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 0.5f, 0.0f);
    glBegin(GL_TRIANGLES);  // the top-left quarter only
    glVertex2f(-1.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glVertex2f(-1.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glEnd();
    glFinish();
    unsigned char topLeft[4] = {}, bottomRight[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(10, 240 - 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, topLeft);
    glReadPixels(310, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottomRight);
    EXPECT_EQ(topLeft[0], 255);
    EXPECT_NEAR(topLeft[1], 128, 1);
    EXPECT_EQ(topLeft[2], 0);
    EXPECT_EQ(bottomRight[0], 0);
    EXPECT_EQ(bottomRight[2], 255);
    EXPECT_EQ(DemoWindow() != nullptr && IsWindowVisible(DemoWindow()), false);  // never shown
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    RecordProperty("renderer", renderer);
}

// What a user of the setup dialog sees, read from another thread while the
// dialog's own loop runs, and the button that user then presses.
struct DialogSeen {
    std::vector<std::string> entries;
    int selected = -2;
    bool checked = false;
};

std::thread UseDialog(DialogSeen& seen, int choose, bool check, int button) {
    return std::thread([&seen, choose, check, button] {
        HWND dialog = nullptr;
        for (int i = 0; i < 600 && !dialog; ++i, Sleep(50)) dialog = FindWindowA("#32770", "  Quorvel setup.    ");
        if (!dialog) return;
        const LRESULT count = SendDlgItemMessageA(dialog, 1000, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[64] = "";
            SendDlgItemMessageA(dialog, 1000, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            seen.entries.push_back(text);
        }
        seen.selected = static_cast<int>(SendDlgItemMessageA(dialog, 1000, CB_GETCURSEL, 0, 0));
        seen.checked = SendDlgItemMessageA(dialog, 1001, BM_GETCHECK, 0, 0) == BST_CHECKED;
        SendDlgItemMessageA(dialog, 1000, CB_SETCURSEL, static_cast<WPARAM>(choose), 0);
        SendDlgItemMessageA(dialog, 1001, BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
}

TEST(SetupDialog, ShowsTheTwelveModesAndStartOrExitEndsIt) {
    std::vector<std::string_view> modes;
    for (const shell::ScreenMode& mode : shell::kScreenModes) modes.push_back(mode.text);
    DialogSeen seen;
    platform::DialogChoice choice{shell::kDefaultModeIndex, true};
    std::thread user = UseDialog(seen, 0, false, 1);
    EXPECT_EQ(platform::RunSetupDialogWindow(modes, choice, nullptr), platform::DialogResult::Start);
    user.join();
    ASSERT_EQ(seen.entries.size(), 12u);
    EXPECT_EQ(seen.entries.front(), "320x240 16bit");
    EXPECT_EQ(seen.entries[9], "640x480 32bit");
    EXPECT_EQ(seen.entries.back(), "1024x768 32bit");
    EXPECT_EQ(seen.selected, 9);
    EXPECT_TRUE(seen.checked);
    EXPECT_EQ(choice.selectedMode, 0);  // what the user chose
    EXPECT_FALSE(choice.fullScreen);

    DialogSeen again;
    std::thread leaving = UseDialog(again, 3, true, 2);
    EXPECT_EQ(platform::RunSetupDialogWindow(modes, choice, nullptr), platform::DialogResult::Exit);
    leaving.join();
    EXPECT_EQ(again.entries.size(), 12u);
}

// The taskbar's Close or Alt+F4 send the dialog WM_CLOSE, which the
// system's dialog handling turns into command 2: Exit.
TEST(SetupDialog, ClosingTheWindowIsExit) {
    std::vector<std::string_view> modes;
    for (const shell::ScreenMode& mode : shell::kScreenModes) modes.push_back(mode.text);
    platform::DialogChoice choice{shell::kDefaultModeIndex, true};
    std::thread closing([] {
        HWND dialog = nullptr;
        for (int i = 0; i < 600 && !dialog; ++i, Sleep(50)) dialog = FindWindowA("#32770", "  Quorvel setup.    ");
        if (dialog) PostMessageA(dialog, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(platform::RunSetupDialogWindow(modes, choice, nullptr), platform::DialogResult::Exit);
    closing.join();
    EXPECT_EQ(choice.selectedMode, shell::kDefaultModeIndex);  // nothing taken from the dialog
}

// The test's own clock in milliseconds: the performance counter, which the
// timer under test does not read.
double CounterMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The timer counts what the test's own clock counts around it, read on
// either side: at least the span between the inner readings, at most the
// span between the outer ones, each give or take the timer's tick (16 ms at
// the coarsest: the timer keeps the system's own granularity). A busy
// machine lengthens both spans alike.
TEST(Timer, CountsMillisecondsAsTheSystemSleeps) {
    constexpr double kTickMs = 16;
    const double outerStart = CounterMs();
    const uint32_t before = platform::Milliseconds();
    const double innerStart = CounterMs();
    Sleep(200);
    const double innerEnd = CounterMs();
    const uint32_t elapsed = platform::Milliseconds() - before;
    const double outerEnd = CounterMs();
    EXPECT_GE(elapsed + kTickMs, innerEnd - innerStart);
    EXPECT_LE(elapsed, outerEnd - outerStart + kTickMs);
}

TEST(Mp3Decoder, TheSoundtrackDecodesToTheOutputFormat) {
    std::string problem;
    const uint32_t before = platform::Milliseconds();
    platform::Mp3Stream* stream = platform::OpenMp3Stream(PackFile("Quorvel.mp3").c_str(), 44100, &problem);
    // How long opening takes (a figure, not a check): the track is decoded
    // as it is asked for, not at open.
    std::printf("opening the soundtrack took %u ms\n", static_cast<unsigned>(platform::Milliseconds() - before));
    ASSERT_NE(stream, nullptr) << problem;
    std::vector<uint8_t> block(65536);
    uint64_t total = 0;
    bool loud = false;
    while (size_t got = platform::DecodeMp3(stream, block.data(), block.size())) {
        total += got;
        for (size_t i = 0; i + 1 < got && !loud; i += 2) loud = std::abs(int16_t(block[i] | block[i + 1] << 8)) > 1000;
    }
    platform::CloseMp3Stream(stream);
    EXPECT_EQ(total % 4, 0u);
    EXPECT_GT(total, 190ull * 176400);  // the whole track, 44.1 kHz 16-bit stereo
    EXPECT_LT(total, 220ull * 176400);
    EXPECT_TRUE(loud);
}

TEST(Mp3Decoder, UnusableFilesDoNotOpenAndSayWhy) {
    testsupport::ScratchDir dir;
    testsupport::WriteFile("empty.mp3", "");
    testsupport::WriteFile("text.mp3", std::string(5000, 'x'));
    CreateDirectoryA("dir.mp3", nullptr);
    const struct {
        const char* path;
        const char* problem;
    } cases[] = {
        {"missing.mp3", "missing"},
        {"empty.mp3", "empty"},
        {"text.mp3", "not an MP3 stream"},
        {"dir.mp3", "not a regular file"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(platform::OpenMp3Stream(c.path, 44100, &problem), nullptr) << c.path;
        EXPECT_EQ(problem, c.problem) << c.path;
    }
}

// The music's position in bytes of decoded sound: from 0 at the start, in
// real time on the silent device. The system's device (waveOut) is checked
// for the same start and whole frames only: the test machine's sound device
// is ALSA's null plugin, which takes sound as fast as it comes.
TEST(Music, PositionAdvancesInRealTimeOnBothDevices) {
    for (bool silent : {true, false}) {
        testsupport::ScratchDir dir;
        CopyFileA(PackFile("Quorvel.mp3").c_str(), "Quorvel.mp3", FALSE);
        audio::UseSilentDevice = silent;
        audio::StartMusic(-1, 44100);
        EXPECT_EQ(audio::MusicPosition(), 0u);
        // The clock is read on either side of PlayMusic and of the reading:
        // the most the device may have played runs from before the one to
        // after the other, the least from after the one to before the other.
        const uint32_t beforePlay = platform::Milliseconds();
        audio::PlayMusic();
        const uint32_t afterPlay = platform::Milliseconds();
        Sleep(700);
        const uint32_t beforeReading = platform::Milliseconds();
        const uint32_t position = audio::MusicPosition();
        const uint32_t afterReading = platform::Milliseconds();
        EXPECT_EQ(position % 4, 0u) << silent;
        EXPECT_GT(position, 0u) << silent;
        if (silent) {
            // Ahead of the clock by less than a chunk; a busy machine holds
            // the device's thread back only while it waits for a core, and
            // the device catches up once it runs.
            EXPECT_LE(position, ((afterReading - beforePlay) / 1000.0 + 0.05) * 176400);
            EXPECT_GE(position, ((beforeReading - afterPlay) / 1000.0 - 0.4) * 176400);
        }
        EXPECT_FALSE(audio::MusicEnded());
        audio::StopMusic();
        audio::StopMusic();
        EXPECT_EQ(audio::MusicPosition(), 0u);
    }
}

}  // namespace
