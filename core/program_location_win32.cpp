// The program's directory from the loader's name of the running executable.
#include "core/program_location.h"

#include <windows.h>

#include <vector>

namespace core {

std::string ProgramPath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return "";
        // A name cut short returns the buffer's full size, so only a smaller length means a whole
        // name: 260 wide characters hold at most 259 and the terminator, and the next try has 520.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // cut short: try a longer buffer
    }
    // The first call only counts the UTF-8 bytes; with the length given explicitly, neither call
    // adds a terminator.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string program(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), program.data(), bytes, nullptr,
                        nullptr);
    return program;
}

std::string ProgramDirectory() {
    const std::string program = ProgramPath();
    const size_t slash = program.find_last_of("\\/");
    return slash == std::string::npos ? "" : program.substr(0, slash);
}

}  // namespace core
