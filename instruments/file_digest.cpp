/*
 * Opens the file, has the platform hash it and spells the 32 bytes as 64 hex digits; a failed open
 * or hash gives an empty string.
 */
#include "instruments/file_digest.h"

#include "core/regular_file.h"
#include "platform/file_digest.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace instruments {

std::string FileSha256(const std::string& path) {
    core::RegularFile file;
    if (!file.Open(path.c_str())) return "";
    std::array<uint8_t, 32> digest{};
    if (!platform::Sha256Of(file, digest)) return "";
    std::string hex;
    char pair[3];
    for (uint8_t byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

}  // namespace instruments
