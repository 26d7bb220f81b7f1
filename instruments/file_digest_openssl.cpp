/*
 * Hashes a file with OpenSSL's EVP interface: FileSha256 opens and closes the descriptor, and
 * Sha256Of feeds it to the digest context in 64 KiB blocks. A failed step gives an empty string,
 * not the digest of a part.
 */
#include "instruments/file_digest.h"

#include "core/regular_file.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace instruments {

namespace {

// SHA-256 of what is left to read on fd, in lower-case hex; empty on failure.
std::string Sha256Of(int fd) {
    // The smart pointer frees the context on each early return below.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return "";
    std::vector<char> block(1 << 16);
    for (;;) {
        const ssize_t got = read(fd, block.data(), block.size());
        // A signal can interrupt the read before any bytes arrive; nothing was consumed, so the
        // read is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return "";
        if (got == 0) break;
        if (EVP_DigestUpdate(context.get(), block.data(), static_cast<size_t>(got)) != 1) return "";
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return "";
    std::string hex;
    char pair[3];
    // The length is the one OpenSSL reports, 32 for SHA-256; the buffer is sized for its largest
    // digest.
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

std::string FileSha256(const std::string& path) {
    struct stat info {};
    const int fd = core::OpenRegularFile(path.c_str(), info);
    if (fd < 0) return "";
    const std::string digest = Sha256Of(fd);
    close(fd);
    return digest;
}

}  // namespace instruments
