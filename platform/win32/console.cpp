#include "platform/console.h"

#include "core/wide_text.h"

#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
// Larger than a raw frame of the usual modes (640x480x3 bytes), so that
// each frame, flushed as it is written, leaves in one write.
constexpr size_t kStandardOutputBuffer = 1024 * 1024;
}  // namespace

// The C runtime would turn every "\n" into "\r\n" on a text-mode stream.
// Standard error too: the console lines move there when raw frames take
// standard output.
void UseBinaryStandardOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Anything but a console (a pipe, a file, NUL) gets a buffer set up here:
    // with the one the C runtime gives it, Wine's writes whatever is left
    // over after the whole 4 KiB blocks of a write one byte at a time (a
    // thousand system calls for each raw 320x240 frame of a capture, each a
    // round trip to the Wine server). A
    // console stays as it was, its lines shown as they are written.
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
        std::setvbuf(stdout, nullptr, _IOFBF, kStandardOutputBuffer);
}

// Windows has no SIGPIPE: a write to a closed pipe fails with an error.
void IgnoreBrokenPipe() {}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(core::Utf8Text(wide[i]));
    LocalFree(wide);
    return arguments;
}

namespace {
UINT EarlierConsoleCodePage = 0;
void RestoreConsoleCodePage() { SetConsoleOutputCP(EarlierConsoleCodePage); }
}  // namespace

// The console window is shared with the shell that started the program:
// its code page is given back at exit.
void UseUtf8Console() {
    EarlierConsoleCodePage = GetConsoleOutputCP();
    if (EarlierConsoleCodePage == 0 || EarlierConsoleCodePage == CP_UTF8) return;
    if (SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsoleCodePage);
}

namespace {

constexpr char kCloseWindowPrompt[] = "Press any key to close this window.\r\n";

// Wine gives a program started from a Unix terminal a console of that
// terminal, whose window is a message-only one: nothing is on the screen,
// and the terminal stays after the program. (Whether a window is shown yet
// would not tell: a console window of its own may be shown only after the
// program has started.)
bool ConsoleHasNoWindowOfItsOwn() {
    const HWND window = GetConsoleWindow();
    return !window || GetAncestor(window, GA_PARENT) != GetDesktopWindow();
}

void WaitForKey() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::fputs(kCloseWindowPrompt, stdout);
    std::fflush(stdout);
    // Only a key pressed after the prompt counts.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record;
    DWORD read = 0;
    while (ReadConsoleInputW(input, &record, 1, &read) && read == 1)
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
}

}  // namespace

// Started from cmd.exe or a script, the console has the shell's process on
// it too; started by a double click, only this one.
void KeepOwnConsoleAtExit() {
    DWORD processes[2];
    DWORD mode = 0;
    if (GetConsoleProcessList(processes, 2) != 1) return;
    if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) || !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
        return;  // output or input redirected
    if (ConsoleHasNoWindowOfItsOwn()) return;
    std::atexit(WaitForKey);
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

// _isatty is true for any character device, NUL among them: only a handle
// with a console mode is a console window.
bool StandardOutputIsTerminal() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return output != INVALID_HANDLE_VALUE && GetFileType(output) == FILE_TYPE_CHAR && GetConsoleMode(output, &mode);
}

}  // namespace platform
