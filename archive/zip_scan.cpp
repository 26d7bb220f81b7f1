// The member scan: walks the ZIP local file headers from the start of the
// archive, one after the other, until the first central-directory header.
// The central directory, the end record and data descriptors are never read.
#include <cerrno>
#include <new>

#include "archive/archive_internal.h"

namespace archive {
namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr size_t kLocalHeaderRest = 26;  // header bytes after the signature
constexpr uint32_t kMaxFieldLength = 255;

enum class HeaderOutcome { Member, End, Error };

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Reads exactly `count` bytes at *offset and advances it. A read that fails
// leaves its errno in *error; a file that ends too soon is a bad record.
bool ReadExactly(const ZipArchive& archive, void* dest, size_t count, uint64_t* offset, int* error) {
    long long got = ReadAt(archive.file, dest, count, *offset);
    if (got < 0) {
        *error = errno ? errno : kErrBadSignature;
        return false;
    }
    if (static_cast<size_t>(got) != count) {
        *error = kErrBadSignature;
        return false;
    }
    *offset += count;
    return true;
}

// Reads one record at *offset. On a member, fills `member` and leaves *offset
// at its first data byte.
HeaderOutcome ReadLocalHeader(const ZipArchive& archive, uint64_t* offset, ArchiveMember* member,
                              int* error) {
    uint8_t signature[4];
    if (!ReadExactly(archive, signature, sizeof signature, offset, error)) return HeaderOutcome::Error;
    uint32_t value = Le32(signature);
    if (value == kCentralHeaderSignature) return HeaderOutcome::End;
    if (value != kLocalHeaderSignature) {
        *error = kErrBadSignature;
        return HeaderOutcome::Error;
    }

    uint8_t rest[kLocalHeaderRest];
    if (!ReadExactly(archive, rest, sizeof rest, offset, error)) return HeaderOutcome::Error;
    // Offsets below are relative to the signature: field at offset k is rest[k - 4].
    member->method = Le16(rest + 4);
    member->crc32 = Le32(rest + 10);
    member->compressedSize = Le32(rest + 14);
    member->uncompressedSize = Le32(rest + 18);
    uint16_t nameLength = Le16(rest + 22);
    uint16_t extraLength = Le16(rest + 24);

    if (nameLength > kMaxFieldLength) {
        *error = kErrFieldTooLong;
        return HeaderOutcome::Error;
    }
    char name[kMaxFieldLength];
    if (!ReadExactly(archive, name, nameLength, offset, error)) return HeaderOutcome::Error;
    member->name.assign(name, nameLength);

    if (extraLength > kMaxFieldLength) {
        *error = kErrFieldTooLong;
        return HeaderOutcome::Error;
    }
    uint8_t extra[kMaxFieldLength];
    if (!ReadExactly(archive, extra, extraLength, offset, error)) return HeaderOutcome::Error;
    member->dataOffset = *offset;
    return HeaderOutcome::Member;
}

}  // namespace

int ScanArchive(ZipArchive& archive) {
    uint64_t offset = 0;
    archive.scanEnd = ScanEnd::BadRecord;
    for (;;) {
        // The next record must start inside the file; sizes come from the
        // archive and may point anywhere (a data-descriptor member has size 0).
        if (offset + 4 > archive.fileSize) {
            // Ending right after a member's data (or inside the signature that
            // follows) leaves every member whole: only the central directory
            // is missing.
            if (!archive.members.empty())
                archive.scanEnd = offset <= archive.fileSize ? ScanEnd::FileEnd : ScanEnd::DataPastFileEnd;
            return kErrBadSignature;
        }
        ArchiveMember member;
        int error = 0;
        HeaderOutcome outcome = ReadLocalHeader(archive, &offset, &member, &error);
        if (outcome == HeaderOutcome::End) {
            archive.scanEnd = ScanEnd::CentralDirectory;
            return 0;
        }
        if (outcome == HeaderOutcome::Error) return error;
        member.normalizedName = NormalizeMemberName(member.name);
        try {
            archive.members.push_back(std::move(member));
        } catch (const std::bad_alloc&) {
            return kErrNoMemory;
        }
        offset = archive.members.back().dataOffset + archive.members.back().compressedSize;
    }
}

}  // namespace archive
