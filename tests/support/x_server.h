// An Xvfb of the test's own. The server picks a free display number itself
// (-displayfd) and reports it, so tests started side by side never race for
// one display, as xvfb-run -a can.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class XServer {
public:
    // Starts `Xvfb` (the path of the program) and waits up to 30 seconds for
    // its display number; running() tells whether that worked. The server
    // does not reset when its last client goes, so clients may come and go.
    explicit XServer(const std::string& xvfb);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }   // ":N"

private:
    pid_t pid_ = 0;
    std::string display_;
};

}  // namespace testsupport
