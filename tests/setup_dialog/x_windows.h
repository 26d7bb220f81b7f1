// Windows of another process on an X display, found by their names as a
// window manager reads them, and waited for with a limit of their own.
#pragma once

#include <chrono>
#include <functional>
#include <string>

// Xlib's own types, without its header: it defines names such as None and
// Bool as macros, which gtest's headers must not meet.
using Display = struct _XDisplay;

namespace dialogtest {

using XWindow = unsigned long;

// The window's name as a window manager shows it: _NET_WM_NAME (UTF-8)
// when the window sets it, else WM_NAME of whatever type it was stored with
// (STRING, UTF8_STRING, COMPOUND_TEXT of plain text). "" when it has none.
std::string WindowName(Display* display, XWindow window);

// The first window named `name` at or below `under`, depth first; 0 when none.
XWindow FindNamedWindow(Display* display, XWindow under, const std::string& name);

// How long a test waits for a window to show before it fails saying which
// window: far longer than any start-up takes on a loaded machine, far
// shorter than the test's own time limit.
inline constexpr std::chrono::seconds kWindowWait{30};

// Waits until a viewable window named `name` shows on `display`, looking
// every 50 ms, for at most `limit`; `ended` tells when the program that
// would show it has ended (one more look follows). The window, or 0 with
// `why` saying what happened ("no window "Error" showed within 30 s",
// "the program ended with no window "Error" shown").
XWindow WaitForWindow(Display* display, const std::string& name, const std::function<bool()>& ended,
                      std::string& why, std::chrono::milliseconds limit = kWindowWait);

}  // namespace dialogtest
