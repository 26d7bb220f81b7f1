// The program's directory from the kernel's link to the running executable.
#include "core/program_location.h"

#include <unistd.h>

#include <climits>

namespace core {

std::string ProgramPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return "";
    return std::string(path, static_cast<size_t>(length));
}

std::string ProgramDirectory() {
    const std::string program = ProgramPath();
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : program.substr(0, slash);
}

}  // namespace core
