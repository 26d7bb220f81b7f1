// SHA-256 with OpenSSL.
#include "platform/file_digest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace platform {

bool Sha256Of(const core::RegularFile& file, std::array<uint8_t, 32>& digest) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return false;
    std::vector<char> block(1 << 16);
    // Each read names its own offset, which moves on by what was really read, so short reads are
    // fine. An interrupted read is repeated at the same offset, and 0 bytes mean the end.
    for (uint64_t offset = 0;;) {
        const long long got = file.ReadAt(block.data(), block.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        if (EVP_DigestUpdate(context.get(), block.data(), static_cast<size_t>(got)) != 1) return false;
        offset += static_cast<uint64_t>(got);
    }
    unsigned int length = 0;
    // The digest counts only if it fills the array's 32 bytes exactly.
    return EVP_DigestFinal_ex(context.get(), digest.data(), &length) == 1 && length == digest.size();
}

}  // namespace platform
