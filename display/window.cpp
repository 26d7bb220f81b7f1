// Placeholder: replaced by the SDL2 window layer.
#include "display/window.h"
#include <SDL2/SDL.h>
#include <cstdio>
#include <cstdlib>
namespace display {
bool QuitRequested = false;
uint32_t MouseX = 0, MouseY = 0;
void CreateDisplayWindow(int, int, int, bool) {}
void DestroyDisplayWindow() {}
void PresentFrame() {}
void ShowFatalError(const char* text) { std::fprintf(stderr, "%s\n", text); std::exit(1); }
bool PumpMessages() { return true; }
bool HasContext() { return SDL_GL_GetCurrentContext() != nullptr; }
uint32_t TimerMs() { return SDL_GetTicks(); }
}
