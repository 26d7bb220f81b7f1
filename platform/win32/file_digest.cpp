// SHA-256 with the system's cryptography (BCrypt).
#include "platform/file_digest.h"

#include <windows.h>

#include <bcrypt.h>

#include <vector>

namespace platform {

// The digest is filled in by the last step, so its contents count only when true is returned. An
// empty file is no failure: it gives the digest of zero bytes.
bool Sha256Of(const core::RegularFile& file, std::array<uint8_t, 32>& digest) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool whole = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
    if (whole) {
        std::vector<unsigned char> block(1 << 16);
        // Takes up to 64 KiB a round at an explicit offset until a read gives 0. A negative count
        // also ends the loop, but clears `whole`, so the hash is not finished.
        for (uint64_t offset = 0;;) {
            const long long got = file.ReadAt(block.data(), block.size(), offset);
            if (got < 0) whole = false;
            if (got <= 0) break;
            BCryptHashData(hash, block.data(), static_cast<ULONG>(got), 0);
            offset += static_cast<uint64_t>(got);
        }
        whole = whole && BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) == 0;
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return whole;
}

}  // namespace platform
