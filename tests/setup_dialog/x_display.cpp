#include "tests/setup_dialog/x_display.h"

#include "tests/support/x_server.h"

// gtest first: Xlib defines names such as None and Bool as macros.
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

namespace dialogtest {

std::string EnsureXDisplay() {
    static std::unique_ptr<testsupport::XServer> server;
    if (!server) {
        server = std::make_unique<testsupport::XServer>(QUORVEL_XVFB);
        if (server->running()) setenv("DISPLAY", server->display().c_str(), 1);
    }
    if (!server->running()) {
        ADD_FAILURE() << QUORVEL_XVFB << " did not start";
        return "";
    }
    // The dialog ends the process with exit code 0 when it finds no display:
    // make sure there is one before a test relies on it.
    Display* display = XOpenDisplay(server->display().c_str());
    if (!display) {
        ADD_FAILURE() << "cannot open " << server->display();
        return "";
    }
    XCloseDisplay(display);
    return server->display();
}

}  // namespace dialogtest
