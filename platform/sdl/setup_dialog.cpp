// The setup dialog in FLTK, laid out from its dialog-unit template (Tahoma
// 8 pt: one horizontal unit is 1.5 pixels, one vertical unit 1.625 pixels).
// It is driven by the mouse: Tab, Enter and Escape do not act on it.
#include "platform/setup_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace platform {

namespace {

// What the buttons leave behind while the dialog waits.
struct DialogState {
    Fl_Choice* modes = nullptr;
    Fl_Check_Button* fullScreen = nullptr;
    DialogChoice* choice = nullptr;
    bool done = false;
    bool started = false;
};
DialogState Dialog;

int Dx(int units) { return units * 3 / 2; }
int Dy(int units) { return units * 13 / 8; }

void OnStart(Fl_Widget*, void*) {
    Dialog.choice->selectedMode = Dialog.modes->value();
    Dialog.choice->fullScreen = Dialog.fullScreen->value() != 0;
    Dialog.started = true;
    Dialog.done = true;
}

void OnExit(Fl_Widget*, void*) { Dialog.done = true; }

// Closing the window from its title bar or with the window manager's keys
// is Exit, as the system's dialog handling makes it on Windows; Escape, which
// reaches the same callback, does nothing (the dialog is used with the mouse).
void OnClose(Fl_Widget*, void*) {
    if (Fl::event() == FL_CLOSE) Dialog.done = true;
}

std::string DialogError;

// FLTK ends the process when it cannot reach the display, so ask X first.
bool DisplayReachable() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        DialogError = "DISPLAY is not set";
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        DialogError = std::string("the display ") + name + " cannot be opened";
        return false;
    }
    XCloseDisplay(display);
    return true;
}

}  // namespace

DialogResult RunSetupDialogWindow(const std::vector<std::string_view>& modeTexts, DialogChoice& choice,
                                  bool (*interrupted)()) {
    if (!DisplayReachable()) return DialogResult::CannotCreate;
    Dialog = DialogState{};
    Fl::scheme("gtk+");
    Fl_Window dialog(Dx(142), Dy(58), "  Quorvel setup.    ");
    dialog.position((Fl::w() - dialog.w()) / 2, (Fl::h() - dialog.h()) / 2);
    dialog.callback(OnClose);
    Fl_Button start(Dx(32), Dy(38), Dx(50), Dy(14), "Start");
    Fl_Button exitButton(Dx(82), Dy(38), Dx(50), Dy(14), "Exit");
    Fl_Choice modes(Dx(9), Dy(6), Dx(80), Dy(12));
    Fl_Check_Button fullScreen(Dx(39), Dy(21), Dx(48), Dy(10), "Fullscreen");
    Fl_Box label(Dx(93), Dy(9), Dx(34), Dy(8), "Resolution");
    label.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    for (std::string_view text : modeTexts) modes.add(std::string(text).c_str(), 0, nullptr, nullptr, 0);
    modes.value(choice.selectedMode);
    fullScreen.value(choice.fullScreen ? 1 : 0);
    start.callback(OnStart);
    exitButton.callback(OnExit);
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(&start), static_cast<Fl_Widget*>(&exitButton),
                         static_cast<Fl_Widget*>(&modes), static_cast<Fl_Widget*>(&fullScreen)}) {
        w->labelsize(11);
        w->clear_visible_focus();  // mouse only: no keyboard focus to act on
    }
    modes.textsize(11);
    label.labelsize(11);
    dialog.end();
    Dialog.modes = &modes;
    Dialog.fullScreen = &fullScreen;
    Dialog.choice = &choice;
    dialog.show();
    // Wakes now and then to ask about a signal: one that the kernel hands
    // to another of the process's threads does not interrupt this wait.
    constexpr double kSignalLookSeconds = 0.1;
    while (!Dialog.done) {
        if (Fl::wait(kSignalLookSeconds) < 0) break;
        if (interrupted && interrupted()) break;
    }
    dialog.hide();
    Fl::flush();
    const bool started = Dialog.started;
    Dialog = DialogState{};
    return started ? DialogResult::Start : DialogResult::Exit;
}

const char* SetupDialogError() { return DialogError.c_str(); }

}  // namespace platform
