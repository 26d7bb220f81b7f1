// The setup dialog: screen mode and full-screen choice before the window opens.
#pragma once

#include <array>
#include <string_view>

namespace shell {

struct DisplaySettingsData {
    int width = 640;
    int height = 480;
    int colourBits = 32;
    bool fullScreen = true;
};
extern DisplaySettingsData DisplaySettings;

struct ScreenMode {
    std::string_view text;
    int width;
    int height;
    int colourBits;
};
inline constexpr std::array<ScreenMode, 12> kScreenModes{{
    {"320x240 16bit", 320, 240, 16},   {"400x300 16bit", 400, 300, 16},  {"512x384 16bit", 512, 384, 16},
    {"640x480 16bit", 640, 480, 16},   {"800x600 16bit", 800, 600, 16},  {"1024x768 16bit", 1024, 768, 16},
    {"320x240 32bit", 320, 240, 32},   {"400x300 32bit", 400, 300, 32},  {"512x384 32bit", 512, 384, 32},
    {"640x480 32bit", 640, 480, 32},   {"800x600 32bit", 800, 600, 32},  {"1024x768 32bit", 1024, 768, 32},
}};
inline constexpr int kDefaultModeIndex = 9;

// What "Start" stores: the check box, and the mode at `selected` when it is
// 0..11 (any other index keeps the previous mode).
void AcceptSetup(int selected, bool fullScreenChecked);

// Shows the dialog and waits for a button: true for "Start", false for
// "Exit" or a signal that came while it waited (display::SignalPending).
// Without a display: "Failed: CreateDialog()." and exit code 0.
bool RunSetupDialog();

}  // namespace shell
