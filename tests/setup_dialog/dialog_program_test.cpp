// The built program with the setup dialog on an X display of its own: the
// test presses the dialog's Exit button as a user would, with the mouse.
#include "tests/setup_dialog/x_display.h"
#include "tests/setup_dialog/x_windows.h"
#include "tests/support/run_program.h"
#include "tests/support/test_mp3.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/x_server.h"

// gtest first: Xlib defines names such as None and Bool as macros.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char* kDialogTitle = "  Quorvel setup.    ";
// The middle of "Exit": dialog units (107, 45) at 1.5 x 1.625 pixels a unit.
constexpr int kExitX = 160, kExitY = 73;

// What a user or the window manager does to a shown window.
using Gesture = void (*)(Display*, Window root, Window window);

// Presses and releases the left button on the dialog's Exit button.
void ClickExit(Display* display, Window root, Window window) {
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = root;
        event.xbutton.time = CurrentTime;
        event.xbutton.x = kExitX;
        event.xbutton.y = kExitY;
        event.xbutton.button = Button1;
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.same_screen = True;
        XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
}

// Asks the window to close as a window manager does for its title bar's
// close button or Alt+F4: WM_DELETE_WINDOW of the WM_PROTOCOLS message.
void CloseAsAWindowManagerDoes(Display* display, Window, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

// Ends the window's program with SIGTERM, as a kill or a closed terminal
// would: the process that shows it names itself in _NET_WM_PID, kept in
// SignalledPid (0 when the window named none).
pid_t SignalledPid = 0;
void SendSigterm(Display* display, Window, Window window) {
    SignalledPid = 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1) {
        SignalledPid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        kill(SignalledPid, SIGTERM);
    }
    if (data) XFree(data);
}

void PressEscape(Display* display, Window root, Window window) {
    for (int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = root;
        event.xkey.time = CurrentTime;
        event.xkey.keycode = XKeysymToKeycode(display, XK_Escape);
        event.xkey.same_screen = True;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
}

// Waits for the window named `title` to show, then makes `gesture` on it.
// False when the window did not show, with `why` saying so: the program
// ended without it, or it did not show within the wait's own limit.
bool WhenShown(const std::string& displayName, const char* title, Gesture gesture,
               const std::function<bool()>& ended, std::string& why) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) {
        why = "cannot open " + displayName;
        return false;
    }
    const Window root = DefaultRootWindow(display);
    const Window window = dialogtest::WaitForWindow(display, title, ended, why);
    if (window) {
        gesture(display, root, window);
        XFlush(display);
    }
    XCloseDisplay(display);
    return window != 0;
}

// The built program started in a scratch directory with a short
// soundtrack, on an X display of its own. The server is the last member,
// so it goes first: should a gesture go astray, it takes the program that
// stays waiting with it.
struct ProgramOnADisplay {
    testsupport::ScratchDir dir;
    std::future<testsupport::ProgramRun> run;
    testsupport::XServer server{QUORVEL_XVFB};

    // False when no X server started.
    bool Start(const std::string& arguments, const std::string& environment = "") {
        testsupport::WriteTestMp3("Quorvel.mp3", 1.0);
        if (!server.running()) return false;
        const std::string env = "DISPLAY=" + server.display() + (environment.empty() ? "" : " " + environment);
        run = std::async(std::launch::async, [arguments, env] { return testsupport::RunQuorvel(arguments, "", ".", env); });
        return true;
    }
    std::function<bool()> Ended() {
        return [this] { return run.wait_for(0s) == std::future_status::ready; };
    }
};

