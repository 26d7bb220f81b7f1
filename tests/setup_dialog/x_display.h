// The X display the dialog tests use: an Xvfb of the test process's own,
// started on first use on a display number the server picks, and named in
// DISPLAY. Fails the calling test when no server starts.
#pragma once

#include <string>

namespace dialogtest {

// ":N" of the running server, or "" (and a test failure) when none starts.
std::string EnsureXDisplay();

}  // namespace dialogtest
