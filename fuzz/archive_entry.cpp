// Feeds arbitrary bytes to the archive layer as a registered archive.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_internal.h"
#include "fuzz/fuzz_entries.h"

namespace fuzz {
namespace {

// A deflated member may expand about 1000-fold: stop reading a member after
// this much output so one input cannot take seconds.
constexpr uint32_t kReadLimit = 256u << 10;
constexpr int kMemberLimit = 64;

// The archive layer opens archives by path: the input lives in an anonymous
// in-memory file reached through /proc, so no disk file is written per run.
int InputFd() {
    static const int fd = memfd_create("quorvel-fuzz-archive", MFD_CLOEXEC);
    return fd;
}

std::string InputPath() { return "/proc/self/fd/" + std::to_string(InputFd()); }

bool StoreInput(const uint8_t* data, size_t size) {
    if (InputFd() < 0 || ftruncate(InputFd(), 0) != 0) return false;
    size_t done = 0;
    while (done < size) {
        ssize_t put = pwrite(InputFd(), data + done, size - done, static_cast<off_t>(done));
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// Reads the member called `name` into `out` (kReadLimit bytes) in pieces of
// growing size; `first` is the size of the first piece. Returns the number of
// bytes delivered.
uint32_t ReadInPieces(const std::string& name, uint32_t first, uint8_t* out) {
    archive::ArchiveFile file;
    archive::OpenMember(file, name.c_str());
    uint32_t size = std::min<uint32_t>(static_cast<uint32_t>(std::max(archive::MemberSize(file), 0)), kReadLimit);
    uint32_t piece = std::max<uint32_t>(first, 1);
    while (file.IsOpen() && file.position < size) {
        uint32_t before = file.position;
        uint32_t count = std::min(piece, size - before);
        archive::ReadMember(file, out + before, static_cast<int32_t>(count));
        if (archive::ArchiveError != 0 || file.position == before) break;
        piece = piece * 3 + 1;
    }
    uint32_t delivered = std::min(file.position, size);
    archive::CloseMember(file);
    archive::CloseMember(file);  // a second close reports "not open" and does nothing
    return delivered;
}

}  // namespace

archive::ZipArchive* RegisterInputArchive(const uint8_t* data, size_t size) {
    if (!StoreInput(data, size)) return nullptr;
    return archive::OpenArchive(InputPath().c_str());
}

void FeedArchive(const uint8_t* data, size_t size) {
    archive::ZipArchive* zip = RegisterInputArchive(data, size);
    if (zip != nullptr) {
        std::vector<std::string> names;
        for (const archive::ArchiveMember& member : zip->members) {
            if (static_cast<int>(names.size()) == kMemberLimit) break;
            names.push_back(member.name);
        }
        // Allocated once: the reads themselves are what is being tested.
        static std::vector<uint8_t> whole(kReadLimit), pieces(kReadLimit);
        for (const std::string& name : names) {
            uint32_t wholeSize = ReadInPieces(name, kReadLimit, whole.data());
            uint32_t piecesSize = ReadInPieces(name, 1 + static_cast<uint32_t>(name.size()) * 97, pieces.data());
            // Bytes delivered by both must agree.
            uint32_t common = std::min(wholeSize, piecesSize);
            if (!std::equal(whole.begin(), whole.begin() + common, pieces.begin())) __builtin_trap();
        }
    }
    archive::CloseAllArchives();
}

}  // namespace fuzz
