// Reads a 4 MiB deflated member whole and in 64 sequential pieces, and
// decodes the same data with zlib's own uncompress, then prints the times,
// the pieces/whole ratio (goal <= 1.3) and the whole read's throughput
// relative to uncompress (goal >= 0.8). CPU time, best and median of 31 runs each.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace {

constexpr uint32_t kMemberSize = 4u << 20;
// Must divide kMemberSize exactly, or the tail of the member would stay unread: 4194304 / 64 gives
// pieces of 65536 bytes.
constexpr int kPieces = 64;
constexpr int kRuns = 31;

std::vector<uint8_t> SampleData() {
    // Texture-like bytes: smooth gradients with noise, compresses about 3:1.
    std::vector<uint8_t> data(kMemberSize);
    // The fixed seed makes the same bytes on every run, so results of separate runs can be
    // compared.
    uint32_t x = 12345;
    for (uint32_t i = 0; i < kMemberSize; ++i) {
        x = x * 1103515245u + 12345u;
        // Each gradient value lasts three bytes, and every eighth byte gains 0 to 7 from the top
        // three bits of x. The cast wraps sums above 255, so 255 + 7 becomes 6.
        data[i] = static_cast<uint8_t>((i / 3 % 256) + (i % 8 == 0 ? (x >> 29) : 0));
    }
    return data;
}

// Compresses in a single deflate call, which can finish because deflateBound sizes the buffer for
// the worst case. Negative window bits give a bare deflate stream, as a zip member stores it;
// positive ones add the zlib header and checksum that uncompress expects.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data, int windowBits) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&s, data.size()));
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Appends the low bytes of the value in little-endian order, as zip headers need: 20 in 2 bytes
// becomes 14 00 in hex.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> OneMemberArchive(const std::vector<uint8_t>& data, const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> zip;
    Put(zip, 0x04034B50, 4);
    Put(zip, 20, 2);
    Put(zip, 0, 2);
    Put(zip, 8, 2);
    Put(zip, 0, 4);
    // The checksum covers the uncompressed data; the compressed size then comes before the
    // uncompressed one.
    Put(zip, static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))), 4);
    Put(zip, static_cast<uint32_t>(raw.size()), 4);
    Put(zip, static_cast<uint32_t>(data.size()), 4);
    Put(zip, 7, 2);  // name length
    Put(zip, 0, 2);  // extra length
    // The name must be as long as the length field says, 7 bytes, because the member's data starts
    // right after it.
    for (char c : std::string("big.bin")) zip.push_back(static_cast<uint8_t>(c));
    zip.insert(zip.end(), raw.begin(), raw.end());
    Put(zip, 0x02014B50, 4);
    return zip;
}

// CPU time of this process: the machine is shared, and wall time would
// measure the other jobs as much as the decoder.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Timing {
    double best;    // interference from other jobs only ever adds time
    double median;
};

Timing TimeRuns(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        double start = CpuSeconds();
        work();
        times.push_back(CpuSeconds() - start);
    }
    std::sort(times.begin(), times.end());
    // With 31 sorted times, index 15 is the true median, with 15 times on either side.
    return {times.front(), times[times.size() / 2]};
}

// Opens the member afresh on each call, so every run decodes from the first byte. The buffer must
// hold kMemberSize bytes. A failed read ends the loop, but the member is still closed.
bool ReadMemberInPieces(std::vector<uint8_t>& out, int pieces) {
    archive::ArchiveFile file;
    archive::OpenMember(file, "big.bin");
    uint32_t step = kMemberSize / static_cast<uint32_t>(pieces);
    bool ok = file.IsOpen();
    for (int i = 0; i < pieces && ok; ++i) {
        archive::ReadMember(file, out.data() + i * step, static_cast<int32_t>(step));
        ok = archive::ArchiveError == 0;
    }
    archive::CloseMember(file);
    return ok;
}

}  // namespace

int main() {
    std::vector<uint8_t> data = SampleData();
    std::vector<uint8_t> raw = Deflate(data, -MAX_WBITS);
    std::vector<uint8_t> wrapped = Deflate(data, MAX_WBITS);
    // The process id keeps benchmarks running at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("quorvel-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "bench.zip").string();
    {
        std::vector<uint8_t> zip = OneMemberArchive(data, raw);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(zip.data(), 1, zip.size(), f) != zip.size()) return 1;
        // Closing flushes the buffered bytes, so the archive is complete on disk before
        // OpenArchive reads it.
        std::fclose(f);
    }
    if (!archive::OpenArchive(path.c_str())) return 1;

    std::vector<uint8_t> out(kMemberSize);
    bool ok = true;
    // The read stands before "&& ok" so that it still runs after an earlier failure, and one
    // failure keeps ok false. Comparing the bytes afterwards keeps that cost out of the times.
    Timing whole = TimeRuns([&] { ok = ReadMemberInPieces(out, 1) && ok; });
    ok = ok && out == data;
    Timing pieces = TimeRuns([&] { ok = ReadMemberInPieces(out, kPieces) && ok; });
    ok = ok && out == data;
    Timing zlib = TimeRuns([&] {
        // uncompress takes the buffer's capacity in size and overwrites it with the decoded
        // length, so it is set again for each run.
        uLongf size = kMemberSize;
        ok = uncompress(out.data(), &size, wrapped.data(), wrapped.size()) == Z_OK && ok;
    });
    archive::CloseAllArchives();
    std::filesystem::remove_all(dir);
    // Checked after the clean-up, so the temporary directory is gone even when decoding failed.
    if (!ok) {
        std::fprintf(stderr, "archive_bench: decoded bytes differ from the source\n");
        return 1;
    }
    double mib = kMemberSize / 1048576.0;
    std::printf("member: %.1f MiB deflated to %.2f MiB; CPU time, best and median of %d runs\n", mib,
                raw.size() / 1048576.0, kRuns);
    std::printf("whole read:       %7.3f ms  (median %7.3f)  %6.1f MiB/s\n", whole.best * 1e3, whole.median * 1e3,
                mib / whole.best);
    std::printf("%d pieces:        %7.3f ms  (median %7.3f)\n", kPieces, pieces.best * 1e3, pieces.median * 1e3);
    std::printf("zlib uncompress:  %7.3f ms  (median %7.3f)  %6.1f MiB/s\n", zlib.best * 1e3, zlib.median * 1e3,
                mib / zlib.best);
    std::printf("ratio pieces/whole:      %.3f  (median %.3f)  goal <= 1.3\n", pieces.best / whole.best,
                pieces.median / whole.median);
    // Both decode the same number of bytes, so the throughput ratio is the inverse ratio of the
    // times: 9 ms for zlib against 10 ms for the whole read gives 0.9. The goals are just printed;
    // missing one does not change the exit code.
    std::printf("throughput whole/zlib:   %.3f  (median %.3f)  goal >= 0.8\n", zlib.best / whole.best,
                zlib.median / whole.median);
    return 0;
}
