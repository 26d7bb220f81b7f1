// Opening a file by name only when it is a regular file, for every module
// that reads one (the archive, loose assets, the sound track, the pack's
// digest).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace core {

// Opens path for reading without ever blocking in the open (a named pipe of
// that name would wait there for a writer), and keeps it only if it is a
// regular file. Returns the descriptor, with blocking reads, and the file's
// status in `info`. Returns -1 with errno set when the file cannot be opened
// or examined, and -1 with errno 0 when it is not a regular file (a
// directory, pipe, device or socket: `info` says which).
int OpenRegularFile(const char* path, struct stat& info);

// Whether the loose-file probe counts the entry at path: a regular file
// that is not hidden, in the system's own sense. Here a name whose last part
// starts with "."; on Windows the hidden or system attribute (a leading dot
// means nothing there). Directories, devices and pipes never count.
bool IsVisibleRegularFile(const char* path);

// std::fopen of a UTF-8 path (on Windows through _wfopen, so that any name
// opens, not only those of the ANSI code page).
std::FILE* OpenFile(const std::string& path, const char* mode);

// Reads up to `count` bytes at `offset` (pread); the number read, 0 at the
// end, -1 with errno on error. Where the descriptor's position is left
// afterwards differs between platforms: use one way of reading per file.
long long ReadFileAt(int fd, void* dest, size_t count, uint64_t offset);

}  // namespace core
