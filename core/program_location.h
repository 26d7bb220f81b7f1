// Where the running program's own file lies. One function per platform, in
// a file of its own (program_location_posix.cpp reads /proc/self/exe).
#pragma once

#include <string>

namespace core {

// The running executable's absolute path, symbolic links resolved; empty
// when the system does not say.
std::string ProgramPath();
// The absolute directory holding it; empty when the system does not say.
std::string ProgramDirectory();

}  // namespace core
