// The demo's window: the platform's window with its OpenGL context, made in
// the order the demo needs, the full-screen mode switch (or full screen at
// the desktop's resolution), buffer swaps without vsync unless asked for,
// the picture's place in a wide or resized window, the handling of Escape,
// closing, resizing and mouse motion, and the teardown that also runs at
// exit so every way out restores the desktop mode.
#include "display/window.h"

#include "platform/message_box.h"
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

// Swaps never wait for the display, and a software renderer (llvmpipe) does
// not wait for its rasteriser threads either: without a limit the frame loop
// runs far ahead of what has been drawn, and one later frame pays for all the
// queued ones at once, so the clock jumps over whole scenes. A fence marks
// each presented frame and the fence of the frame before it is waited for,
// which keeps at most two frames in flight, as a hardware driver's swap does.
constexpr int kFramesInFlight = 2;

struct FramePacing {
    PFNGLFENCESYNCPROC fenceSync = nullptr;  // null: the driver has no fences
    PFNGLCLIENTWAITSYNCPROC clientWaitSync = nullptr;
    PFNGLDELETESYNCPROC deleteSync = nullptr;
    GLsync fences[kFramesInFlight] = {};
    int nextFence = 0;
};

// Everything the window module holds, in one place: what has been made (and
// so what a teardown undoes), the mode and the choices it was made with, and
// where the picture lies in the drawable. CreateDisplayWindow fills it,
// DestroyDisplayWindow undoes it, a resize places the picture again, and the
// rest only reads it (the pointer, the bars).
struct WindowState {
    bool windowCreated = false;
    bool contextCreated = false;
    bool displayModeChanged = false;
    bool exitHandlerRegistered = false;
    bool quitPosted = false;
    int width = 0;  // the mode's size: what the picture is drawn for
    int height = 0;
    WindowChoices choices;
    bool paced = false;
    // The drawable's size and the picture's place in it. Only a desktop full
    // screen or a resizable window moves the picture away from (0, 0, mode).
    int drawableWidth = 0;
    int drawableHeight = 0;
    PictureRect area;
    FramePacing pacing;
    // Set by the signal handler, taken by the next pump or swap.
    volatile std::sig_atomic_t pendingSignal = 0;
};

WindowState Window;

bool Framed() { return Window.choices.frameWidth > 0 && Window.choices.frameHeight > 0; }

bool KeepsPictureShape() { return Window.choices.desktopFullScreen || Window.choices.resizable || Framed(); }

extern "C" void OnTerminationSignal(int signo) {
    if (Window.pendingSignal != 0) {
        // Still pending from last time: the program is not reacting, end it.
        std::signal(signo, SIG_DFL);
        std::raise(signo);
        return;
    }
    Window.pendingSignal = signo;
}


void LoadFenceFunctions() {
    FramePacing& pacing = Window.pacing;
    pacing.fenceSync = platform::GLProc<PFNGLFENCESYNCPROC>("glFenceSync");
    pacing.clientWaitSync = platform::GLProc<PFNGLCLIENTWAITSYNCPROC>("glClientWaitSync");
    pacing.deleteSync = platform::GLProc<PFNGLDELETESYNCPROC>("glDeleteSync");
    if (!pacing.fenceSync || !pacing.clientWaitSync || !pacing.deleteSync) pacing.fenceSync = nullptr;
}

void PaceFrames() {
    FramePacing& pacing = Window.pacing;
    if (!pacing.fenceSync) return;  // no fences: the driver's own swap throttling is all there is
    GLsync& fence = pacing.fences[pacing.nextFence];
    if (fence) {
        pacing.clientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, UINT64_MAX);
        pacing.deleteSync(fence);
    }
    fence = pacing.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    pacing.nextFence = (pacing.nextFence + 1) % kFramesInFlight;
}

void ReleaseFences() {
    FramePacing& pacing = Window.pacing;
    for (GLsync& fence : pacing.fences) {
        if (fence && pacing.deleteSync) pacing.deleteSync(fence);
        fence = nullptr;
    }
    pacing.nextFence = 0;
}

