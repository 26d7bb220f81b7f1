#include "shell/console.h"

namespace shell {

namespace {

// Where the console's lines go (standard output unless set), and whether
// a run tells anything besides them.
struct ConsoleState {
    std::FILE* stream = nullptr;
    bool quiet = false;
};
ConsoleState TheConsole;

}  // namespace

std::FILE* Console() { return TheConsole.stream ? TheConsole.stream : stdout; }

void SetConsole(std::FILE* stream) { TheConsole.stream = stream; }

void ConsoleLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), Console());
    std::fputs("\r\n", Console());
    std::fflush(Console());
}

void SetQuiet(bool quiet) { TheConsole.quiet = quiet; }

bool Quiet() { return TheConsole.quiet; }

}  // namespace shell
