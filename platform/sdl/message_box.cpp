// Message boxes through SDL, where an X or Wayland display can show them.
#include "platform/message_box.h"

#include "platform/window.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

void ShowMessage(const char* caption, const char* text, bool errorIcon) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    if (Offscreen()) return;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) return;
    // SDL has no default caption: a box without one gets the word Windows
    // gives it.
    SDL_ShowSimpleMessageBox(errorIcon ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, caption ? caption : "Error",
                             text, nullptr);
}

}  // namespace platform
