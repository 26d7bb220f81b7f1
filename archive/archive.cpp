// Archive access: registered archives, opening a file by name (a loose file
// in the current directory first, then the archives in registration order),
// and sequential reads of stored and deflated members.
#include "archive/archive.h"

#include "core/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "archive/archive_internal.h"

namespace archive {

int ArchiveError = 0;

namespace {

// Registration order; first registered is searched first.
std::vector<std::shared_ptr<ZipArchive>> RegisteredArchives;
// Names of the loose files opened so far, each once.
std::vector<std::string> LooseNames;

int LastOsError() { return errno != 0 ? errno : EIO; }

// The device names Windows finds in every directory, with or without an
// extension and in any letter case ("con.raw" is the console there).
bool IsDeviceName(std::string_view part) {
    std::string stem(part.substr(0, part.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device) return true;
    if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
    const std::string number = stem.substr(3);
    // A digit, or a superscript one, two or three in UTF-8.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

// One part of a relative name, between separators.
bool IsPlainPart(std::string_view part) {
    if (part.empty()) return false;  // a leading or doubled separator: a root, a UNC or device path
    // Windows drops a trailing dot or space, so "a.raw." would open "a.raw";
    // this also refuses "." and "..".
    if (part.back() == '.' || part.back() == ' ') return false;
    for (const char c : part) {
        // ':' makes a drive ("C:x.raw") or a data stream ("x.raw:s"); the
        // others are wildcards, redirections and control bytes, no part of
        // a Windows file name.
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr(":*?\"<>|", c) != nullptr) return false;
    }
    return !IsDeviceName(part);
}

enum class DiskProbe { Absent, Opened, Failed };

// Looks for a regular file named `name` in the current directory. Directories,
// hidden and system files and special files (pipes, devices, sockets) do not
// count.
DiskProbe OpenDiskFile(ArchiveFile& file, const char* name) {
    // An empty name names no file on disk (but may name a member).
    if (*name == '\0' || !core::IsVisibleRegularFile(name)) return DiskProbe::Absent;
    // Opened without blocking, so a file swapped for a pipe meanwhile cannot hang the open.
    if (!file.disk.Open(name)) {
        if (errno == 0) return DiskProbe::Absent;
        ArchiveError = LastOsError();
        return DiskProbe::Failed;
    }
    return DiskProbe::Opened;
}

bool OpenArchiveMember(ArchiveFile& file, const std::string& wanted) {
    for (const std::shared_ptr<ZipArchive>& zip : RegisteredArchives) {
        for (const ArchiveMember& member : zip->members) {
            if (member.normalizedName != wanted) continue;
            AttachMember(file, zip, member);
            return true;
        }
    }
    return false;
}

// Drops everything an open file holds and leaves it closed; returns the
// close(2) result of a disk file.
int ReleaseFile(ArchiveFile& file) {
    const int result = file.disk.Close();
    file.decoder.reset();
    file.archive.reset();
    file.method = 0;
    file.dataOffset = 0;
    file.compressedSize = file.uncompressedSize = file.crc32 = file.position = 0;
    return result;
}

void ReadDiskFile(ArchiveFile& file, uint8_t* dest, uint32_t count) {
    size_t done = 0;
    while (done < count) {
        const long long got = file.disk.Read(dest + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ArchiveError = LastOsError();
            return;
        }
        if (got == 0) break;  // end of file: a read past the end delivers what there is
        done += static_cast<size_t>(got);
    }
    file.position += static_cast<uint32_t>(std::min<size_t>(done, UINT32_MAX - file.position));
}

void ReadStoredMember(ArchiveFile& file, uint8_t* dest, uint32_t count) {
    // The member's bytes end at its compressed size; what follows belongs to
    // the next record, so a member claiming more data is cut short there.
    uint32_t available = file.position < file.compressedSize ? file.compressedSize - file.position : 0;
    uint32_t wanted = std::min(count, available);
    long long got = ReadAt(file.archive->file, dest, wanted, file.dataOffset + file.position);
    if (got < 0) {
        ArchiveError = LastOsError();
        return;
    }
    file.position += static_cast<uint32_t>(got);
    // A range the archive cannot supply in full is reported, never passed off as read.
    if (static_cast<uint32_t>(got) < count) ArchiveError = kErrInputExhausted;
}

void ReadArchiveMember(ArchiveFile& file, uint8_t* dest, uint32_t count) {
    if (file.position >= file.uncompressedSize) return;
    count = std::min(count, file.uncompressedSize - file.position);
    if (file.method == kMethodStored) {
        ReadStoredMember(file, dest, count);
    } else if (file.method == kMethodDeflated) {
        uint32_t delivered = 0;
        int status = InflateRange(file, dest, count, &delivered);
        if (status == 0 || status == kErrInputExhausted) file.position += delivered;
        ArchiveError = status;
    } else {
        ArchiveError = kErrUnsupportedMethod;
    }
}

}  // namespace

void AttachMember(ArchiveFile& file, const std::shared_ptr<ZipArchive>& zip, const ArchiveMember& member) {
    file.archive = zip;
    file.method = member.method;
    file.dataOffset = member.dataOffset;
    file.compressedSize = member.compressedSize;
    file.uncompressedSize = member.uncompressedSize;
    file.crc32 = member.crc32;
    file.position = 0;
}

long long ReadAt(const core::RegularFile& file, void* dest, size_t count, uint64_t offset) {
    size_t done = 0;
    while (done < count) {
        if (offset + done > static_cast<uint64_t>(LLONG_MAX)) break;
        const long long got = file.ReadAt(static_cast<uint8_t*>(dest) + done, count - done, offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<long long>(done);
}

ArchiveFile::~ArchiveFile() { ReleaseFile(*this); }

std::shared_ptr<ZipArchive> LoadArchive(const char* path) {
    ArchiveError = 0;
    if (path == nullptr) {
        ArchiveError = ENOENT;
        return nullptr;
    }
    auto zip = std::shared_ptr<ZipArchive>(new (std::nothrow) ZipArchive);
    if (!zip) {
        ArchiveError = kErrNoMemory;
        return nullptr;
    }
    // Opened without blocking, so a pipe of the archive's name cannot hang
    // the start. Only a regular file can be an archive; a directory, pipe,
    // device or socket is one that cannot be opened as such.
    if (!zip->file.Open(path)) {
        if (errno != 0) ArchiveError = LastOsError();
        else ArchiveError = zip->file.Kind() == core::FileKind::Directory ? EISDIR : kErrNotRegularFile;
        return nullptr;
    }
    zip->fileSize = zip->file.Size();
    // A damaged archive keeps the members found before the damage.
    ArchiveError = ScanArchive(*zip);
    return zip;
}

ZipArchive* OpenArchive(const char* path) {
    std::shared_ptr<ZipArchive> zip = LoadArchive(path);
    if (!zip) return nullptr;
    RegisteredArchives.push_back(zip);
    return zip.get();
}

void OpenMember(ArchiveFile& file, const char* name) {
    ArchiveError = 0;
    ReleaseFile(file);
    file.name = name ? name : "";
    if (name == nullptr) {
        ArchiveError = kErrNotFound;
        return;
    }
    // Names come from data files too (texture names inside scene files): a
    // name that could lead outside the program's directory, or that Windows
    // would read differently, is neither looked up on disk nor in the archives.
    if (*name != '\0' && !IsPlainRelativeName(name)) {
        ArchiveError = kErrBadName;
        return;
    }
    DiskProbe probe = OpenDiskFile(file, name);
    if (probe == DiskProbe::Opened && std::find(LooseNames.begin(), LooseNames.end(), file.name) == LooseNames.end())
        LooseNames.push_back(file.name);
    if (probe != DiskProbe::Absent) return;  // opened, or failed with the OS code
    if (RegisteredArchives.empty() || !OpenArchiveMember(file, NormalizeMemberName(name)))
        ArchiveError = kErrNotFound;
}

int32_t MemberSize(const ArchiveFile& file) {
    switch (file.source()) {
    case ArchiveFile::Source::ArchiveMember:
        return static_cast<int32_t>(std::min<uint32_t>(file.uncompressedSize, INT32_MAX));
    case ArchiveFile::Source::DiskFile:
        return static_cast<int32_t>(std::min<uint64_t>(file.disk.Size(), INT32_MAX));
    case ArchiveFile::Source::Closed:
        break;
    }
    return 0;
}

int32_t DeliverableSize(const ArchiveFile& file) {
    if (file.source() != ArchiveFile::Source::ArchiveMember) return MemberSize(file);
    // Deflate's densest code: a 258-byte match in two one-bit codes.
    constexpr uint64_t kMaxInflateRatio = 1032;
    const uint64_t fileSize = file.archive->fileSize;
    const uint64_t inFile = fileSize > file.dataOffset ? fileSize - file.dataOffset : 0;
    const uint64_t data = std::min<uint64_t>(file.compressedSize, inFile);
    // A member of any other method keeps its claimed size: its first read
    // fails before a loader allocates anything.
    uint64_t supply = static_cast<uint64_t>(MemberSize(file));
    if (file.method == kMethodStored) supply = std::min(supply, data);
    else if (file.method == kMethodDeflated) supply = std::min(supply, data * kMaxInflateRatio);
    return static_cast<int32_t>(supply);
}

void ReadMember(ArchiveFile& file, void* dest, int32_t count) {
    ArchiveError = 0;
    if (count <= 0) return;
    if (!file.IsOpen()) {
        ArchiveError = kErrNotOpen;
        return;
    }
    if (dest == nullptr) return;
    auto* out = static_cast<uint8_t*>(dest);
    if (file.source() == ArchiveFile::Source::DiskFile)
        ReadDiskFile(file, out, static_cast<uint32_t>(count));
    else
        ReadArchiveMember(file, out, static_cast<uint32_t>(count));
}

void CloseMember(ArchiveFile& file) {
    ArchiveError = 0;
    if (!file.IsOpen()) {
        ArchiveError = kErrNotOpen;
        return;
    }
    if (ReleaseFile(file) != 0) ArchiveError = LastOsError();
}

bool IsPlainRelativeName(std::string_view name) {
    if (name.empty()) return false;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("/\\", start);
        // A separator at the end names a directory, as a ZIP names one.
        if (end == std::string_view::npos && start > 0 && start == name.size()) return true;
        if (!IsPlainPart(name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)))
            return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::string NormalizeMemberName(std::string_view name) {
    std::string normalized(name);
    for (char& c : normalized) {
        if (c == '/') c = '\\';
        else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return normalized;
}

ScanEnd HowScanEnded(const ZipArchive& archive) { return archive.scanEnd; }

size_t MemberCount(const ZipArchive& archive) { return archive.members.size(); }

std::string MemberName(const ZipArchive& archive, size_t k) {
    return k < archive.members.size() ? archive.members[k].name : std::string();
}

void CloseAllArchives() { RegisteredArchives.clear(); }

const std::vector<std::string>& LooseFilesOpened() { return LooseNames; }

bool IsLooseFileCandidate(const char* name) {
    return *name != '\0' && IsPlainRelativeName(name) && core::IsVisibleRegularFile(name);
}

std::string ArchiveErrorText(int code) {
    const char* text = nullptr;
    switch (code) {
        case 0: text = "no error"; break;
        case kErrNotOpen: text = "not open"; break;
        case kErrNoMemory: text = "out of memory"; break;
        case kErrBadSignature: text = "not a ZIP local header"; break;
        case kErrFieldTooLong: text = "name or extra field longer than 255 bytes"; break;
        case kErrInputExhausted: text = "compressed data ends early"; break;
        case kErrInvalidData: text = "damaged data (invalid deflate stream or CRC mismatch)"; break;
        case kErrUnsupportedMethod: text = "unsupported compression method"; break;
        case kErrNotRegularFile: text = "not a regular file"; break;
        case kErrBadName: text = "not a plain file name"; break;
        default: text = std::strerror(code); break;
    }
    return text;
}

std::string DescribeArchiveError(int code) {
    return ArchiveErrorText(code) + " (archive error " + std::to_string(code) + ")";
}

}  // namespace archive
