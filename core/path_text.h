// File names as the program keeps them, in UTF-8, and as std::filesystem
// takes them. A path built from a std::string reads the bytes in the
// system's narrow encoding, which on Windows is the ANSI code page, not
// UTF-8: every path of a name from the command line or the system goes
// through these two instead.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace core {

// The path named by UTF-8 text (bytes that are not UTF-8 give an empty path
// where the system needs UTF-8 to name a file).
std::filesystem::path PathOf(std::string_view utf8);
// The UTF-8 text of a path, for messages and for the C and system calls
// that take UTF-8 (RegularFile, OpenFile).
std::string TextOf(const std::filesystem::path& path);

// Whether a file name ends in `ending` (".json"), ASCII letters compared
// without regard to case: "R.JSON" is a JSON file on every system.
bool HasEnding(std::string_view name, std::string_view ending);

}  // namespace core
