// Reading asset files by name: a loose file in the current directory first,
// otherwise a member of a registered ZIP archive (stored or deflated).
// Operations never stop the program; they record a code in ArchiveError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace archive {

struct ZipArchive;

// Codes left in ArchiveError (besides 0 and the operating system's errno values).
inline constexpr int kErrNotFound = 2;
inline constexpr int kErrNotOpen = 103;
inline constexpr int kErrNoMemory = 257;
inline constexpr int kErrBadSignature = 259;
inline constexpr int kErrFieldTooLong = 260;
inline constexpr int kErrInputExhausted = 262;
inline constexpr int kErrInvalidData = 263;
inline constexpr int kErrUnsupportedMethod = 264;

extern int ArchiveError;

struct ArchiveFile {
    enum class Source { Closed, DiskFile, ArchiveMember };
    std::string name;
    Source source = Source::Closed;
    int fd = -1;                        // disk file
    ZipArchive* archive = nullptr;      // archive member
    uint16_t method = 0;
    uint32_t dataOffset = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t crc32 = 0;
    uint32_t position = 0;              // uncompressed bytes delivered so far
    void* decoder = nullptr;            // kept between in-order reads of a deflated member

    bool IsOpen() const { return source != Source::Closed; }
};

// Registers the ZIP file at `path`; returns nullptr when it cannot be opened.
ZipArchive* OpenArchive(const char* path);
void OpenMember(ArchiveFile& file, const char* name);
int32_t MemberSize(const ArchiveFile& file);
void ReadMember(ArchiveFile& file, void* dest, int32_t count);
void CloseMember(ArchiveFile& file);

// "/" becomes "\", a..z become A..Z, every other byte stays; the length is kept.
std::string NormalizeMemberName(std::string_view name);

// Unregisters and closes every archive (process exit, tests).
void CloseAllArchives();

}  // namespace archive
