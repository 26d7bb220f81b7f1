// The tests' window finder reads names as window managers do, whichever
// way a toolkit stored them, and its wait ends on its own limit.
#include "tests/setup_dialog/x_display.h"
#include "tests/setup_dialog/x_windows.h"

// gtest first: Xlib defines names such as None and Bool as macros.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>

namespace {

using namespace std::chrono_literals;

void SetName(Display* display, Window window, const char* property, const char* type, const char* text) {
    XChangeProperty(display, window, XInternAtom(display, property, False), XInternAtom(display, type, False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
}

TEST(XWindows, NamesAreReadAsWindowManagersReadThem) {
    const std::string name = dialogtest::EnsureXDisplay();
    ASSERT_FALSE(name.empty());
    Display* display = XOpenDisplay(name.c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    const struct {
        const char* what;
        const char* wmName;       // type STRING unless utf8WmName
        bool utf8WmName;
        const char* netWmName;    // UTF8_STRING
        const char* expected;
    } cases[] = {
        {"WM_NAME as STRING only (XStoreName)", "Error", false, nullptr, "Error"},
        {"_NET_WM_NAME only", nullptr, false, "Error", "Error"},
        {"WM_NAME as UTF8_STRING only", "Fehler \xc3\xbc", true, nullptr, "Fehler \xc3\xbc"},
        {"_NET_WM_NAME over a WM_NAME that says otherwise", "Erro?", false, "Erro\xc3\xb1", "Erro\xc3\xb1"},
        {"no name at all", nullptr, false, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Window window = XCreateSimpleWindow(display, root, 10, 20, 30, 40, 0, 0, 0);
        if (c.wmName) SetName(display, window, "WM_NAME", c.utf8WmName ? "UTF8_STRING" : "STRING", c.wmName);
        if (c.netWmName) SetName(display, window, "_NET_WM_NAME", "UTF8_STRING", c.netWmName);
        XMapWindow(display, window);
        XSync(display, False);
        EXPECT_EQ(dialogtest::WindowName(display, window), c.expected);
        if (*c.expected) {
            std::string why;
            EXPECT_EQ(dialogtest::WaitForWindow(display, c.expected, [] { return false; }, why, 5s), window) << why;
        }
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    XCloseDisplay(display);
}

// A window that never shows ends the wait at its limit, or as soon as the
// program that would show it has ended, each with a line naming the window.
TEST(XWindows, AWaitEndsOnItsLimitOrWithTheProgram) {
    const std::string name = dialogtest::EnsureXDisplay();
    ASSERT_FALSE(name.empty());
    Display* display = XOpenDisplay(name.c_str());
    ASSERT_NE(display, nullptr);
    std::string why;
    EXPECT_EQ(dialogtest::WaitForWindow(display, "Nowhere", [] { return false; }, why, 300ms), 0u);
    EXPECT_EQ(why, "no window \"Nowhere\" showed within 300 ms");
    EXPECT_EQ(dialogtest::WaitForWindow(display, "Nowhere", [] { return true; }, why, 60s), 0u);
    EXPECT_EQ(why, "the program ended with no window \"Nowhere\" shown");
    XCloseDisplay(display);
}

}  // namespace
