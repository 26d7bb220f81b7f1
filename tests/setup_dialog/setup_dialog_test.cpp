// The setup dialog on a real X server (an Xvfb of the test's own): the
// buttons are pressed through FLTK once the dialog shows.
#include "shell/setup_dialog.h"

#include "tests/setup_dialog/x_display.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// An idle callback is a plain function, so the action and what it saw pass between RunWith and
// OnDialogShown through these globals. The Seen values stay until the next dialog overwrites them.
std::function<void(Fl_Window&)> Action;
std::string SeenTitle;
std::string SeenEntries;
int SeenSelection = -1;
bool SeenFullScreen = false;

// Finds a direct child by its exact label, skipping unlabelled ones; the first match wins, and
// null means there is none.
Fl_Widget* Child(Fl_Window& dialog, const char* label) {
    for (int i = 0; i < dialog.children(); ++i) {
        Fl_Widget* w = dialog.child(i);
        if (w->label() && std::strcmp(w->label(), label) == 0) return w;
    }
    return nullptr;
}

Fl_Choice* ModeList(Fl_Window& dialog) {
    for (int i = 0; i < dialog.children(); ++i)
        if (auto* choice = dynamic_cast<Fl_Choice*>(dialog.child(i))) return choice;
    return nullptr;
}

// Runs once the dialog is up: records what it shows, then acts.
void OnDialogShown(void*) {
    Fl_Window* dialog = Fl::first_window();
    if (!dialog || !dialog->shown()) return;  // asked again while FLTK is idle
    // FLTK calls an idle callback again and again until it is removed, so it goes before the
    // action runs; otherwise the action could be repeated.
    Fl::remove_idle(OnDialogShown);
    SeenTitle = dialog->label();
    Fl_Choice* modes = ModeList(*dialog);
    SeenEntries.clear();
    // size() also counts the menu's terminating item, hence the - 1: twelve modes give a size of
    // 13.
    for (int i = 0; modes && i < modes->size() - 1; ++i) SeenEntries += std::string(modes->text(i)) + ";";
    SeenSelection = modes ? modes->value() : -1;
    auto* box = dynamic_cast<Fl_Check_Button*>(Child(*dialog, "Fullscreen"));
    SeenFullScreen = box && box->value();
    Action(*dialog);
}

// The callback has to be registered before RunSetupDialog, which blocks until the dialog is
// answered. A false result can also mean that no display was available, but EnsureXDisplay has
// then already failed the test.
bool RunWith(std::function<void(Fl_Window&)> action) {
    if (dialogtest::EnsureXDisplay().empty()) return false;
    Action = std::move(action);
    Fl::add_idle(OnDialogShown);
    return shell::RunSetupDialog();
}

TEST(SetupDialog, ShowsTheTemplateAndStartKeepsTheDefaults) {
    // The settings are global to the process, so each test sets them first and does not depend on
    // the order of the tests.
    shell::DisplaySettings = {};
    EXPECT_TRUE(RunWith([](Fl_Window& d) { Child(d, "Start")->do_callback(); }));
    EXPECT_EQ(SeenTitle, "  Quorvel setup.    ");
    EXPECT_EQ(SeenEntries,
              "320x240 16bit;400x300 16bit;512x384 16bit;640x480 16bit;800x600 16bit;1024x768 16bit;"
              "320x240 32bit;400x300 32bit;512x384 32bit;640x480 32bit;800x600 32bit;1024x768 32bit;");
    // The six 16-bit modes take indices 0 to 5, so 640x480 at 32 bits, fourth of its group, is 6 +
    // 3 = 9.
    EXPECT_EQ(SeenSelection, 9);
    EXPECT_TRUE(SeenFullScreen);
    EXPECT_EQ(shell::DisplaySettings.width, 640);
    EXPECT_EQ(shell::DisplaySettings.height, 480);
    EXPECT_EQ(shell::DisplaySettings.colourBits, 32);
    EXPECT_TRUE(shell::DisplaySettings.fullScreen);
}

TEST(SetupDialog, ClearedBoxAndFirstModeGiveA320x240WindowAt16Bits) {
    shell::DisplaySettings = {};
    EXPECT_TRUE(RunWith([](Fl_Window& d) {
        dynamic_cast<Fl_Check_Button*>(Child(d, "Fullscreen"))->value(0);
        ModeList(d)->value(0);
        d.do_callback();  // closing the window does nothing
        Child(d, "Start")->do_callback();
    }));
    EXPECT_EQ(shell::DisplaySettings.width, 320);
    EXPECT_EQ(shell::DisplaySettings.height, 240);
    EXPECT_EQ(shell::DisplaySettings.colourBits, 16);
    EXPECT_FALSE(shell::DisplaySettings.fullScreen);
}

TEST(SetupDialog, ExitReturnsFalseAndChangesNothing) {
    shell::DisplaySettings = {};
    EXPECT_FALSE(RunWith([](Fl_Window& d) {
        // Picks 320x240 before leaving, so a width still at 640 shows that Exit discards the
        // choice.
        ModeList(d)->value(0);
        Child(d, "Exit")->do_callback();
    }));
    EXPECT_EQ(shell::DisplaySettings.width, 640);
    EXPECT_TRUE(shell::DisplaySettings.fullScreen);
}

TEST(SetupDialog, StartWithoutASelectionKeepsThePreviousMode) {
    shell::DisplaySettings = {800, 600, 16, true};
    // Called directly, without a dialog: -1 stands for no selected mode. The size and depth stay,
    // yet the full-screen flag is still taken from the argument.
    shell::AcceptSetup(-1, false);
    EXPECT_EQ(shell::DisplaySettings.width, 800);
    EXPECT_EQ(shell::DisplaySettings.colourBits, 16);
    EXPECT_FALSE(shell::DisplaySettings.fullScreen);
}

}  // namespace
