/*
 * Reads regular files and guards files being written against removal, all through POSIX
 * descriptors. A RegularFile owns the descriptor in fd_, negative when nothing is open, and
 * reopening closes the previous one first. WriterHold keeps a lock that RemoveUnheldFile must win
 * before it unlinks.
 */
#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace core {

bool RegularFile::Open(const char* path) {
    Close();
    kind_ = FileKind::Other;
    // Without O_NONBLOCK, opening a FIFO that has no writer would block before fstat could reject
    // it.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    kind_ = KindOfMode(info.st_mode);
    if (kind_ != FileKind::Regular) {
        close(fd);
        // A zero errno tells a refusal by kind, recorded in kind_, from a failed system call.
        errno = 0;
        return false;
    }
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

// pread leaves the file position alone, so sequential Read calls are undisturbed.
long long RegularFile::ReadAt(void* dest, size_t count, uint64_t offset) const {
    return pread(fd_, dest, count, static_cast<off_t>(offset));
}

int RegularFile::Close() {
    if (fd_ < 0) return 0;
    // fd_ becomes -1 before the close, so a second Close returns 0.
    return close(std::exchange(fd_, -1));
}

bool IsVisibleRegularFile(const char* path) {
    // Only the last component counts: "a/.b" is hidden, ".a/b" is not.
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    if (base[0] == '.') return false;
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The hold is an exclusive flock on a descriptor of the writer's own: the
// other descriptors it writes through (stdio's, a library's) leave it be,
// and the kernel lets it go when the process ends, however it ends.
bool WriterHold::Take(const std::string& path) {
    Release();
    // No O_TRUNC: existing contents survive even when the lock is refused.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

void WriterHold::Release() {
    if (handle_ < 0) return;
    close(static_cast<int>(std::exchange(handle_, -1)));
}

bool RemoveUnheldFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    // The order matters: unlink runs only once the lock is won, and LOCK_NB fails at once while a
    // writer holds it.
    const bool removed = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         unlink(path.c_str()) == 0;
    close(fd);
    return removed;
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace core
