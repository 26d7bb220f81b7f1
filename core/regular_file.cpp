// What is the same on every system: moving the file, and what a stat's mode
// says a name names.
#include "core/regular_file.h"

#include <sys/stat.h>

#include <cerrno>

#include <utility>

namespace core {

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), kind_(other.kind_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed before its descriptor is overwritten; the self-move test
        // above keeps this from closing the one being moved.
        Close();
        fd_ = std::exchange(other.fd_, -1);
        kind_ = other.kind_;
    }
    return *this;
}

WriterHold::WriterHold(WriterHold&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

WriterHold& WriterHold::operator=(WriterHold&& other) noexcept {
    if (this != &other) {
        // An earlier hold is let go before its handle is overwritten.
        Release();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

FileKind RegularFile::KindOfMode(unsigned mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISFIFO(mode)) return FileKind::NamedPipe;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
    // Sockets, for one, end up here.
    return FileKind::Other;
}

WholeFileRead ReadWholeRegularFile(const std::string& path, uint64_t most, std::string& bytes) {
    WholeFileRead result;
    bytes.clear();
    RegularFile file;
    if (!file.Open(path.c_str())) {
        // Zero here means the name is no regular file, and kind then says which sort.
        result.error = errno;
        result.kind = file.Kind();
        return result;
    }
    if (file.Size() > most) {
        result.tooLarge = true;
        return result;
    }
    char block[65536];
    for (uint64_t offset = 0;;) {
        const long long got = file.ReadAt(block, sizeof block, offset);
        if (got < 0) {
            result.error = errno;
            return result;
        }
        if (got == 0) break;
        offset += static_cast<uint64_t>(got);
        // Tested before the append, so bytes never exceeds most even if the file grew after the
        // size check: with most 100000, a second full block takes offset to 131072 and is refused,
        // leaving the first 65536 bytes in place.
        if (offset > most) {
            result.tooLarge = true;
            return result;
        }
        bytes.append(block, static_cast<size_t>(got));
    }
    result.read = true;
    return result;
}

const char* FileKindText(FileKind kind) {
    switch (kind) {
    case FileKind::Regular: return "a regular file";
    case FileKind::Directory: return "a directory";
    case FileKind::NamedPipe: return "a named pipe";
    case FileKind::Device: return "a device";
    case FileKind::Other: break;
    }
    return "a special file";
}

}  // namespace core
