// The one window the demo draws into and its OpenGL context, as the
// platform makes them. display/window.cpp runs these steps in the order the
// demo needs, keeps the picture's place and reports each failure with its
// own message; an implementation only does what each step names.
//
// A port provides every function of this header: platform/sdl/window.cpp
// (SDL2) and platform/win32/window.cpp (a window class, CreateWindowEx,
// ChangeDisplaySettings and WGL).
#pragma once

#include <cstdint>

namespace platform {

struct WindowRequest {
    int width = 640;   // the mode's size: the outer size of a window
    int height = 480;
    int colourBits = 32;             // 16 or 32
    bool fullScreen = false;         // a popup without a frame at (0, 0)
    bool desktopFullScreen = false;  // full screen at the desktop's own size
    bool resizable = false;          // a window the user can resize
    // The window's inside is the mode's size, its frame around it (where a
    // window's outer size is otherwise the mode's): captures need every pixel.
    bool wholePicture = false;
};

// Makes the platform's windowing ready (SDL's video, or the Win32 window
// class); `offscreen` draws without a screen (SDL's offscreen driver, or a
// Win32 window that is never shown).
[[nodiscard]] bool StartWindowing(bool offscreen);
// Creates the window with the title, at (0, 0). Not shown yet.
[[nodiscard]] bool CreateMainWindow(const WindowRequest& request);
// Shows the window, gives it the keyboard focus and hides the pointer.
void ShowMainWindow();
// Switches the screen to the mode for full screen. A refused mode leaves
// the demo on the current one; false tells that it was refused.
bool SwitchDisplayMode(int width, int height, int colourBits);
void RestoreDisplayMode();

// Which step of making the context failed: no pixel format matches the
// request, the window refused the format, no context could be made, or it
// could not be made current.
enum class ContextResult { Ok, NoMatchingPixelFormat, PixelFormatRefused, CreateContext, MakeCurrent };
// Sets the pixel format (double-buffered RGBA, a depth buffer as deep as
// the colour) and creates the OpenGL context, current from then on.
ContextResult CreateRenderContext(int colourBits);
// Makes no context current and deletes it; nothing to do without one.
void ReleaseRenderContext();
// Hides the window (it is kept: the process ends soon after) and shows the
// pointer again.
void HideMainWindow();

void SwapWindowBuffers();
// 1: swaps wait for the display's refresh; 0: never. True when granted.
bool SetSwapInterval(int interval);
void* GetGLProcAddress(const char* name);
// An entry point of the current context's driver as its own type; null
// where the driver has none.
template <typename Function>
Function GLProc(const char* name) {
    return reinterpret_cast<Function>(GetGLProcAddress(name));
}
bool RenderContextCurrent();
// The size GL draws into, and the window's size in the pointer's units.
void GetDrawableSize(int& width, int& height);
void GetWindowSize(int& width, int& height);
// The desktop's size in pixels; false when it cannot be told.
bool GetDesktopSize(int& width, int& height);

struct WindowEvent {
    enum class Kind { Quit, Escape, Resized, PointerMoved };
    Kind kind = Kind::Quit;
    int x = 0;  // PointerMoved: window pixels from the top left
    int y = 0;
};
// The next waiting event, without blocking; false when none waits.
bool PollWindowEvent(WindowEvent& event);

// True when drawing goes off screen (no display to show anything on).
bool Offscreen();
// Why drawing went off screen although a window was asked for: the
// windowing found no screen ("" when it found one, or when off-screen
// drawing was chosen).
const char* NoScreenReason();
// What drawing off screen needs of the machine where a window for it could
// not be made ("" where it needs none).
const char* OffscreenNeeds();
// Why the last step failed, in the platform's words ("" when unknown).
const char* LastWindowError();
// The video driver's name for results files ("" when there is none).
const char* VideoDriverName();

}  // namespace platform