void TeardownAtExit() { DestroyDisplayWindow(); }

// Places the picture for the drawable's present size and sets the viewport
// to it. Every scene draws through the viewport, the frame overlay included.
void PlacePicture() {
    WindowState& w = Window;
    platform::GetDrawableSize(w.drawableWidth, w.drawableHeight);
    if (w.choices.desktopFullScreen) w.area = FitPicture(w.drawableWidth, w.drawableHeight, 4, 3);
    else if (w.choices.resizable || Framed()) w.area = FitPicture(w.drawableWidth, w.drawableHeight, w.width, w.height);
    else w.area = {0, 0, w.width, w.height};  // the mode, whatever the window's own size
    glViewport(w.area.x, w.area.y, w.area.width, w.area.height);
}

void ClearRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    glScissor(x, y, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Paints the bars around the picture black just before a swap, whatever the
// scenes cleared or drew there; the GL state they set is left as it was.
void PaintBars() {
    const PictureRect& area = Window.area;
    const int drawableWidth = Window.drawableWidth, drawableHeight = Window.drawableHeight;
    if (!KeepsPictureShape() || (area == PictureRect{0, 0, drawableWidth, drawableHeight})) return;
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
    const int right = area.x + area.width;
    const int top = area.y + area.height;
    ClearRect(0, 0, area.x, drawableHeight);                            // left
    ClearRect(right, 0, drawableWidth - right, drawableHeight);         // right
    ClearRect(area.x, 0, area.width, area.y);                           // below
    ClearRect(area.x, top, area.width, drawableHeight - top);           // above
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
    const WindowState& w = Window;
    const int areaTop = w.drawableHeight - w.area.y - w.area.height;
    MouseX = PointerOnPicture(motion.x, windowWidth, w.drawableWidth, w.area.x, w.area.width, w.width);
    MouseY = PointerOnPicture(motion.y, windowHeight, w.drawableHeight, areaTop, w.area.height, w.height);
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

// The fatal texts name the Windows calls that fail on that system, on every
// system: they are the demo's own messages, which its users and the tests
// know by those words, whatever the platform calls the step that failed.
void CreateDisplayWindow(int width, int height, int colourBits, bool fullScreen, const WindowChoices& choices) {
    if (!Window.exitHandlerRegistered) {
        std::atexit(TeardownAtExit);
        Window.exitHandlerRegistered = true;
    }
    if (!platform::StartWindowing(choices.offscreen)) ShowFatalError("Fail: RegisterClass().");
    if (!choices.offscreen && platform::Offscreen() && *platform::NoScreenReason())
        std::fprintf(stderr, "quorvel: display: no screen to open a window on (%s): drawing off screen, as "
                             "--headless does\n",
                     platform::NoScreenReason());
    Window.quitPosted = false;  // a new window has had no teardown yet
    Window.width = width;
    Window.height = height;
    Window.choices = choices;
    Window.choices.desktopFullScreen = fullScreen && choices.desktopFullScreen;
    Window.choices.resizable = !fullScreen && choices.resizable;

    platform::WindowRequest request;
    request.width = Framed() ? choices.frameWidth : width;
    request.height = Framed() ? choices.frameHeight : height;
    request.colourBits = colourBits;
    request.fullScreen = fullScreen;
    request.desktopFullScreen = Window.choices.desktopFullScreen;
    request.resizable = Window.choices.resizable;
    request.wholePicture = Window.choices.wholePicture;
    if (!platform::CreateMainWindow(request)) {
        // Off screen needs a window all the same on some platforms: say what.
        if (choices.offscreen && *platform::OffscreenNeeds())
            std::fprintf(stderr, "quorvel: display: %s\n", platform::OffscreenNeeds());
        ShowFatalError("Fail: CreateWindowEx().");
    }
    Window.windowCreated = true;
    platform::ShowMainWindow();

    if (fullScreen && !Window.choices.desktopFullScreen && !platform::Offscreen()) {
        // A refused mode is not an error: the demo runs on the current mode,
        // the picture at the mode's size from the top left corner.
        if (!platform::SwitchDisplayMode(width, height, colourBits)) ReportRefusedMode(width, height, colourBits);
        Window.displayModeChanged = true;
    }

    Window.contextCreated = true;
    switch (platform::CreateRenderContext(colourBits)) {
    case platform::ContextResult::Ok: break;
    case platform::ContextResult::NoMatchingPixelFormat: ShowFatalError("Fail: ChoosePixelFormat.");
    case platform::ContextResult::PixelFormatRefused: ShowFatalError("Fail: SetPixelFormat.");
    case platform::ContextResult::CreateContext: ShowFatalError("Fail: wglCreateContext.");
    case platform::ContextResult::MakeCurrent: ShowFatalError("Fail: wglMakeCurrent.");
    }
    // Unless asked to, never wait for the display: the benchmark measures
    // the renderer.
    Window.paced = Window.choices.pacedSwaps && platform::SetSwapInterval(1);
    if (!Window.paced) platform::SetSwapInterval(0);
    if (Window.choices.pacedSwaps && !Window.paced)
        std::fprintf(stderr, "quorvel: display: swaps cannot be paced to this display (%s); they stay unpaced\n",
                     platform::LastWindowError());
    LoadFenceFunctions();
    PlacePicture();
}

void DestroyDisplayWindow() {
    if (Window.windowCreated) platform::HideMainWindow();
    if (Window.contextCreated) {
        if (platform::RenderContextCurrent()) ReleaseFences();
        platform::ReleaseRenderContext();
        Window.contextCreated = false;
    }
    Window.quitPosted = true;
    if (Window.displayModeChanged) {
        platform::RestoreDisplayMode();
        Window.displayModeChanged = false;
    }
}

void PresentFrame() {
    if (!Window.contextCreated) return;
    PaintBars();
    platform::SwapWindowBuffers();
    PaceFrames();
}

void ShowFatalError(const char* text) {
    DestroyDisplayWindow();
    platform::ShowMessage("Error ...", text, true);
    std::exit(1);
}

bool PumpMessages() {
    if (Window.pendingSignal != 0) {
        QuitRequested = true;
        return false;
    }
    if (Window.quitPosted) return false;
    // The viewport is the window's: a saved render state put back (a --loop
    // cycle starting over) may hold the one from before a resize.
    const PictureRect& area = Window.area;
    if (KeepsPictureShape() && Window.contextCreated) glViewport(area.x, area.y, area.width, area.height);
    platform::WindowEvent event;
    while (platform::PollWindowEvent(event)) {
        switch (event.kind) {
        case platform::WindowEvent::Kind::Quit:
        case platform::WindowEvent::Kind::Escape:
            QuitRequested = true;
            break;
        case platform::WindowEvent::Kind::Resized:
            // A fixed window keeps its viewport, as it always has.
            if (KeepsPictureShape() && Window.contextCreated) PlacePicture();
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

void InstallSignalHandlers() {
    std::signal(SIGINT, OnTerminationSignal);
    std::signal(SIGTERM, OnTerminationSignal);
#ifdef SIGHUP
    // A closed terminal, and the quit key, end the run as Ctrl-C does.
    std::signal(SIGHUP, OnTerminationSignal);
    std::signal(SIGQUIT, OnTerminationSignal);
#endif
#ifdef SIGXFSZ
    // A file-size limit makes the write that passes it fail ("File too
    // large"), which every output reports, instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool SignalPending() { return Window.pendingSignal != 0; }

int QuitExitCode() { return Window.pendingSignal != 0 ? 128 + Window.pendingSignal : 0; }

int WindowWidth() { return Window.width; }
int WindowHeight() { return Window.height; }

PictureRect PictureArea() { return Window.area; }

PictureRect DrawnArea() {
    const PictureRect& area = Window.area;
    const int left = std::max(area.x, 0), bottom = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, Window.drawableWidth);
    const int top = std::min(area.y + area.height, Window.drawableHeight);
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

bool SwapsPaced() { return Window.paced; }

}  // namespace display
