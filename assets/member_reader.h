// Reading an asset file array by array, with every count checked against
// the bytes the file still holds before anything is allocated. The first
// problem is kept and reported once, in one line naming the file.
#pragma once

#include "archive/archive.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace assets {

struct MemberReader {
    archive::ArchiveFile file;
    std::string name;
    int64_t remaining = 0;     // bytes the file can still deliver
    std::string problem;       // empty while all is well
    std::string lastCount;     // the count checked last ("1074 vertices"), for messages
};

// Opens the file; a missing file sets the problem "missing", one that is
// there but cannot be opened says why. `remaining` starts at what the file
// can deliver (archive::DeliverableSize), not what an archive header claims.
bool OpenForReading(MemberReader& reader, const char* name);
// Records a problem (the first one wins) and returns false.
bool Refuse(MemberReader& reader, std::string problem);
// Reads `size` bytes into dest, or records a problem when the file is too
// short or the archive cannot deliver them.
bool ReadBytes(MemberReader& reader, void* dest, int64_t size);
bool ReadInt32(MemberReader& reader, int32_t& value);
bool ReadByte(MemberReader& reader, uint8_t& value);

// Checks that `count` items of `itemSize` bytes fit in what is left of the
// file (what = "vertices", "faces", ...), then reads them into `items`.
template <typename T>
bool ReadArray(MemberReader& reader, std::vector<T>& items, int32_t count, const char* what);
// Only the check of ReadArray, for allocating before reading.
bool CountFits(MemberReader& reader, int32_t count, int64_t itemSize, const char* what);

// Closes the file; prints the problem, if any, and returns true when there was none.
bool FinishReading(MemberReader& reader);

// Runs `read`; when memory for what the file holds cannot be obtained, the
// file is refused ("not enough memory for 1074 vertices") instead of the
// program ending.
template <typename Read>
bool WithMemoryGuard(MemberReader& reader, Read read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return Refuse(reader, "not enough memory for " + reader.lastCount);
    }
}

template <typename T>
bool ReadArray(MemberReader& reader, std::vector<T>& items, int32_t count, const char* what) {
    if (!CountFits(reader, count, int64_t(sizeof(T)), what)) return false;
    items.assign(size_t(count), T{});
    return ReadBytes(reader, items.data(), int64_t(count) * int64_t(sizeof(T)));
}

}  // namespace assets
