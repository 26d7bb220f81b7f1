// The one window the demo draws into: an SDL2 window with an OpenGL
// compatibility context, the full-screen mode switch, buffer swaps, input
// and fatal-error reporting.
#pragma once

#include <cstdint>

namespace display {

// Written by the event handling, read by the frame loop and fly mode.
extern bool QuitRequested;
extern uint32_t MouseX;  // window pixels
extern uint32_t MouseY;

// Opens the window and makes its GL context current; does not return on failure.
void CreateDisplayWindow(int width, int height, int colourBits, bool fullScreen);
// Tears down context, window and display mode; safe to call more than once.
void DestroyDisplayWindow();
// Swaps the back and front buffers.
void PresentFrame();
// Shows text in a message box (or on standard error without a display),
// tears everything down and ends the program with exit code 1.
[[noreturn]] void ShowFatalError(const char* text);
// Handles every waiting window event without blocking (Escape and closing
// the window set QuitRequested; mouse motion sets MouseX/MouseY).
// Returns false once the quit message has been taken.
bool PumpMessages();
// True while a GL context is current (drawing helpers skip work without one).
bool HasContext();
// The platform's 32-bit millisecond counter.
uint32_t TimerMs();

}  // namespace display
