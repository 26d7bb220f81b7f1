// The window and its OpenGL compatibility context over SDL2. SDL restores
// the desktop mode itself when the window leaves full screen.
#include "platform/window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

constexpr const char* kWindowTitle = "ombra!gearloft";

SDL_Window* MainWindow = nullptr;
SDL_GLContext RenderContext = nullptr;
bool CursorHidden = false;

bool OffscreenDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// 16 colour bits ask for 5-6-5 and a 16-bit depth buffer; 32 for 8-8-8 and
// the deepest depth buffer offered (32 asked, 24 and 16 accepted).
void SetPixelFormatAttributes(int colourBits, int depthBits) {
    const bool highColour = colourBits == 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, highColour ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, highColour ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, highColour ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// SDL fixes the pixel format with the window: the window is created with
// the first depth size the platform can give.
SDL_Window* OpenWindowWithDepth(int width, int height, int colourBits, Uint32 flags) {
    const int depths32[] = {32, 24, 16};
    const int depths16[] = {16, 24};
    const int* depths = colourBits == 16 ? depths16 : depths32;
    const int count = colourBits == 16 ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        SetPixelFormatAttributes(colourBits, depths[i]);
        if (SDL_Window* window = SDL_CreateWindow(kWindowTitle, 0, 0, width, height, flags)) return window;
    }
    return nullptr;
}

}  // namespace

bool StartWindowing(bool offscreen) {
    if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool CreateMainWindow(const WindowRequest& request) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (request.fullScreen) flags |= SDL_WINDOW_BORDERLESS;
    if (request.resizable) flags |= SDL_WINDOW_RESIZABLE;
    int width = request.width, height = request.height;
    if (request.desktopFullScreen) {
        // The desktop's mode stays. The window is made the desktop's size
        // from the start, so it covers the screen even where no window
        // manager acts on the full-screen request (a bare X server).
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        GetDesktopSize(width, height);
    }
    MainWindow = OpenWindowWithDepth(width, height, request.colourBits, flags);
    return MainWindow != nullptr;
}

void ShowMainWindow() {
    SDL_RaiseWindow(MainWindow);
    SDL_ShowCursor(SDL_DISABLE);
    CursorHidden = true;
}

bool SwitchDisplayMode(int width, int height, int colourBits) {
    if (OffscreenDriver()) return true;  // no screen to switch
    SDL_DisplayMode mode{};
    mode.format = colourBits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    mode.w = width;
    mode.h = height;
    SDL_SetWindowDisplayMode(MainWindow, &mode);
    SDL_SetWindowFullscreen(MainWindow, SDL_WINDOW_FULLSCREEN);
    // A screen without the mode keeps its own (SDL finds no mode close
    // enough and switches nothing).
    SDL_DisplayMode shown{};
    return SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(MainWindow), &shown) == 0 && shown.w == width &&
           shown.h == height;
}

void RestoreDisplayMode() {
    if (MainWindow) SDL_SetWindowFullscreen(MainWindow, 0);
}

ContextResult CreateRenderContext(int) {
    RenderContext = SDL_GL_CreateContext(MainWindow);
    if (!RenderContext) return ContextResult::CreateContext;
    if (SDL_GL_MakeCurrent(MainWindow, RenderContext) != 0) return ContextResult::MakeCurrent;
    return ContextResult::Ok;
}

void ReleaseRenderContext() {
    if (!RenderContext) return;
    SDL_GL_MakeCurrent(MainWindow, nullptr);
    SDL_GL_DeleteContext(RenderContext);
    RenderContext = nullptr;
}

void HideMainWindow() {
    // Only hidden: keeping the window keeps SDL from unloading the GL
    // driver while the process exits.
    if (MainWindow) SDL_HideWindow(MainWindow);
    if (CursorHidden) {
        SDL_ShowCursor(SDL_ENABLE);
        CursorHidden = false;
    }
}

void SwapWindowBuffers() { SDL_GL_SwapWindow(MainWindow); }

bool SetSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0 && SDL_GL_GetSwapInterval() == interval;
}

void* GetGLProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

bool RenderContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

void GetDrawableSize(int& width, int& height) { SDL_GL_GetDrawableSize(MainWindow, &width, &height); }

void GetWindowSize(int& width, int& height) { SDL_GetWindowSize(MainWindow, &width, &height); }

bool GetDesktopSize(int& width, int& height) {
    SDL_Rect desktop{};
    if (SDL_GetDisplayBounds(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) return false;
    width = desktop.w;
    height = desktop.h;
    return true;
}

bool PollWindowEvent(WindowEvent& out) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            out = {WindowEvent::Kind::Quit};
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                out = {WindowEvent::Kind::Quit};
                return true;
            }
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                out = {WindowEvent::Kind::Resized};
                return true;
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                out = {WindowEvent::Kind::Escape};
                return true;
            }
            break;
        case SDL_MOUSEMOTION:
            out = {WindowEvent::Kind::PointerMoved, event.motion.x, event.motion.y};
            return true;
        default:
            break;
        }
    }
    return false;
}

bool Offscreen() { return OffscreenDriver(); }

// SDL falls back to drawing off screen when it reaches no display; an
// SDL_VIDEODRIVER set in the environment is a choice, not a fallback.
// SDL's offscreen driver draws through EGL without any display.
const char* OffscreenNeeds() { return ""; }

const char* NoScreenReason() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (!OffscreenDriver() || (chosen && *chosen)) return "";
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wayland || !*wayland)) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    static std::string reason;
    reason = std::string("the display ") + (x && *x ? x : wayland) + " cannot be reached";
    return reason.c_str();
}

const char* LastWindowError() { return SDL_GetError(); }

const char* VideoDriverName() {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

}  // namespace platform
