// Where the running program's own file lies. One function per platform, in
// a file of its own (program_location_posix.cpp reads /proc/self/exe).
#pragma once

#include <string>

namespace core {

// The absolute directory holding the running executable, symbolic links
// resolved; empty when the system does not say.
std::string ProgramDirectory();

}  // namespace core
