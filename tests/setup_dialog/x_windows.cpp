#include "tests/setup_dialog/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <thread>

namespace dialogtest {

namespace {

// A window can go away between being listed and being asked about (a box
// that closes): Xlib's default handler would end the test process for the
// BadWindow that follows, so errors only make the answer empty.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// An 8-bit text property's bytes, whatever its type; "" when unset.
std::string TextProperty(Display* display, XWindow window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success)
        return "";
    std::string text;
    if (data && format == 8) text.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return text;
}

bool Viewable(Display* display, XWindow window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

}  // namespace

std::string WindowName(Display* display, XWindow window) {
    const std::string wide = TextProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False));
    if (!wide.empty()) return wide;
    return TextProperty(display, window, XA_WM_NAME);
}

XWindow FindNamedWindow(Display* display, XWindow under, const std::string& name) {
    if (WindowName(display, under) == name) return under;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XWindow found = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) found = FindNamedWindow(display, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

XWindow WaitForWindow(Display* display, const std::string& name, const std::function<bool()>& ended,
                      std::string& why, std::chrono::milliseconds limit) {
    XSetErrorHandler(IgnoreXError);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const bool last = ended();  // one more look after the program has ended
        const XWindow window = FindNamedWindow(display, DefaultRootWindow(display), name);
        if (window && Viewable(display, window)) return window;
        if (last) {
            why = "the program ended with no window \"" + name + "\" shown";
            return 0;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            const long ms = static_cast<long>(limit.count());
            why = "no window \"" + name + "\" showed within " +
                  (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace dialogtest
