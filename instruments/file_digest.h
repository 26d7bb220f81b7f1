// The SHA-256 of a file. The hashing itself is the one place that knows the
// crypto library: each platform's file_digest_*.cpp provides Sha256Of.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace instruments {

// SHA-256 of a regular file in lower-case hex; empty when it cannot be read
// (or is not a regular file: a pipe of that name must not hold the run up).
std::string FileSha256(const std::string& path);

// SHA-256 of everything that is left to read on fd; false on a failure.
bool Sha256Of(int fd, std::array<uint8_t, 32>& digest);

}  // namespace instruments
