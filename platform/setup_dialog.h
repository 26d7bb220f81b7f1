// The setup dialog's window: a list of screen modes, the "Fullscreen" box
// and the "Start" and "Exit" buttons (FLTK on Linux, a dialog resource on
// Windows). The shell decides what the choice means.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

enum class DialogResult { Start, Exit, CannotCreate };

struct DialogChoice {
    int selectedMode = 0;   // index into the mode list
    bool fullScreen = true;
};

// Shows the dialog with `choice` preselected and waits for a button.
// Closing the window is Exit; Escape and Enter do nothing. `interrupted`
// is asked while waiting and ends the wait (with Exit) when it returns true.
DialogResult RunSetupDialogWindow(const std::vector<std::string_view>& modes, DialogChoice& choice,
                                  bool (*interrupted)());
// Why the dialog could not be made, in a few words ("" when unknown).
const char* SetupDialogError();

}  // namespace platform
