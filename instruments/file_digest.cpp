/*
 * Hashes a file through the platform layer, and words the result for a listing, where an empty
 * digest is explained by the file's size.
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
    if (!file.Open(path.c_str()) || file.Size() > kMostDigestedBytes) return "";
    std::array<uint8_t, 32> digest{};
    if (!platform::Sha256Of(file, digest)) return "";
    std::string hex;
    char pair[3];
    for (uint8_t byte : digest) {
        // Two digits with a leading zero, so byte 10 becomes "0a" and 32 bytes always make 64
        // characters; pair also holds the terminator.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

std::string DigestText(const std::string& sha256, int64_t bytes, size_t digits) {
    if (!sha256.empty()) return "sha256 " + sha256.substr(0, digits);
    if (bytes > static_cast<int64_t>(kMostDigestedBytes)) return "sha256 not taken: more than " + std::to_string(kMostDigestedBytes >> 30) + " GiB";
    return "sha256 unreadable";
}

}  // namespace instruments
