// Reading an asset file array by array, with every count checked against
// the bytes the file still holds before anything is allocated. The first
// problem is kept and reported once, in one line naming the file.
#pragma once

#include "archive/archive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct MemberReader {
    archive::ArchiveFile file;
    std::string name;
    int64_t remaining = 0;     // bytes of the file not read yet
    std::string problem;       // empty while all is well
};

// Opens the file; a missing file sets the problem "missing".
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

template <typename T>
bool ReadArray(MemberReader& reader, std::vector<T>& items, int32_t count, const char* what) {
    if (!CountFits(reader, count, int64_t(sizeof(T)), what)) return false;
    items.assign(size_t(count), T{});
    return ReadBytes(reader, items.data(), int64_t(count) * int64_t(sizeof(T)));
}

}  // namespace assets
