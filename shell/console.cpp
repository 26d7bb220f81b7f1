/*
 * Sends console lines to a switchable stream; null, the initial value, means stdout, looked up at
 * each call.
 */
#include "shell/console.h"

namespace shell {

namespace {
std::FILE* ConsoleStream = nullptr;
}

std::FILE* Console() { return ConsoleStream ? ConsoleStream : stdout; }

void SetConsole(std::FILE* stream) { ConsoleStream = stream; }

void ConsoleLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), Console());
    std::fputs("\r\n", Console());
    std::fflush(Console());
}

}  // namespace shell
