// The demo's window: the platform's window with its OpenGL context, made in
// the order the demo needs, the full-screen mode switch (or full screen at
// the desktop's resolution), buffer swaps without vsync unless asked for,
// the picture's place in a wide or resized window, the handling of Escape,
// closing, resizing and mouse motion, and the teardown that also runs at
// exit so every way out restores the desktop mode.
#include "display/window.h"

#include "platform/message_box.h"
#include "platform/timer.h"
#include "platform/window.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace display {

bool QuitRequested = false;
uint32_t MouseX = 0;
uint32_t MouseY = 0;

namespace {

bool WindowCreated = false;
bool ContextCreated = false;
bool DisplayModeChanged = false;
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
    FenceSync = reinterpret_cast<PFNGLFENCESYNCPROC>(platform::GetGLProcAddress("glFenceSync"));
    ClientWaitSync = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(platform::GetGLProcAddress("glClientWaitSync"));
    DeleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(platform::GetGLProcAddress("glDeleteSync"));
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

// Places the picture for the drawable's present size and sets the viewport
// to it. Every scene draws through the viewport, the frame overlay included.
void PlacePicture() {
    platform::GetDrawableSize(DrawableWidth, DrawableHeight);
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

void TrackPointer(const platform::WindowEvent& motion) {
    if (!KeepsPictureShape()) {
        // Window pixels, kept as unsigned 16-bit values.
        MouseX = static_cast<uint16_t>(motion.x);
        MouseY = static_cast<uint16_t>(motion.y);
        return;
    }
    int windowWidth = 0, windowHeight = 0;
    platform::GetWindowSize(windowWidth, windowHeight);
    // Window rows count down from the top, GL's from the bottom.
    const int areaTop = DrawableHeight - Area.y - Area.height;
    MouseX = PointerOnPicture(motion.x, windowWidth, DrawableWidth, Area.x, Area.width, Width);
    MouseY = PointerOnPicture(motion.y, windowHeight, DrawableHeight, areaTop, Area.height, Height);
}

// A full-screen mode the screen refused: the run goes on with the picture
// at the mode's size from the screen's top left corner, so say where it
// falls and what fits it to the screen instead.
void ReportRefusedMode(int width, int height, int colourBits) {
    std::string shown = "the picture is drawn at " + std::to_string(width) + "x" + std::to_string(height) +
                        " from the top left corner";
    int screenWidth = 0, screenHeight = 0;
    std::string stays;
    if (platform::GetDesktopSize(screenWidth, screenHeight)) {
        stays = " and stays at " + std::to_string(screenWidth) + "x" + std::to_string(screenHeight);
        std::string off;
        if (height > screenHeight) off = "its bottom " + std::to_string(height - screenHeight) + " rows";
        if (width > screenWidth)
            off += (off.empty() ? "its " : " and ") + std::string("right ") + std::to_string(width - screenWidth) +
                   " columns";
        if (!off.empty()) shown += ", " + off + " off the screen";
    }
    std::fprintf(stderr, "quorvel: display: the screen refused the mode %dx%dx%d%s: %s; --fullscreen=desktop fits "
                         "the picture to the screen\n",
                 width, height, colourBits, stays.c_str(), shown.c_str());
}

}  // namespace

void CreateDisplayWindow(int width, int height, int colourBits, bool fullScreen, const WindowChoices& choices) {
    if (!ExitHandlerRegistered) {
        std::atexit(TeardownAtExit);
        ExitHandlerRegistered = true;
    }
    if (!platform::StartWindowing(choices.offscreen)) ShowFatalError("Fail: RegisterClass().");
    if (!choices.offscreen && platform::Offscreen() && *platform::NoScreenReason())
        std::fprintf(stderr, "quorvel: display: no screen to open a window on (%s): drawing off screen, as "
                             "--headless does\n",
                     platform::NoScreenReason());
    QuitPosted = false;  // a new window has had no teardown yet
    Width = width;
    Height = height;
    Choices = choices;
    Choices.desktopFullScreen = fullScreen && choices.desktopFullScreen;
    Choices.resizable = !fullScreen && choices.resizable;

    platform::WindowRequest request;
    request.width = width;
    request.height = height;
    request.colourBits = colourBits;
    request.fullScreen = fullScreen;
    request.desktopFullScreen = Choices.desktopFullScreen;
    request.resizable = Choices.resizable;
    request.wholePicture = Choices.wholePicture;
    if (!platform::CreateMainWindow(request)) ShowFatalError("Fail: CreateWindowEx().");
    WindowCreated = true;
    platform::ShowMainWindow();

    if (fullScreen && !Choices.desktopFullScreen && !platform::Offscreen()) {
        // A refused mode is not an error: the demo runs on the current mode,
        // the picture at the mode's size from the top left corner.
        if (!platform::SwitchDisplayMode(width, height, colourBits)) ReportRefusedMode(width, height, colourBits);
        DisplayModeChanged = true;
    }

    ContextCreated = true;
    switch (platform::CreateRenderContext(colourBits)) {
    case platform::ContextResult::Ok: break;
    case platform::ContextResult::NoMatchingPixelFormat: ShowFatalError("Fail: ChoosePixelFormat.");
    case platform::ContextResult::PixelFormatRefused: ShowFatalError("Fail: SetPixelFormat.");
    case platform::ContextResult::CreateContext: ShowFatalError("Fail: wglCreateContext.");
    case platform::ContextResult::MakeCurrent: ShowFatalError("Fail: wglMakeCurrent.");
    }
    // Unless asked to, never wait for the display: the benchmark measures
    // the renderer.
    Paced = Choices.pacedSwaps && platform::SetSwapInterval(1);
    if (!Paced) platform::SetSwapInterval(0);
    if (Choices.pacedSwaps && !Paced)
        std::fprintf(stderr, "quorvel: display: swaps cannot be paced to this display (%s); they stay unpaced\n",
                     platform::LastWindowError());
    LoadFenceFunctions();
    PlacePicture();
}

void DestroyDisplayWindow() {
    if (WindowCreated) platform::HideMainWindow();
    if (ContextCreated) {
        if (platform::RenderContextCurrent()) ReleaseFences();
        platform::ReleaseRenderContext();
        ContextCreated = false;
    }
    QuitPosted = true;
    if (DisplayModeChanged) {
        platform::RestoreDisplayMode();
        DisplayModeChanged = false;
    }
}

void PresentFrame() {
    if (PendingSignal != 0) std::exit(QuitExitCode());
    if (!ContextCreated) return;
    PaintBars();
    platform::SwapWindowBuffers();
    PaceFrames();
}

void ShowMessage(const char* caption, const char* text, bool errorIcon) {
    platform::ShowMessage(caption, text, errorIcon);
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
    if (KeepsPictureShape() && ContextCreated) glViewport(Area.x, Area.y, Area.width, Area.height);
    platform::WindowEvent event;
    while (platform::PollWindowEvent(event)) {
        switch (event.kind) {
        case platform::WindowEvent::Kind::Quit:
        case platform::WindowEvent::Kind::Escape:
            QuitRequested = true;
            break;
        case platform::WindowEvent::Kind::Resized:
            // A fixed window keeps its viewport, as it always has.
            if (KeepsPictureShape() && ContextCreated) PlacePicture();
            break;
        case platform::WindowEvent::Kind::PointerMoved:
            TrackPointer(event);
            break;
        }
    }
    // Escape and closing the window post the quit message, which this same
    // pump then takes.
    return !QuitRequested;
}

bool HasContext() { return platform::RenderContextCurrent(); }

uint32_t TimerMs() { return platform::Milliseconds(); }

void InstallSignalHandlers() {
    std::signal(SIGINT, OnTerminationSignal);
    std::signal(SIGTERM, OnTerminationSignal);
}

int QuitExitCode() { return PendingSignal != 0 ? 128 + PendingSignal : 0; }

int WindowWidth() { return Width; }
int WindowHeight() { return Height; }

PictureRect PictureArea() { return Area; }

PictureRect DrawnArea() {
    const int left = std::max(Area.x, 0), bottom = std::max(Area.y, 0);
    const int right = std::min(Area.x + Area.width, DrawableWidth), top = std::min(Area.y + Area.height, DrawableHeight);
    return {left, bottom, std::max(right - left, 0), std::max(top - bottom, 0)};
}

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
