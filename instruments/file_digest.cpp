#include "instruments/file_digest.h"

#include "core/regular_file.h"

#include <unistd.h>

#include <cstdio>

namespace instruments {

std::string FileSha256(const std::string& path) {
    struct stat info {};
    const int fd = core::OpenRegularFile(path.c_str(), info);
    if (fd < 0) return "";
    std::array<uint8_t, 32> digest{};
    const bool read = Sha256Of(fd, digest);
    close(fd);
    if (!read) return "";
    std::string hex;
    char pair[3];
    for (uint8_t byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

}  // namespace instruments
