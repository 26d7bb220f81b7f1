/*
 * Implements the regular-file reader on POSIX descriptors. Open examines the descriptor it has
 * just opened rather than the name, so the file checked is the file read, and fd_ is set only once
 * every check has passed.
 */
#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace core {

bool RegularFile::Open(const char* path) {
    Close();
    kind_ = FileKind::Other;
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        // close may overwrite errno, and the caller needs the reason fstat failed.
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    kind_ = KindOfMode(info.st_mode);
    if (kind_ != FileKind::Regular) {
        close(fd);
        errno = 0;
        return false;
    }
    // Non-blocking mode was needed only for the open; the other status flags are kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

uint64_t RegularFile::Size() const {
    struct stat info;
    if (fd_ < 0 || fstat(fd_, &info) != 0 || info.st_size < 0) return 0;
    return static_cast<uint64_t>(info.st_size);
}

long long RegularFile::Read(void* dest, size_t count) { return read(fd_, dest, count); }

long long RegularFile::ReadAt(void* dest, size_t count, uint64_t offset) const {
    return pread(fd_, dest, count, static_cast<off_t>(offset));
}

int RegularFile::Close() {
    if (fd_ < 0) return 0;
    // fd_ is cleared before the close, so even after a failure a second Close does nothing and
    // cannot hit a reused descriptor number.
    return close(std::exchange(fd_, -1));
}

bool IsVisibleRegularFile(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    if (base[0] == '.') return false;
    struct stat info;
    // stat follows links, so a link to a regular file counts under the link's own name.
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace core
