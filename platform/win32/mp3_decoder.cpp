// MP3 decoding with the system's MP3 codec through the Audio Compression
// Manager. The file is read whole and converted at open, in blocks: MP3 to
// PCM at the stream's own rate and channels, then, when that is not the
// output format, PCM to PCM (the system's converter resamples and
// duplicates mono into both channels). Decoding then hands out the result.
#include "platform/mp3_decoder.h"

#include "core/regular_file.h"

#include <windows.h>

#include <io.h>
#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

struct Mp3Stream {
    std::vector<uint8_t> pcm;  // 16-bit stereo at the asked rate
    size_t next = 0;
};

namespace {

constexpr size_t kInputBlock = 16384;

std::string CannotRead(int error) { return std::string("cannot be read (") + std::strerror(error) + ")"; }

struct FrameHeader {
    int rate = 0;
    int channels = 0;
    int bitrateKbps = 0;
    int frameBytes = 0;
};

// Reads the MPEG audio layer III frame header at `p`; false when it is not one.
bool ParseFrameHeader(const uint8_t* p, FrameHeader& frame) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int version = (p[1] >> 3) & 3;  // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    const int layer = (p[1] >> 1) & 3;    // 1 layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    static const int kBitrates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kBitrates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int kRates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    frame.bitrateKbps = mpeg1 ? kBitrates1[bitrateIndex] : kBitrates2[bitrateIndex];
    frame.rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    frame.channels = (p[3] >> 6) == 3 ? 1 : 2;
    const int padding = (p[2] >> 1) & 1;
    frame.frameBytes = (mpeg1 ? 144000 : 72000) * frame.bitrateKbps / frame.rate + padding;
    return true;
}

// The first frame: past an ID3v2 tag, the first header followed by another.
bool FindFirstFrame(const std::vector<uint8_t>& data, FrameHeader& frame) {
    size_t at = 0;
    if (data.size() >= 10 && std::memcmp(data.data(), "ID3", 3) == 0)
        at = 10 + ((data[6] & 0x7Fu) << 21 | (data[7] & 0x7Fu) << 14 | (data[8] & 0x7Fu) << 7 | (data[9] & 0x7Fu));
    for (; at + 4 <= data.size(); ++at) {
        if (!ParseFrameHeader(&data[at], frame)) continue;
        FrameHeader next;
        const size_t following = at + static_cast<size_t>(frame.frameBytes);
        if (following + 4 > data.size() || ParseFrameHeader(&data[following], next)) return true;
    }
    return false;
}

