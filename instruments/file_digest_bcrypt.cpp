// SHA-256 with the system's cryptography (BCrypt).
#include "instruments/file_digest.h"

#include "core/regular_file.h"

#include <windows.h>

#include <bcrypt.h>
#include <io.h>

#include <cstdio>
#include <vector>

namespace instruments {

namespace {

// SHA-256 of the whole file on fd, in lower-case hex; empty on failure.
std::string Sha256Of(int fd) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return "";
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::string hex;
    if (BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0) {
        std::vector<unsigned char> block(1 << 16);
        uint64_t offset = 0;
        bool whole = true;
        for (;;) {
            // The offset advances by the bytes really read, so a short read leaves no gap. Zero
            // means the end of the file; a negative result also ends the loop but clears whole, so
            // a file read only in part yields no digest.
            const long long got = core::ReadFileAt(fd, block.data(), block.size(), offset);
            if (got < 0) whole = false;
            if (got <= 0) break;
            BCryptHashData(hash, block.data(), static_cast<ULONG>(got), 0);
            offset += static_cast<uint64_t>(got);
        }
        unsigned char digest[32];
        if (whole && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0) {
            char pair[3];
            for (unsigned char byte : digest) {
                std::snprintf(pair, sizeof pair, "%02x", byte);
                hex += pair;
            }
        }
        // The hash was made from the provider's handle, so it goes first and the provider is
        // closed after it, whether or not the digest succeeded.
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return hex;
}

}  // namespace

// The descriptor is owned here: Sha256Of only reads from it, so its early return cannot leave the
// file open.
std::string FileSha256(const std::string& path) {
    struct stat info {};
    const int fd = core::OpenRegularFile(path.c_str(), info);
    if (fd < 0) return "";
    const std::string digest = Sha256Of(fd);
    _close(fd);
    return digest;
}

}  // namespace instruments
