// Files through the C runtime's descriptors, always in binary mode (the
// runtime would otherwise turn "\r\n" into "\n" and stop at a Ctrl-Z), and
// by their UTF-16 names.
#include "core/regular_file.h"

#include "core/wide_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace core {

bool RegularFile::Open(const char* path) {
    Close();
    kind_ = FileKind::Other;
    const std::wstring name = WideText(path);
    // Windows opens no pipe by a plain name, but a directory or a device
    // (CON, NUL) is refused before it is opened.
    struct _stat64 before;
    if (_wstat64(name.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        kind_ = KindOfMode(before.st_mode);
        errno = 0;
        return false;
    }
    const int fd = _wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return false;
    struct _stat64 info;
    if (_fstat64(fd, &info) != 0) {
        const int error = errno;
        _close(fd);
        errno = error;
        return false;
    }
    kind_ = KindOfMode(info.st_mode);
    if (kind_ != FileKind::Regular) {
        _close(fd);
        errno = 0;
        return false;
    }
    fd_ = fd;
    return true;
}

uint64_t RegularFile::Size() const {
    struct _stat64 info;
    if (fd_ < 0 || _fstat64(fd_, &info) != 0 || info.st_size < 0) return 0;
    return static_cast<uint64_t>(info.st_size);
}

long long RegularFile::Read(void* dest, size_t count) {
    const unsigned asked = count > 0x40000000u ? 0x40000000u : static_cast<unsigned>(count);
    return _read(fd_, dest, asked);
}

long long RegularFile::ReadAt(void* dest, size_t count, uint64_t offset) const {
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    if (file == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD asked = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    if (!ReadFile(file, dest, asked, &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        errno = EIO;
        return -1;
    }
    return got;
}

int RegularFile::Close() {
    if (fd_ < 0) return 0;
    return _close(std::exchange(fd_, -1));
}

bool IsVisibleRegularFile(const char* path) {
    const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    constexpr DWORD kNotCounted =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
    return (attributes & kNotCounted) == 0;
}

// The hold is an open handle that shares reading and writing but not
// deletion: the writer's own streams open the file beside it, while no
// other process can remove it until the handle goes with its process.
bool WriterHold::Take(const std::string& path) {
    Release();
    const HANDLE file = CreateFileW(WideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(file);
    return true;
}

void WriterHold::Release() {
    if (handle_ == -1) return;
    CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle_, -1)));
}

bool RemoveUnheldFile(const std::string& path) {
    const std::wstring name = WideText(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return false;
    return DeleteFileW(name.c_str()) != 0;  // a sharing violation while its writer holds it
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(WideText(path).c_str(), WideText(mode).c_str());
}

}  // namespace core
