// Deflated members: zlib's raw inflate (window bits -15) fed from the archive
// file in 4096-byte pulls. The decoder lives in the ArchiveFile between reads:
// a read that starts where the previous one ended continues the decode, any
// other read starts again at the member's first compressed byte and discards
// the output before its range.
#include <zlib.h>

#include <algorithm>
#include <new>

#include "archive/archive_internal.h"

namespace archive {

namespace {
constexpr size_t kInputBlock = 4096;
constexpr uint32_t kWindowSize = 32768;  // output discarded before the range, one window at a time
}  // namespace

struct MemberDecoder {
    z_stream stream{};
    bool initialised = false;
    bool streamEnded = false;
    uint64_t pulled = 0;     // compressed bytes read from the archive so far
    uint32_t produced = 0;   // uncompressed bytes decoded so far
    uint32_t crc = 0;        // CRC-32 of those bytes
    uint8_t input[kInputBlock];
    std::unique_ptr<uint8_t[]> window;

    ~MemberDecoder() {
        if (initialised) inflateEnd(&stream);
    }
};

void MemberDecoderDeleter::operator()(MemberDecoder* decoder) const { delete decoder; }

namespace {

// Makes file.decoder ready to produce byte 0 of the member.
int StartDecode(ArchiveFile& file) {
    if (!file.decoder) {
        file.decoder.reset(new (std::nothrow) MemberDecoder);
        if (!file.decoder) return kErrNoMemory;
    }
    MemberDecoder& d = *file.decoder;
    int ret = d.initialised ? inflateReset(&d.stream) : inflateInit2(&d.stream, -MAX_WBITS);
    if (ret != Z_OK) {
        file.decoder.reset();
        return ret == Z_MEM_ERROR ? kErrNoMemory : kErrInvalidData;
    }
    d.initialised = true;
    d.streamEnded = false;
    d.pulled = 0;
    d.produced = 0;
    d.crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    d.stream.avail_in = 0;
    return 0;
}

// Pulls the next block of compressed input. The last block may reach past
// the member into the following archive bytes; the decoder stops at the end
// of its stream and never uses them.
int PullInput(const ArchiveFile& file, MemberDecoder& d) {
    if (d.pulled > uint64_t{file.compressedSize} + 2) return kErrInputExhausted;
    long long got = ReadAt(file.archive->file, d.input, kInputBlock, file.dataOffset + d.pulled);
    if (got <= 0) return kErrInputExhausted;
    d.pulled += static_cast<uint64_t>(got);
    d.stream.next_in = d.input;
    d.stream.avail_in = static_cast<uInt>(got);
    return 0;
}

// Decodes up to `want` bytes into `out`; *got is what was produced. Stops
// early, with status 0, only when the stream ends.
int DecodeInto(const ArchiveFile& file, MemberDecoder& d, uint8_t* out, uint32_t want, uint32_t* got) {
    d.stream.next_out = out;
    d.stream.avail_out = want;
    int status = 0;
    while (d.stream.avail_out > 0 && !d.streamEnded) {
        if (d.stream.avail_in == 0) {
            status = PullInput(file, d);
            if (status != 0) break;
        }
        int ret = inflate(&d.stream, Z_NO_FLUSH);
        if (ret == Z_STREAM_END) {
            d.streamEnded = true;
        } else if (ret == Z_MEM_ERROR) {
            status = kErrNoMemory;
            break;
        } else if (ret != Z_OK && !(ret == Z_BUF_ERROR && d.stream.avail_in == 0)) {
            status = kErrInvalidData;
            break;
        }
    }
    *got = want - d.stream.avail_out;
    d.crc = static_cast<uint32_t>(crc32(d.crc, out, *got));
    d.produced += *got;
    return status;
}

// Decodes and throws away output until the decoder reaches file.position.
int SkipTo(const ArchiveFile& file, MemberDecoder& d) {
    if (d.produced < file.position && !d.window) {
        d.window.reset(new (std::nothrow) uint8_t[kWindowSize]);
        if (!d.window) return kErrNoMemory;
    }
    while (d.produced < file.position) {
        uint32_t want = std::min(kWindowSize, file.position - d.produced);
        uint32_t got = 0;
        int status = DecodeInto(file, d, d.window.get(), want, &got);
        if (status != 0) return status;
        if (got < want) return kErrInputExhausted;  // stream ended before the range
    }
    return 0;
}

int DecodeRange(ArchiveFile& file, uint8_t* dest, uint32_t count, uint32_t* delivered) {
    if (!file.decoder || file.decoder->produced != file.position || !file.decoder->initialised) {
        int status = StartDecode(file);
        if (status != 0) return status;
    }
    MemberDecoder& d = *file.decoder;
    int status = SkipTo(file, d);
    if (status != 0) return status;
    status = DecodeInto(file, d, dest, count, delivered);
    if (status != 0) return status;
    // A stream that ends before the range is complete is damaged, not done.
    if (*delivered < count) return kErrInputExhausted;
    // The member's last byte: the whole member must match its recorded CRC.
    if (d.produced == file.uncompressedSize && d.crc != file.crc32) return kErrInvalidData;
    return 0;
}

}  // namespace

int InflateRange(ArchiveFile& file, uint8_t* dest, uint32_t count, uint32_t* delivered) {
    *delivered = 0;
    if (file.method != kMethodDeflated) return kErrUnsupportedMethod;
    int status = DecodeRange(file, dest, count, delivered);
    if (status != 0) file.decoder.reset();
    return status;
}

}  // namespace archive