WAVEFORMATEX PcmFormat(int rate, int channels) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(2 * channels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

MPEGLAYER3WAVEFORMAT Mp3Format(const FrameHeader& frame) {
    MPEGLAYER3WAVEFORMAT format{};
    format.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    format.wfx.nChannels = static_cast<WORD>(frame.channels);
    format.wfx.nSamplesPerSec = static_cast<DWORD>(frame.rate);
    format.wfx.nAvgBytesPerSec = static_cast<DWORD>(frame.bitrateKbps * 1000 / 8);
    format.wfx.nBlockAlign = 1;
    format.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    format.wID = MPEGLAYER3_ID_MPEG;
    format.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    format.nBlockSize = static_cast<WORD>(frame.frameBytes);
    format.nFramesPerBlock = 1;
    format.nCodecDelay = 1393;
    return format;
}

// Runs `input` through one conversion stream, block by block; false when
// the stream cannot be opened.
bool Convert(const WAVEFORMATEX* from, WAVEFORMATEX* to, const std::vector<uint8_t>& input,
             std::vector<uint8_t>& output) {
    HACMSTREAM stream = nullptr;
    if (acmStreamOpen(&stream, nullptr, const_cast<WAVEFORMATEX*>(from), to, nullptr, 0, 0, 0) != 0) return false;
    DWORD outputBlock = 0;
    acmStreamSize(stream, static_cast<DWORD>(kInputBlock), &outputBlock, ACM_STREAMSIZEF_SOURCE);
    std::vector<uint8_t> in(kInputBlock), out(std::max<DWORD>(outputBlock, 65536));
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof header;
    header.pbSrc = in.data();
    header.cbSrcLength = static_cast<DWORD>(in.size());
    header.pbDst = out.data();
    header.cbDstLength = static_cast<DWORD>(out.size());
    acmStreamPrepareHeader(stream, &header, 0);
    size_t taken = 0;    // input bytes handed to the codec
    size_t waiting = 0;  // bytes at the front of `in` not yet used
    for (;;) {
        const size_t fresh = std::min(in.size() - waiting, input.size() - taken);
        std::memcpy(in.data() + waiting, input.data() + taken, fresh);
        taken += fresh;
        waiting += fresh;
        const bool last = taken == input.size();
        header.cbSrcLength = static_cast<DWORD>(waiting);
        const DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | (last ? ACM_STREAMCONVERTF_END : 0);
        if (acmStreamConvert(stream, &header, flags) != 0) break;
        output.insert(output.end(), out.begin(), out.begin() + header.cbDstLengthUsed);
        const size_t used = std::min<size_t>(header.cbSrcLengthUsed, waiting);
        std::memmove(in.data(), in.data() + used, waiting - used);
        waiting -= used;
        // Done once everything was handed over and the codec gives no more;
        // stuck when a full block neither goes in nor comes out.
        if (last && header.cbDstLengthUsed == 0) break;
        if (used == 0 && header.cbDstLengthUsed == 0 && waiting == in.size()) break;
    }
    header.cbSrcLength = static_cast<DWORD>(in.size());
    header.cbDstLength = static_cast<DWORD>(out.size());
    acmStreamUnprepareHeader(stream, &header, 0);
    acmStreamClose(stream, 0);
    return true;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& data, std::string& problem) {
    struct stat info;
    const int fd = core::OpenRegularFile(path, info);
    if (fd < 0) {
        problem = errno == 0 ? "not a regular file" : errno == ENOENT ? "missing" : CannotRead(errno);
        return false;
    }
    if (info.st_size == 0) {
        _close(fd);
        problem = "empty";
        return false;
    }
    data.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < data.size()) {
        const long long got = core::ReadFileAt(fd, data.data() + done, data.size() - done, done);
        if (got < 0) {
            problem = CannotRead(errno);
            _close(fd);
            return false;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    data.resize(done);
    _close(fd);
    return true;
}

// Decodes the whole file to 16-bit PCM at its own rate and channels; ""
// or why it cannot be used.
std::string DecodeFile(const std::vector<uint8_t>& file, FrameHeader& frame, std::vector<uint8_t>& decoded) {
    if (!FindFirstFrame(file, frame)) return "not an MP3 stream";
    MPEGLAYER3WAVEFORMAT mp3 = Mp3Format(frame);
    WAVEFORMATEX pcm = PcmFormat(frame.rate, frame.channels);
    if (!Convert(&mp3.wfx, &pcm, file, decoded)) return "cannot be read (no MP3 codec for it)";
    if (decoded.empty()) return "not an MP3 stream";
    return "";
}

}  // namespace

Mp3Stream* OpenMp3Stream(const char* path, long rate, std::string* problem) {
    std::string why;
    std::vector<uint8_t> file, decoded;
    FrameHeader frame;
    Mp3Stream* stream = nullptr;
    if (ReadWholeFile(path, file, why) && (why = DecodeFile(file, frame, decoded)).empty()) {
        stream = new Mp3Stream;
        WAVEFORMATEX source = PcmFormat(frame.rate, frame.channels);
        WAVEFORMATEX wanted = PcmFormat(static_cast<int>(rate), 2);
        if (frame.rate == rate && frame.channels == 2) {
            stream->pcm = std::move(decoded);
        } else if (!Convert(&source, &wanted, decoded, stream->pcm)) {
            delete stream;
            stream = nullptr;
            why = "cannot be read (no converter to the output format)";
        }
    }
    if (problem) *problem = why;
    return stream;
}

size_t DecodeMp3(Mp3Stream* stream, uint8_t* out, size_t bytes) {
    const size_t count = std::min(bytes, stream->pcm.size() - stream->next);
    std::memcpy(out, stream->pcm.data() + stream->next, count);
    stream->next += count;
    return count;
}

void CloseMp3Stream(Mp3Stream* stream) { delete stream; }

}  // namespace platform
