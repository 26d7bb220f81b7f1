// Internals shared by the archive layer's files: the registered archive, its
// member table, the local-header walk and the deflate decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace archive {

struct ArchiveMember {
    std::string name;            // exactly as stored, 0..255 bytes
    std::string normalizedName;  // NormalizeMemberName(name), kept for lookups
    uint16_t method = 0;
    uint64_t dataOffset = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t crc32 = 0;
};

struct ZipArchive {
    core::RegularFile file;      // open for the life of the archive
    uint64_t fileSize = 0;
    std::vector<ArchiveMember> members;
    ScanEnd scanEnd = ScanEnd::CentralDirectory;
};

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;

// Opens the ZIP file at `path` and walks its members, without registering
// it; nullptr when it cannot be opened. ArchiveError holds the open's
// error, or the walk's (the members found before the damage are kept).
std::shared_ptr<ZipArchive> LoadArchive(const char* path);

// Points `file` at the start of `member` of `zip`, to be read with ReadMember.
void AttachMember(ArchiveFile& file, const std::shared_ptr<ZipArchive>& zip, const ArchiveMember& member);

// Walks the local headers from offset 0 and fills archive.members and
// archive.scanEnd. Returns 0, kErrBadSignature, kErrFieldTooLong,
// kErrNoMemory or an errno value.
int ScanArchive(ZipArchive& archive);

// Reads up to `count` bytes at `offset`, retrying short and interrupted reads.
// Returns the bytes delivered, or -1 with errno set.
long long ReadAt(const core::RegularFile& file, void* dest, size_t count, uint64_t offset);

// Delivers uncompressed bytes file.position .. position + count - 1 of a
// deflated member into dest. `count` is already clipped to the member's size
// and is at least 1. Returns 0 or an archive error code; *delivered is set to
// the number of bytes written to dest.
int InflateRange(ArchiveFile& file, uint8_t* dest, uint32_t count, uint32_t* delivered);

}  // namespace archive
