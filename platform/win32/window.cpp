// The window and its OpenGL context with the Windows API: a window class
// whose procedure turns messages into window events, CreateWindowEx,
// ChangeDisplaySettings for full screen, and a WGL context on the window's
// own device context.
#include "platform/window.h"

#include <windows.h>

#include <GL/gl.h>

#include <cstddef>
#include <deque>

namespace platform {

namespace {

constexpr const char* kClassName = "Mbr!wndwsstm";
constexpr const char* kWindowTitle = "ombra!gearloft";
// The display-mode record as the demo has always passed it: the DEVMODE
// layout before the panning fields were added.
constexpr WORD kDisplayModeRecordSize = 148;
static_assert(offsetof(DEVMODEA, dmPanningWidth) == kDisplayModeRecordSize);
constexpr ULONGLONG kOffscreenMessageIntervalMs = 100;

// Everything this module holds: the window and what was made on it, and the
// events its procedure has queued.
struct Win32Window {
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC renderContext = nullptr;
    bool drawOffscreen = false;
    bool cursorHidden = false;
    char errorText[256] = "";
    // Filled by the window procedure while messages are dispatched.
    std::deque<WindowEvent> pendingEvents;
    ULONGLONG lastLookAtMessages = 0;  // GetTickCount64 when they were last taken off screen
};

Win32Window State;

void NoteLastError() {
    const DWORD code = GetLastError();
    State.errorText[0] = '\0';
    if (code == 0) return;
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, State.errorText,
                   sizeof State.errorText, nullptr);
    char* const text = State.errorText;
    for (char* end = text + lstrlenA(text); end > text && (end[-1] == '\n' || end[-1] == '\r');) *--end = '\0';
}

void Post(WindowEvent::Kind kind, int x = 0, int y = 0) { State.pendingEvents.push_back({kind, x, y}); }

LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:  // the window is not destroyed
        Post(WindowEvent::Kind::Quit);
        PostQuitMessage(0);
        return 0;
    case WM_CHAR:
        if (wParam == 27) {
            Post(WindowEvent::Kind::Escape);
            PostQuitMessage(0);
        }
        return 0;
    case WM_MOUSEMOVE:
        // Client pixels, the low and high 16 bits taken as unsigned.
        Post(WindowEvent::Kind::PointerMoved, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SIZE:
        Post(WindowEvent::Kind::Resized);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

bool StartWindowing(bool offscreen) {
    State.drawOffscreen = offscreen;
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = DisplayWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    // The class stays registered for the process: a second window reuses it.
    if (RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
    NoteLastError();
    return false;
}

bool CreateMainWindow(const WindowRequest& request) {
    // A popup; in a window with caption and sizing frame, whose outer size
    // is the mode's (the client area is smaller by the frame).
    // A window drawn off screen is never seen: it has no frame, so all of
    // it is drawn.
    DWORD style = WS_POPUP;
    if (!State.drawOffscreen) style |= WS_VISIBLE;
    if (!request.fullScreen && !State.drawOffscreen)
        style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    int width = request.width, height = request.height;
    if (request.desktopFullScreen) GetDesktopSize(width, height);
    if (request.wholePicture && (style & WS_CAPTION)) {
        RECT outer{0, 0, width, height};
        AdjustWindowRectEx(&outer, style, FALSE, 0);
        width = outer.right - outer.left;
        height = outer.bottom - outer.top;
    }
    State.window = CreateWindowExA(0, kClassName, kWindowTitle, style, 0, 0, width, height, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    if (!State.window) NoteLastError();
    return State.window != nullptr;
}

void ShowMainWindow() {
    if (!State.drawOffscreen) {
        ShowWindow(State.window, SW_SHOW);
        UpdateWindow(State.window);
        SetFocus(State.window);
    }
    ShowCursor(FALSE);
    State.cursorHidden = true;
}

bool SwitchDisplayMode(int width, int height, int colourBits) {
    DEVMODEA mode{};
    mode.dmSize = kDisplayModeRecordSize;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = static_cast<DWORD>(colourBits);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    // The demo goes on whatever the result; it is only reported.
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

void RestoreDisplayMode() { ChangeDisplaySettingsA(nullptr, 0); }

ContextResult CreateRenderContext(int colourBits) {
    State.deviceContext = GetDC(State.window);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = static_cast<BYTE>(colourBits);
    format.cDepthBits = static_cast<BYTE>(colourBits);
    const int chosen = ChoosePixelFormat(State.deviceContext, &format);
    if (chosen == 0) {
        NoteLastError();
        return ContextResult::NoMatchingPixelFormat;
    }
    if (!SetPixelFormat(State.deviceContext, chosen, &format)) {
        NoteLastError();
        return ContextResult::PixelFormatRefused;
    }
    State.renderContext = wglCreateContext(State.deviceContext);
    if (!State.renderContext) {
        NoteLastError();
        return ContextResult::CreateContext;
    }
    if (!wglMakeCurrent(State.deviceContext, State.renderContext)) {
        NoteLastError();
        return ContextResult::MakeCurrent;
    }
    return ContextResult::Ok;
}

void ReleaseRenderContext() {
    if (!State.deviceContext) return;
    if (State.renderContext) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(State.renderContext);
        State.renderContext = nullptr;
    }
    ReleaseDC(State.window, State.deviceContext);
    State.deviceContext = nullptr;
}

void HideMainWindow() {
    if (State.window) ShowWindow(State.window, SW_HIDE);
    if (State.cursorHidden) {
        ShowCursor(TRUE);
        State.cursorHidden = false;
    }
}

// Off screen the picture stays in the hidden window's back buffer, where it
// is read: a swap would only copy it to the display for nobody (under Wine
// through the X server). A framebuffer object would do as well, but with
// llvmpipe its pictures differ from a window's by a rounding (a level in a
// few thousand pixels), and the frames are to be the Linux build's.
void SwapWindowBuffers() {
    if (!State.drawOffscreen) SwapBuffers(State.deviceContext);
}

bool SetSwapInterval(int interval) {
    using SwapIntervalProc = BOOL(WINAPI*)(int);
    using GetSwapIntervalProc = int(WINAPI*)();
    auto setInterval = GLProc<SwapIntervalProc>("wglSwapIntervalEXT");
    auto getInterval = GLProc<GetSwapIntervalProc>("wglGetSwapIntervalEXT");
    if (!setInterval || !setInterval(interval)) {
        lstrcpynA(State.errorText, "WGL_EXT_swap_control is not available", sizeof State.errorText);
        return false;
    }
    return !getInterval || getInterval() == interval;
}

void* GetGLProcAddress(const char* name) {
    // Extensions come from the driver; OpenGL 1.1 itself from opengl32.dll.
    if (PROC proc = wglGetProcAddress(name)) return reinterpret_cast<void*>(proc);
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("opengl32.dll"), name));
}

bool RenderContextCurrent() { return wglGetCurrentContext() != nullptr; }

void GetDrawableSize(int& width, int& height) {
    RECT client{};
    GetClientRect(State.window, &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
}

// The pointer's positions are client pixels too.
void GetWindowSize(int& width, int& height) { GetDrawableSize(width, height); }

bool GetDesktopSize(int& width, int& height) {
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    if (w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
}

// Whether the window's messages are due to be taken. A window drawn off
// screen is never shown and gets no input, so its messages are taken a few
// times a second instead of at every frame: under Wine each look at the
// queue is a round trip to the Wine server, which on busy cores costs a wait
// for the server to be scheduled.
bool MessagesDue() {
    if (!State.drawOffscreen) return true;
    const ULONGLONG now = GetTickCount64();
    if (State.lastLookAtMessages != 0 && now - State.lastLookAtMessages < kOffscreenMessageIntervalMs) return false;
    State.lastLookAtMessages = now;
    return true;
}

bool PollWindowEvent(WindowEvent& event) {
    if (State.pendingEvents.empty() && MessagesDue()) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                Post(WindowEvent::Kind::Quit);
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    if (State.pendingEvents.empty()) return false;
    event = State.pendingEvents.front();
    State.pendingEvents.pop_front();
    return true;
}

bool Offscreen() { return State.drawOffscreen; }

// A Windows desktop is always there to draw on.
const char* NoScreenReason() { return ""; }

// Off screen is a window that is never shown, with its WGL context.
const char* OffscreenNeeds() {
    return "--headless on Windows draws with OpenGL in a hidden window, which needs a desktop to make it on "
           "(a signed-in session; under Wine, an X server named by DISPLAY)";
}

const char* LastWindowError() { return State.errorText; }

const char* VideoDriverName() { return "windows"; }

}  // namespace platform
