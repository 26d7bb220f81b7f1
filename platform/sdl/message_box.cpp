// Message boxes through SDL, where an X or Wayland display can show them,
// and through FLTK where SDL's cannot be shown.
#include "platform/message_box.h"

#include "platform/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>
#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// FLTK ends the process when it cannot reach the X display, so ask X first.
bool XDisplayReachable() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

// The box the setup dialog's toolkit draws, with its own fonts: one "OK"
// button, waited for, and an icon only where the error icon is asked for.
void ShowFltkMessage(const char* caption, const char* text, bool errorIcon) {
    fl_message_title(caption);
    fl_close = "OK";
    if (errorIcon) {
        fl_alert("%s", text);
    } else {
        fl_message_icon()->hide();
        fl_message("%s", text);
    }
    Fl::flush();
}

}  // namespace

void ShowMessage(const char* caption, const char* text, bool errorIcon) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    if (Offscreen()) return;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) return;
    // SDL has no default caption: a box without one gets the word Windows
    // gives it.
    if (!caption) caption = "Error";
    if (SDL_ShowSimpleMessageBox(errorIcon ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, caption, text,
                                 nullptr) == 0)
        return;
    // SDL's box needs zenity, or the X server's core fonts, which many
    // desktops no longer have: without them it shows nothing. A user who
    // started the program from a menu has no terminal to read the line in.
    if (XDisplayReachable()) ShowFltkMessage(caption, text, errorIcon);
}

}  // namespace platform
