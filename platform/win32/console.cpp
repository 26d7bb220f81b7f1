#include "platform/console.h"

#include "core/wide_text.h"

#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

// The C runtime would turn every "\n" into "\r\n" on a text-mode stream.
// Standard error too: the console lines move there when raw frames take
// standard output.
void UseBinaryStandardOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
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

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

// _isatty is true for any character device, NUL among them: only a handle
// with a console mode is a console window.
bool StandardOutputIsTerminal() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return output != INVALID_HANDLE_VALUE && GetFileType(output) == FILE_TYPE_CHAR && GetConsoleMode(output, &mode);
}

}  // namespace platform
