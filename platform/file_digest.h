// SHA-256 with the system's cryptography (OpenSSL on Linux, BCrypt on
// Windows).
#pragma once

#include "core/regular_file.h"

#include <array>
#include <cstdint>

namespace platform {

// SHA-256 of the whole file, read from its start; false on a failure.
bool Sha256Of(const core::RegularFile& file, std::array<uint8_t, 32>& digest);

}  // namespace platform
