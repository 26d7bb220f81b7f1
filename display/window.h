// The one window the demo draws into: the platform's window with an OpenGL
// compatibility context, the full-screen mode switch, buffer swaps, input
// and fatal-error reporting.
#pragma once

#include <cstdint>

namespace display {

// Written by the event handling, read by the frame loop and fly mode.
extern bool QuitRequested;
// Window pixels of the picture at the mode's size: with bars around the
// picture, or a resized window, the pointer is mapped onto the picture (and
// held at its edge over the bars).
extern uint32_t MouseX;
extern uint32_t MouseY;

// How the window meets today's screens, beyond the mode of the setup dialog.
struct WindowChoices {
    // Full screen at the desktop's own resolution, without a mode change: the
    // picture takes the largest centred 4:3 area, black bars around it.
    bool desktopFullScreen = false;
    // A window the user can resize: the picture keeps the shape of the mode
    // (4:3 for every mode of the setup dialog), centred, black bars around it.
    bool resizable = false;
    // Swaps wait for the display's refresh (no tearing; the frame rate is
    // then the display's, not the renderer's).
    bool pacedSwaps = false;
    // Drawn off screen: no window is shown and no mode is switched.
    bool offscreen = false;
    // Every pixel of the picture is read back (captures): a window's
    // inside is made the mode's size even where a frame would take from it.
    bool wholePicture = false;
    // The drawable is made this size (a video's frame of another shape than
    // the mode's): the picture keeps the mode's shape in the largest centred
    // area, black bars around it. 0: the mode's size.
    int frameWidth = 0;
    int frameHeight = 0;
};

// Opens the window and makes its GL context current; does not return on
// failure. Without choices it is the window of the setup dialog's mode: a
// mode change when full screen, a fixed size otherwise, unpaced swaps.
void CreateDisplayWindow(int width, int height, int colourBits, bool fullScreen, const WindowChoices& choices = {});
// Tears down context, window and display mode; safe to call more than once.
void DestroyDisplayWindow();
// Swaps the back and front buffers.
void PresentFrame();
// Shows text in a message box (or on standard error without a display),
// tears everything down and ends the program with exit code 1.
[[noreturn]] void ShowFatalError(const char* text);
// Handles every waiting window event without blocking (Escape and closing
// the window set QuitRequested; mouse motion sets MouseX/MouseY).
// Returns false once the quit message has been taken: after Escape, a
// closed window or a signal, in the same pump.
bool PumpMessages();
// True while a GL context is current (drawing helpers skip work without one).
bool HasContext();

// SIGINT, SIGTERM, SIGHUP and SIGQUIT only set a flag (nothing else is
// safe inside a signal handler): the setup dialog stops waiting, loading
// stops after the load under way, and the next PumpMessages takes it as
// the quit message, so every stop ends through the same teardown and the
// same last word of the instruments. A second signal while the first is
// still pending ends the process the default way. SIGXFSZ is ignored: a
// write past a file-size limit fails and is reported.
void InstallSignalHandlers();
// True once one of those signals has come.
bool SignalPending();
// The exit code for a quit: 0 for Escape or a closed window, 128 + the
// signal number after a signal.
int QuitExitCode();

// Data of the current window, for screenshots and the results file.
int WindowWidth();
int WindowHeight();

// Where the picture is drawn: a rectangle of the window's drawable in GL's
// pixel coordinates (x and y of the lower left corner). The viewport; the
// whole window unless the screen or a resize left bars around it.
struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PictureRect&) const = default;
};
PictureRect PictureArea();
// The part of the picture area that lies on the window's drawable: the
// whole area, unless the drawable is smaller (a window whose client area
// the system made smaller than its mode).
PictureRect DrawnArea();
// The largest rectangle of shape shapeWidth:shapeHeight centred in a
// drawable of width x height (bars left and right, or above and below).
PictureRect FitPicture(int width, int height, int shapeWidth, int shapeHeight);
// True when swaps wait for the display (asked for, and granted).
bool SwapsPaced();

}  // namespace display
