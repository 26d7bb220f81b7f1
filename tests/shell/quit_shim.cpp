// Preloaded into the built program (LD_PRELOAD) to watch its buffer swaps:
// at the first swap, that is while the loading screen shows, it queues an
// Escape key press, as a user pressing Escape during loading would (or at
// swap QV_SHIM_ESCAPE_AT_SWAP, counted from 0, to press it later); with
// QV_SHIM_SIGNAL set to a signal's number it raises that signal there
// instead, as a user's Ctrl-C or a kill would land. At exit it writes to
// the file named by QV_SHIM_REPORT the swaps made before the first message
// pump and the swaps made in all.
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

int Swaps = 0;
int SwapsBeforeFirstPump = -1;

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void PressEscape() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_ESCAPE;
    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&event);
}

__attribute__((destructor)) void Report() {
    const char* path = std::getenv("QV_SHIM_REPORT");
    if (!path) return;
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%d %d\n", SwapsBeforeFirstPump, Swaps);
        std::fclose(file);
    }
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    static const auto swap = Next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    static const char* at = std::getenv("QV_SHIM_ESCAPE_AT_SWAP");
    static const int escapeAt = at ? std::atoi(at) : 0;
    static const char* signal = std::getenv("QV_SHIM_SIGNAL");
    if (Swaps++ == escapeAt) {
        if (signal) std::raise(std::atoi(signal));
        else PressEscape();
    }
    swap(window);
}

extern "C" int SDL_PollEvent(SDL_Event* event) {
    static const auto poll = Next<int (*)(SDL_Event*)>("SDL_PollEvent");
    if (SwapsBeforeFirstPump < 0) SwapsBeforeFirstPump = Swaps;
    return poll(event);
}
