// The demo's window over SDL2: a window with an OpenGL compatibility
// context, the full-screen mode switch (or full screen at the desktop's
// resolution), buffer swaps without vsync unless asked for, the picture's
// place in a wide or resized window, the event handling of Escape, closing,
// resizing and mouse motion, and the teardown that also runs at exit so
// every way out restores the desktop mode.
#include "display/window.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <algorithm>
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
int Width = 0;   // the mode's size: what the picture is drawn for
int Height = 0;
WindowChoices Choices;
bool Paced = false;
// The drawable's size and the picture's place in it. Only a desktop full
// screen or a resizable window moves the picture away from (0, 0, mode).
int DrawableWidth = 0;
int DrawableHeight = 0;
PictureRect Area;

bool KeepsPictureShape() { return Choices.desktopFullScreen || Choices.resizable; }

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

// Places the picture for the drawable's present size and sets the viewport
// to it. Every scene draws through the viewport, the frame overlay included.
void PlacePicture() {
    SDL_GL_GetDrawableSize(MainWindow, &DrawableWidth, &DrawableHeight);
    if (Choices.desktopFullScreen) Area = FitPicture(DrawableWidth, DrawableHeight, 4, 3);
    else if (Choices.resizable) Area = FitPicture(DrawableWidth, DrawableHeight, Width, Height);
    else Area = {0, 0, Width, Height};  // the mode, whatever the window's own size
    glViewport(Area.x, Area.y, Area.width, Area.height);
}

void ClearRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    glScissor(x, y, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Paints the bars around the picture black just before a swap, whatever the
// scenes cleared or drew there; the GL state they set is left as it was.
void PaintBars() {
    if (!KeepsPictureShape() || (Area == PictureRect{0, 0, DrawableWidth, DrawableHeight})) return;
    const GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4] = {};
    GLfloat clearColour[4] = {};
    GLboolean colourMask[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const int right = Area.x + Area.width;
    const int top = Area.y + Area.height;
    ClearRect(0, 0, Area.x, DrawableHeight);                            // left
    ClearRect(right, 0, DrawableWidth - right, DrawableHeight);         // right
    ClearRect(Area.x, 0, Area.width, Area.y);                           // below
    ClearRect(Area.x, top, Area.width, DrawableHeight - top);           // above
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissorOn) glDisable(GL_SCISSOR_TEST);
}

// A pointer position along one axis of the window, in pixels of the picture
// at the mode's size; held at the picture's edge over the bars.
uint32_t PointerOnPicture(int windowPixel, int windowSize, int drawableSize, int areaStart, int areaSize, int modeSize) {
    const int64_t drawablePixel = windowSize > 0 ? int64_t{windowPixel} * drawableSize / windowSize : windowPixel;
    const int64_t picturePixel = areaSize > 0 ? (drawablePixel - areaStart) * modeSize / areaSize : 0;
    return static_cast<uint32_t>(std::clamp<int64_t>(picturePixel, 0, std::max(0, modeSize - 1)));
}

void TrackPointer(const SDL_MouseMotionEvent& motion) {
    if (!KeepsPictureShape()) {
        // Window pixels, kept as unsigned 16-bit values.
        MouseX = static_cast<uint16_t>(motion.x);
        MouseY = static_cast<uint16_t>(motion.y);
        return;
    }
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(MainWindow, &windowWidth, &windowHeight);
    // Window rows count down from the top, GL's from the bottom.
    const int areaTop = DrawableHeight - Area.y - Area.height;
    MouseX = PointerOnPicture(motion.x, windowWidth, DrawableWidth, Area.x, Area.width, Width);
    MouseY = PointerOnPicture(motion.y, windowHeight, DrawableHeight, areaTop, Area.height, Height);
}

}  // namespace

void CreateDisplayWindow(int width, int height, int colourBits, bool fullScreen, const WindowChoices& choices) {
    if (!ExitHandlerRegistered) {
        std::atexit(TeardownAtExit);
        ExitHandlerRegistered = true;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ShowFatalError("Fail: RegisterClass().");
    QuitPosted = false;  // a new window has had no teardown yet
    Width = width;
    Height = height;
    Choices = choices;
    Choices.desktopFullScreen = fullScreen && choices.desktopFullScreen;
    Choices.resizable = !fullScreen && choices.resizable;

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (fullScreen) flags |= SDL_WINDOW_BORDERLESS;
    if (Choices.resizable) flags |= SDL_WINDOW_RESIZABLE;
    int windowWidth = width, windowHeight = height;
    if (Choices.desktopFullScreen) {
        // The desktop's mode stays. The window is made the desktop's size
        // from the start, so it covers the screen even where no window
        // manager acts on the full-screen request (a bare X server).
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_Rect desktop{};
        if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            windowWidth = desktop.w;
            windowHeight = desktop.h;
        }
    }
    MainWindow = OpenWindowWithDepth(windowWidth, windowHeight, colourBits, flags);
    if (!MainWindow) ShowFatalError("Fail: CreateWindowEx().");
    SDL_RaiseWindow(MainWindow);
    SDL_ShowCursor(SDL_DISABLE);
    CursorHidden = true;

    if (fullScreen && !Choices.desktopFullScreen && !HeadlessDriver()) SetDisplayMode(width, height, colourBits);

    RenderContext = SDL_GL_CreateContext(MainWindow);
    if (!RenderContext) ShowFatalError("Fail: wglCreateContext.");
    if (SDL_GL_MakeCurrent(MainWindow, RenderContext) != 0) ShowFatalError("Fail: wglMakeCurrent.");
    // Unless asked to, never wait for the display: the benchmark measures
    // the renderer.
    Paced = Choices.pacedSwaps && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1;
    if (!Paced) SDL_GL_SetSwapInterval(0);
    if (Choices.pacedSwaps && !Paced)
        std::fprintf(stderr, "quorvel: display: swaps cannot be paced to this display (%s); they stay unpaced\n",
                     SDL_GetError());
    LoadFenceFunctions();
    PlacePicture();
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
    PaintBars();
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
    // The viewport is the window's: a saved render state put back (a --loop
    // cycle starting over) may hold the one from before a resize.
    if (KeepsPictureShape() && RenderContext) glViewport(Area.x, Area.y, Area.width, Area.height);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            QuitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) QuitRequested = true;
            // A fixed window keeps its viewport, as it always has.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && KeepsPictureShape() && RenderContext)
                PlacePicture();
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE) QuitRequested = true;
            break;
        case SDL_MOUSEMOTION:
            TrackPointer(event.motion);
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

PictureRect PictureArea() { return Area; }

PictureRect FitPicture(int width, int height, int shapeWidth, int shapeHeight) {
    if (width <= 0 || height <= 0 || shapeWidth <= 0 || shapeHeight <= 0) return {0, 0, std::max(width, 0), std::max(height, 0)};
    PictureRect area{0, 0, width, height};
    if (int64_t{width} * shapeHeight > int64_t{height} * shapeWidth)
        area.width = static_cast<int>(int64_t{height} * shapeWidth / shapeHeight);  // bars left and right
    else
        area.height = static_cast<int>(int64_t{width} * shapeHeight / shapeWidth);  // bars above and below
    area.x = (width - area.width) / 2;
    area.y = (height - area.height) / 2;
    return area;
}

bool SwapsPaced() { return Paced; }

}  // namespace display
