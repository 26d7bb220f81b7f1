// The demo's window over SDL2: a window with an OpenGL compatibility
// context, the full-screen mode switch, buffer swaps without vsync, the
// event handling of Escape, closing and mouse motion, and the teardown that
// also runs at exit so every way out restores the desktop mode.
#include "display/window.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace display {

bool QuitRequested = false;
uint32_t MouseX = 0;
uint32_t MouseY = 0;

namespace {

constexpr const char* kWindowTitle = "ombra!gearloft";

SDL_Window* MainWindow = nullptr;
SDL_GLContext RenderContext = nullptr;
bool DisplayModeChanged = false;
bool CursorHidden = false;
bool ExitHandlerRegistered = false;
bool QuitPosted = false;
int Width = 0;
int Height = 0;

volatile std::sig_atomic_t PendingSignal = 0;

extern "C" void OnTerminationSignal(int signo) {
    if (PendingSignal != 0) {
        // Still pending from last time: the program is not reacting, end it.
        std::signal(signo, SIG_DFL);
        std::raise(signo);
        return;
    }
    PendingSignal = signo;
}

// Swaps never wait for the display, and a software renderer (llvmpipe) does
// not wait for its rasteriser threads either: without a limit the frame loop
// runs far ahead of what has been drawn, and one later frame pays for all the
// queued ones at once, so the clock jumps over whole scenes. A fence marks
// each presented frame and the fence of the frame before it is waited for,
// which keeps at most two frames in flight, as a hardware driver's swap does.
constexpr int kFramesInFlight = 2;
PFNGLFENCESYNCPROC FenceSync = nullptr;
PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
PFNGLDELETESYNCPROC DeleteSync = nullptr;
GLsync FrameFences[kFramesInFlight] = {};
int NextFence = 0;

void LoadFenceFunctions() {
    FenceSync = reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"));
    ClientWaitSync = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(SDL_GL_GetProcAddress("glClientWaitSync"));
    DeleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
    if (!FenceSync || !ClientWaitSync || !DeleteSync) FenceSync = nullptr;
}

void PaceFrames() {
    if (!FenceSync) return;  // no fences: the driver's own swap throttling is all there is
    GLsync& fence = FrameFences[NextFence];
    if (fence) {
        ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, UINT64_MAX);
        DeleteSync(fence);
    }
    fence = FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    NextFence = (NextFence + 1) % kFramesInFlight;
}

void ReleaseFences() {
    for (GLsync& fence : FrameFences) {
        if (fence && DeleteSync) DeleteSync(fence);
        fence = nullptr;
    }
    NextFence = 0;
}

void TeardownAtExit() { DestroyDisplayWindow(); }

bool HeadlessDriver() {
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

// Creates the window with the first depth size the platform can give.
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

// Switches the screen to width x height at the chosen depth. SDL restores
// the desktop mode when the window leaves full screen or is destroyed.
// A refused mode is not an error: the demo runs on the current mode.
void SetDisplayMode(int width, int height, int colourBits) {
    SDL_DisplayMode mode{};
    mode.format = colourBits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    mode.w = width;
    mode.h = height;
    SDL_SetWindowDisplayMode(MainWindow, &mode);
    SDL_SetWindowFullscreen(MainWindow, SDL_WINDOW_FULLSCREEN);
    DisplayModeChanged = true;
}

void RestoreDisplayMode() {
    if (MainWindow) SDL_SetWindowFullscreen(MainWindow, 0);
    DisplayModeChanged = false;
}

}  // namespace

void CreateDisplayWindow(int width, int height, int colourBits, bool fullScreen) {
    if (!ExitHandlerRegistered) {
        std::atexit(TeardownAtExit);
        ExitHandlerRegistered = true;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ShowFatalError("Fail: RegisterClass().");
    Width = width;
    Height = height;

    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | (fullScreen ? SDL_WINDOW_BORDERLESS : 0);
    MainWindow = OpenWindowWithDepth(width, height, colourBits, flags);
    if (!MainWindow) ShowFatalError("Fail: CreateWindowEx().");
    SDL_RaiseWindow(MainWindow);
    SDL_ShowCursor(SDL_DISABLE);
    CursorHidden = true;

    if (fullScreen && !HeadlessDriver()) SetDisplayMode(width, height, colourBits);

    RenderContext = SDL_GL_CreateContext(MainWindow);
    if (!RenderContext) ShowFatalError("Fail: wglCreateContext.");
    if (SDL_GL_MakeCurrent(MainWindow, RenderContext) != 0) ShowFatalError("Fail: wglMakeCurrent.");
    // Never wait for the display: the benchmark measures the renderer.
    SDL_GL_SetSwapInterval(0);
    LoadFenceFunctions();
    glViewport(0, 0, width, height);
}

void DestroyDisplayWindow() {
    if (MainWindow) SDL_HideWindow(MainWindow);
    if (CursorHidden) {
        SDL_ShowCursor(SDL_ENABLE);
        CursorHidden = false;
    }
    if (RenderContext) {
        ReleaseFences();
        SDL_GL_MakeCurrent(MainWindow, nullptr);
        SDL_GL_DeleteContext(RenderContext);
        RenderContext = nullptr;
    }
    QuitPosted = true;
    if (DisplayModeChanged) RestoreDisplayMode();
    // The window is only hidden: the process ends right after, and keeping
    // it keeps SDL from unloading the GL driver while the process exits.
}

void PresentFrame() {
    if (PendingSignal != 0) std::exit(QuitExitCode());
    if (!RenderContext) return;
    SDL_GL_SwapWindow(MainWindow);
    PaceFrames();
}

void ShowMessage(const char* caption, const char* text, bool errorIcon) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    if (HeadlessDriver()) return;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) return;
    SDL_ShowSimpleMessageBox(errorIcon ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr);
}

void ShowFatalError(const char* text) {
    DestroyDisplayWindow();
    ShowMessage("Error ...", text, true);
    std::exit(1);
}

bool PumpMessages() {
    if (PendingSignal != 0) {
        QuitRequested = true;
        return false;
    }
    if (QuitPosted) return false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            QuitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) QuitRequested = true;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE) QuitRequested = true;
            break;
        case SDL_MOUSEMOTION:
            // Window pixels, kept as unsigned 16-bit values.
            MouseX = static_cast<uint16_t>(event.motion.x);
            MouseY = static_cast<uint16_t>(event.motion.y);
            break;
        default:
            break;
        }
    }
    // Escape and closing the window post the quit message, which this same
    // pump then takes.
    return !QuitRequested;
}

bool HasContext() { return SDL_GL_GetCurrentContext() != nullptr; }

uint32_t TimerMs() { return static_cast<uint32_t>(SDL_GetTicks64()); }

void InstallSignalHandlers() {
    std::signal(SIGINT, OnTerminationSignal);
    std::signal(SIGTERM, OnTerminationSignal);
}

int QuitExitCode() { return PendingSignal != 0 ? 128 + PendingSignal : 0; }

int WindowWidth() { return Width; }
int WindowHeight() { return Height; }

}  // namespace display
