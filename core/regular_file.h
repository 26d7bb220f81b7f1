// Opening a file by name only when it is a regular file, for every module
// that reads one (the archive, loose assets, the sound track, the pack's
// digest, results files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace core {

// What a name that is no regular file names.
enum class FileKind { Regular, Directory, NamedPipe, Device, Other };

// The kind in words, for messages: "a named pipe".
const char* FileKindText(FileKind kind);

// A regular file open for reading, closed when the value goes (or by Close).
// It can be moved, not copied.
class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile() { Close(); }
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens path for reading without ever blocking in the open (a named pipe
    // of that name would wait there for a writer), and keeps it only if it
    // is a regular file; reads then block as usual. False with errno set when
    // the file cannot be opened or examined, and false with errno 0 when it
    // is not a regular file (a directory, pipe, device or socket: Kind() says
    // which). A file open before is closed first.
    [[nodiscard]] bool Open(const char* path);
    bool IsOpen() const { return fd_ >= 0; }
    // What the name last opened named (Regular once it is open).
    FileKind Kind() const { return kind_; }
    // The file's size now (it may have grown since the open); 0 when it
    // cannot be told.
    uint64_t Size() const;
    // Reads up to `count` bytes at the file's position and moves past them
    // (read); the number read, 0 at the end, -1 with errno on error.
    long long Read(void* dest, size_t count);
    // Reads up to `count` bytes at `offset` (pread); the number read, 0 at
    // the end, -1 with errno on error. Where the file's position is left
    // afterwards differs between platforms: use one way of reading per file.
    long long ReadAt(void* dest, size_t count, uint64_t offset) const;
    // The descriptor, for a library that reads through one (libmpg123); it
    // stays this value's to close.
    int Descriptor() const { return fd_; }
    // Closes the file: 0, or -1 with errno when the close failed. Nothing to
    // do (0) when none is open.
    int Close();

private:
    static FileKind KindOfMode(unsigned mode);  // of a stat's st_mode

    int fd_ = -1;
    FileKind kind_ = FileKind::Other;
};

// Whether the loose-file probe counts the entry at path: a regular file
// that is not hidden, in the system's own sense. Here a name whose last part
// starts with "."; on Windows the hidden or system attribute (a leading dot
// means nothing there). Directories, devices and pipes never count.
bool IsVisibleRegularFile(const char* path);

// How a whole-file read ended.
struct WholeFileRead {
    bool read = false;
    int error = 0;                      // the system's errno when the file could not be opened or read
    FileKind kind = FileKind::Regular;  // what the name names, when it is no regular file (error 0)
    bool tooLarge = false;              // it holds more than asked for
};
// Reads the regular file at path whole into `bytes`, to its end (it may
// grow while it is read, so the size it had when opened is no limit),
// refusing one that holds more than `most` bytes; a named pipe is never
// waited on.
WholeFileRead ReadWholeRegularFile(const std::string& path, uint64_t most, std::string& bytes);

// A writer's hold on the file it is writing, kept for as long as it
// writes: another process can then tell a temporary file still being
// written from one whose writer was killed (SIGKILL, a power loss) and
// left it behind. The system lets the hold go with its holder, however the
// process ends. It can be moved, not copied.
class WriterHold {
public:
    WriterHold() = default;
    ~WriterHold() { Release(); }
    WriterHold(WriterHold&& other) noexcept;
    WriterHold& operator=(WriterHold&& other) noexcept;
    WriterHold(const WriterHold&) = delete;
    WriterHold& operator=(const WriterHold&) = delete;

    // Creates the file at path if it is missing and holds it; false when
    // it cannot be opened or is held by another writer. A hold taken before
    // is let go first.
    [[nodiscard]] bool Take(const std::string& path);
    // Lets the file go (before it is renamed or removed: Windows renames no
    // file held open).
    void Release();

private:
    intptr_t handle_ = -1;  // a descriptor, or a Windows HANDLE
};

// Removes the regular file at path if no writer holds it: true when it was
// removed. A file held, or that is not a regular file, stays.
bool RemoveUnheldFile(const std::string& path);

// std::fopen of a UTF-8 path (on Windows through _wfopen, so that any name
// opens, not only those of the ANSI code page).
std::FILE* OpenFile(const std::string& path, const char* mode);

}  // namespace core
