/*
 * Reads an asset file against a byte budget and turns the first failure into one lasting message.
 * OpenForReading sets the budget, ReadBytes spends it, and CountFits compares a count with it
 * without spending. Once a problem is recorded, reads and count checks fail at once, so callers
 * can chain them and test just the result. FinishReading comes last, to close the file and print
 * the message.
 */
#include "assets/member_reader.h"

#include <bit>
#include <cstdint>
#include <cstdio>

namespace assets {

// The asset formats are little-endian and are read straight into memory.
static_assert(std::endian::native == std::endian::little);

bool OpenForReading(MemberReader& reader, const char* name) {
    reader.name = name ? name : "";
    reader.problem.clear();
    archive::OpenMember(reader.file, reader.name.c_str());
    if (!reader.file.IsOpen()) {
        const int code = archive::ArchiveError;
        if (code == archive::kErrNotFound) return Refuse(reader, "missing");
        if (code == archive::kErrBadName) return Refuse(reader, archive::ArchiveErrorText(code));
        return Refuse(reader, "unreadable: " + archive::DescribeArchiveError(code));
    }
    reader.remaining = archive::DeliverableSize(reader.file);
    return true;
}

bool Refuse(MemberReader& reader, std::string problem) {
    if (reader.problem.empty()) reader.problem = std::move(problem);
    return false;
}

bool ReadBytes(MemberReader& reader, void* dest, int64_t size) {
    if (!reader.problem.empty()) return false;
    if (size > reader.remaining) {
        // With 8 bytes left, a request for 12 is refused whole as "ends 4 bytes early"; dest stays
        // untouched.
        return Refuse(reader, "ends " + std::to_string(size - reader.remaining) +
                                  " bytes early");
    }
    archive::ReadMember(reader.file, dest, static_cast<int32_t>(size));
    if (archive::ArchiveError != 0)
        return Refuse(reader, "unreadable: " + archive::DescribeArchiveError(archive::ArchiveError));
    // Spent only after a successful read, so later checks see what is really left.
    reader.remaining -= size;
    return true;
}

bool ReadInt32(MemberReader& reader, int32_t& value) { return ReadBytes(reader, &value, 4); }

bool ReadByte(MemberReader& reader, uint8_t& value) { return ReadBytes(reader, &value, 1); }

bool CountFits(MemberReader& reader, int32_t count, int64_t itemSize, const char* what) {
    if (!reader.problem.empty()) return false;
    // Set before the checks, so that WithMemoryGuard can name this count if the allocation that
    // follows fails.
    reader.lastCount = std::to_string(count) + " " + what;
    if (count < 0) return Refuse(reader, reader.lastCount);
    // itemSize can itself come from another count in the file, and
    // count * itemSize may not fit in 64 bits.
    int64_t need = 0;
    const bool beyond = __builtin_mul_overflow(static_cast<int64_t>(count), itemSize, &need);
    // Ten 12-byte faces need 120 bytes and are refused with 100 left. A negative itemSize would
    // give a negative need that passes the comparison, hence its own test.
    if (beyond || need > reader.remaining || (count > 0 && itemSize < 0)) {
        const std::string needText = beyond ? "more than " + std::to_string(INT64_MAX) : std::to_string(need);
        return Refuse(reader, std::to_string(count) + " " + what + " need " + needText + " bytes, " +
                                  std::to_string(reader.remaining) + " left");
    }
    return true;
}

bool FinishReading(MemberReader& reader) {
    // The mesh loaders may have closed the file already.
    if (reader.file.IsOpen()) archive::CloseMember(reader.file);
    if (reader.problem.empty()) return true;
    std::fprintf(stderr, "quorvel: assets: %s: %s\n", reader.name.c_str(), reader.problem.c_str());
    return false;
}

}  // namespace assets
