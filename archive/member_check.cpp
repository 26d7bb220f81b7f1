// Checking a whole archive before it is trusted: every member read from
// its first byte to its last and held against its recorded CRC-32 (a
// stored member's CRC is not checked by a normal read, a deflated one's
// only once its last byte is read).
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "archive/archive_internal.h"

namespace archive {

namespace {

constexpr uint32_t kBlock = 1 << 16;

// 0 when the member reads whole and matches its CRC-32, else the error code.
int CheckMember(const std::shared_ptr<ZipArchive>& zip, const ArchiveMember& member) {
    ArchiveFile file;
    file.name = member.name;
    AttachMember(file, zip, member);
    std::vector<uint8_t> block(kBlock);
    uLong crc = crc32(0L, Z_NULL, 0);
    while (file.position < member.uncompressedSize) {
        const uint32_t before = file.position;
        ReadMember(file, block.data(), static_cast<int32_t>(std::min(kBlock, member.uncompressedSize - before)));
        if (ArchiveError != 0) return ArchiveError;
        const uint32_t got = file.position - before;
        if (got == 0) return kErrInputExhausted;
        crc = crc32(crc, block.data(), got);
    }
    return static_cast<uint32_t>(crc) == member.crc32 ? 0 : kErrInvalidData;
}

}  // namespace

std::optional<MemberDamage> FindDamagedMember(const char* path) {
    const std::shared_ptr<ZipArchive> zip = LoadArchive(path);
    if (!zip) return std::nullopt;
    const int walk = ArchiveError;
    for (const ArchiveMember& member : zip->members) {
        const int problem = CheckMember(zip, member);
        if (problem != 0) return MemberDamage{member.name, DescribeArchiveError(problem)};
    }
    ArchiveError = 0;
    // A file without a single member is no damaged archive but another file.
    if (zip->scanEnd == ScanEnd::CentralDirectory || zip->members.empty()) return std::nullopt;
    // Every member found is whole, but the walk stopped short of the
    // central directory: what followed is lost.
    const size_t count = zip->members.size();
    const std::string where = "after member " + std::to_string(count) + " (" + zip->members.back().name + ")";
    const std::string problem =
        walk != 0 ? ArchiveErrorText(walk) : "the file ends where the central directory should begin";
    return MemberDamage{"", where + ": " + problem};
}

}  // namespace archive