// The Exit button, and closing the window (which Windows' dialog handling
// turns into Exit): status 0 after the start-up lines only. Escape before
// either does nothing.
TEST(ProgramDialog, ExitEndsWithStatus0AfterTheStartUpLinesOnly) {
    const struct {
        const char* what;
        Gesture gesture;
    } cases[] = {
        {"the Exit button", ClickExit},
        {"the window closed by the window manager", CloseAsAWindowManagerDoes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramOnADisplay program;
        ASSERT_TRUE(program.Start(""));
        const std::string& display = program.server.display();
        std::string why;
        ASSERT_TRUE(WhenShown(display, kDialogTitle, PressEscape, program.Ended(), why)) << "the dialog: " << why;
        EXPECT_NE(program.run.wait_for(2s), std::future_status::ready) << "Escape ended the dialog";
        ASSERT_TRUE(WhenShown(display, kDialogTitle, c.gesture, program.Ended(), why)) << "the dialog: " << why;
        // The gesture ends the program at once: one that stays fails here.
        ASSERT_EQ(program.run.wait_for(dialogtest::kWindowWait), std::future_status::ready)
            << "the program did not end within " << dialogtest::kWindowWait.count() << " s of " << c.what;
        const testsupport::ProgramRun result = program.run.get();
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, "Quorvel - ombra!gearloft\r\n\r\nUsing SystemTimer for timing\r\n\r\n");
        EXPECT_EQ(result.err, "");
    }
}

// A signal while the dialog waits ends the program as a stop: nothing was
// played, so the results file asked for is not written, and a line says so.
TEST(ProgramDialog, ASignalWhileItWaitsSaysWhatWasNotWritten) {
    ProgramOnADisplay program;
    ASSERT_TRUE(program.Start("--results=r.json"));
    std::string why;
    ASSERT_TRUE(WhenShown(program.server.display(), kDialogTitle, SendSigterm, program.Ended(), why))
        << "the dialog: " << why;
    ASSERT_NE(SignalledPid, 0) << "the dialog named no process in _NET_WM_PID";
    ASSERT_EQ(program.run.wait_for(dialogtest::kWindowWait), std::future_status::ready)
        << "the program (process " << SignalledPid << ") did not end within " << dialogtest::kWindowWait.count()
        << " s of SIGTERM";
    const testsupport::ProgramRun result = program.run.get();
    EXPECT_EQ(result.exitCode, 128 + SIGTERM);
    EXPECT_EQ(result.out, "Quorvel - ombra!gearloft\r\n\r\nUsing SystemTimer for timing\r\n\r\n");
    EXPECT_EQ(result.err, "quorvel: results: r.json: results not written: the run was stopped before the end\n");
    EXPECT_FALSE(std::filesystem::exists("r.json"));
}

}  // namespace

// A user who starts the program from a menu has no terminal: without a
// sound device the box with the message shows on the display, and the
// program ends with status 1 once it is closed. The terminal gets the
// message and one line naming the cause and the way on.
TEST(ProgramDialog, WithoutASoundDeviceTheMessageShowsInABox) {
    ProgramOnADisplay program;
    ASSERT_TRUE(program.Start("--mode=640x480x32 --windowed", "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=nonexistent"));
    // Closed as a window manager closes it, again should the first request
    // come before the box takes requests. A program that stays fails the test.
    const std::string& display = program.server.display();
    std::string why;
    ASSERT_TRUE(WhenShown(display, "Error", CloseAsAWindowManagerDoes, program.Ended(), why)) << "the box: " << why;
    const auto deadline = std::chrono::steady_clock::now() + dialogtest::kWindowWait;
    while (program.run.wait_for(5s) != std::future_status::ready) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the program did not end within " << dialogtest::kWindowWait.count() << " s of its box being closed";
        WhenShown(display, "Error", CloseAsAWindowManagerDoes, program.Ended(), why);
    }
    const testsupport::ProgramRun result = program.run.get();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("quorvel: audio: no sound device could be opened (Audio target 'nonexistent' not "
                              "available): --no-sound plays without one, as does SDL_AUDIODRIVER=dummy\n"
                              "BASS initialization error.\n"),
              std::string::npos)
        << result.err;
}
