// The setup dialog from its resource template (101), created modelessly
// and driven by its own message loop. Messages are dispatched as they are,
// without dialog keyboard handling: Tab, Enter and Escape do not act on
// it, it is used with the mouse.
#include "platform/setup_dialog.h"

#include <windows.h>

#include <string>

namespace platform {

namespace {

constexpr int kDialogTemplate = 101;
constexpr int kStartButton = 1;
constexpr int kExitButton = 2;
constexpr int kModeList = 1000;
constexpr int kFullScreenBox = 1001;

// What the dialog procedure reads and leaves behind while the loop runs.
struct DialogState {
    const std::vector<std::string_view>* modes = nullptr;
    DialogChoice* choice = nullptr;
    bool accepted = false;  // "Start"
    bool done = false;      // either button
};
DialogState Dialog;

INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CheckDlgButton(dialog, kFullScreenBox, Dialog.choice->fullScreen ? BST_CHECKED : BST_UNCHECKED);
        for (std::string_view mode : *Dialog.modes)
            SendDlgItemMessageA(dialog, kModeList, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(std::string(mode).c_str()));
        SendDlgItemMessageA(dialog, kModeList, CB_SETCURSEL, static_cast<WPARAM>(Dialog.choice->selectedMode), 0);
        ShowWindow(dialog, SW_SHOW);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kStartButton:
            Dialog.choice->fullScreen = IsDlgButtonChecked(dialog, kFullScreenBox) == BST_CHECKED;
            // CB_ERR (-1) without a selection.
            Dialog.choice->selectedMode = static_cast<int>(SendDlgItemMessageA(dialog, kModeList, CB_GETCURSEL, 0, 0));
            Dialog.accepted = true;
            Dialog.done = true;
            DestroyWindow(dialog);
            return TRUE;
        case kExitButton:
            Dialog.done = true;
            DestroyWindow(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// Why CreateDialogParam failed, in the system's words.
char DialogError[256] = "";

}  // namespace

DialogResult RunSetupDialogWindow(const std::vector<std::string_view>& modes, DialogChoice& choice,
                                  bool (*interrupted)()) {
    Dialog = DialogState{&modes, &choice};
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kDialogTemplate), nullptr,
                                     SetupDialogProc, 0);
    if (!dialog) {
        DialogError[0] = '\0';
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                       DialogError, sizeof DialogError, nullptr);
        for (char* end = DialogError + lstrlenA(DialogError); end > DialogError && (end[-1] == '\n' || end[-1] == '\r');)
            *--end = '\0';
        return DialogResult::CannotCreate;
    }
    while (!Dialog.done) {
        MSG message;
        while (!Dialog.done && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                DestroyWindow(dialog);
                return DialogResult::Exit;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (interrupted && interrupted()) {
            if (!Dialog.done) DestroyWindow(dialog);
            return DialogResult::Exit;
        }
        // Sleep until the next message; wake now and then for a signal.
        if (!Dialog.done) MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    const bool accepted = Dialog.accepted;
    Dialog = DialogState{};
    return accepted ? DialogResult::Start : DialogResult::Exit;
}

const char* SetupDialogError() { return DialogError; }

}  // namespace platform
