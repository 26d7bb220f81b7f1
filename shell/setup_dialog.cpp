// The setup dialog: the twelve screen modes and the full-screen choice,
// shown by the platform's dialog window before the demo's window opens.
#include "shell/setup_dialog.h"

#include "display/window.h"
#include "platform/message_box.h"
#include "platform/setup_dialog.h"
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace shell {

DisplaySettingsData DisplaySettings;

namespace {

// A signal ends the wait for a button.
bool SignalPending() { return display::SignalPending(); }

}  // namespace

void AcceptSetup(int selected, bool fullScreenChecked) {
    DisplaySettings.fullScreen = fullScreenChecked;
    if (selected >= 0 && selected < static_cast<int>(kScreenModes.size())) {
        const ScreenMode& mode = kScreenModes[static_cast<size_t>(selected)];
        DisplaySettings.width = mode.width;
        DisplaySettings.height = mode.height;
        DisplaySettings.colourBits = mode.colourBits;
    }
}

bool RunSetupDialog() {
    std::vector<std::string_view> modes;
    for (const ScreenMode& mode : kScreenModes) modes.push_back(mode.text);
    platform::DialogChoice choice{kDefaultModeIndex, true};
    const platform::DialogResult result = platform::RunSetupDialogWindow(modes, choice, SignalPending);
    if (result == platform::DialogResult::CannotCreate) {
        platform::ShowMessage("Jajaj!...", "Failed: CreateDialog().", true);
        const char* why = platform::SetupDialogError();
        // Where headless needs the display too (Windows), the window says what it needs.
        const char* advice = *platform::OffscreenNeeds() ? "" : "; --headless runs without a display";
        std::fprintf(stderr, "quorvel: display: the setup dialog cannot be shown%s%s%s%s\n", *why ? " (" : "", why,
                     *why ? ")" : "", advice);
        std::exit(0);
    }
    if (SignalPending() || result != platform::DialogResult::Start) return false;
    AcceptSetup(choice.selectedMode, choice.fullScreen);
    return true;
}

}  // namespace shell
