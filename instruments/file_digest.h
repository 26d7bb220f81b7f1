// The SHA-256 of a file, in hex (the hashing is the platform's).
#pragma once

#include <string>

namespace instruments {

// SHA-256 of a regular file in lower-case hex; empty when it cannot be read
// (or is not a regular file: a pipe of that name must not hold the run up).
std::string FileSha256(const std::string& path);

}  // namespace instruments
