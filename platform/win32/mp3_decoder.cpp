// MP3 decoding with the system's MP3 codec through the Audio Compression
// Manager. The file is read whole at open (a few megabytes) and decoded in
// pieces as the sound output asks for them, through one or two conversion
// streams kept open: MP3 to PCM at the stream's own rate and channels, then,
// when that is not the output format, PCM to PCM (the system's converter
// resamples and duplicates mono into both channels).
#include "platform/mp3_decoder.h"

#include "core/regular_file.h"

#include <windows.h>

#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr size_t kInputBlock = 16384;

// One open conversion stream and the block of input it has not used yet.
struct AcmStage {
    HACMSTREAM stream = nullptr;
    ACMSTREAMHEADER header{};
    std::vector<uint8_t> in, out;
    size_t waiting = 0;  // bytes at the front of `in` not yet used
    bool done = false;   // no more output will come
};

}  // namespace

struct Mp3Stream {
    std::vector<uint8_t> file;  // the MP3 file, read whole
    size_t fileNext = 0;        // its bytes handed to the codec so far
    AcmStage decode;            // MP3 to PCM in the stream's own format
    bool resampling = false;
    AcmStage resample;          // that PCM to 16-bit stereo at the asked rate
    std::vector<uint8_t> pcm;   // decoded, waiting for the converter
    size_t pcmNext = 0;
    std::vector<uint8_t> ready; // in the output format, not yet handed out
    size_t readyNext = 0;
};

namespace {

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

// Opens a conversion stream with its buffers; false when the system has
// no converter between the two formats.
bool OpenStage(AcmStage& stage, const WAVEFORMATEX* from, WAVEFORMATEX* to) {
    if (acmStreamOpen(&stage.stream, nullptr, const_cast<WAVEFORMATEX*>(from), to, nullptr, 0, 0, 0) != 0) {
        stage.stream = nullptr;
        return false;
    }
    DWORD outputBlock = 0;
    acmStreamSize(stage.stream, static_cast<DWORD>(kInputBlock), &outputBlock, ACM_STREAMSIZEF_SOURCE);
    stage.in.assign(kInputBlock, 0);
    stage.out.assign(std::max<DWORD>(outputBlock, 65536), 0);
    stage.header.cbStruct = sizeof stage.header;
    stage.header.pbSrc = stage.in.data();
    stage.header.cbSrcLength = static_cast<DWORD>(stage.in.size());
    stage.header.pbDst = stage.out.data();
    stage.header.cbDstLength = static_cast<DWORD>(stage.out.size());
    acmStreamPrepareHeader(stage.stream, &stage.header, 0);
    return true;
}

void CloseStage(AcmStage& stage) {
    if (!stage.stream) return;
    stage.header.cbSrcLength = static_cast<DWORD>(stage.in.size());
    stage.header.cbDstLength = static_cast<DWORD>(stage.out.size());
    acmStreamUnprepareHeader(stage.stream, &stage.header, 0);
    acmStreamClose(stage.stream, 0);
    stage.stream = nullptr;
}

// One round of a conversion: tops the stage's block up from `input` (from
// `next` on, which advances), converts what the block holds and appends the
// result to `output`. `inputEnds`: nothing will follow what `input` holds.
void ConvertRound(AcmStage& stage, const std::vector<uint8_t>& input, size_t& next, bool inputEnds,
                  std::vector<uint8_t>& output) {
    if (stage.done) return;
    const size_t fresh = std::min(stage.in.size() - stage.waiting, input.size() - next);
    std::memcpy(stage.in.data() + stage.waiting, input.data() + next, fresh);
    next += fresh;
    stage.waiting += fresh;
    const bool last = inputEnds && next == input.size();
    stage.header.cbSrcLength = static_cast<DWORD>(stage.waiting);
    const DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | (last ? ACM_STREAMCONVERTF_END : 0);
    if (acmStreamConvert(stage.stream, &stage.header, flags) != 0) {
        stage.done = true;
        return;
    }
    output.insert(output.end(), stage.out.begin(), stage.out.begin() + stage.header.cbDstLengthUsed);
    const size_t used = std::min<size_t>(stage.header.cbSrcLengthUsed, stage.waiting);
    std::memmove(stage.in.data(), stage.in.data() + used, stage.waiting - used);
    stage.waiting -= used;
    // Done once everything was handed over and the codec gives no more;
    // stuck when a full block neither goes in nor comes out.
    if (last && stage.header.cbDstLengthUsed == 0) stage.done = true;
    if (used == 0 && stage.header.cbDstLengthUsed == 0 && stage.waiting == stage.in.size()) stage.done = true;
}

// Drops the front of `bytes` that has been used, once it is large.
void DropUsed(std::vector<uint8_t>& bytes, size_t& next) {
    if (next < (size_t{1} << 20)) return;
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(next));
    next = 0;
}

bool Finished(const Mp3Stream& stream) {
    return stream.decode.done && (!stream.resampling || stream.resample.done);
}

// Decodes the next piece of the file into `ready`.
void DecodeMore(Mp3Stream& stream) {
    if (!stream.resampling) {
        ConvertRound(stream.decode, stream.file, stream.fileNext, true, stream.ready);
        return;
    }
    const size_t before = stream.pcm.size();
    ConvertRound(stream.decode, stream.file, stream.fileNext, true, stream.pcm);
    // The converter is asked again only when it has something new to take,
    // or to finish once the decoding has.
    if (stream.pcm.size() > before || stream.pcmNext < stream.pcm.size() || stream.decode.done)
        ConvertRound(stream.resample, stream.pcm, stream.pcmNext, stream.decode.done, stream.ready);
    DropUsed(stream.pcm, stream.pcmNext);
}

void Release(Mp3Stream* stream) {
    CloseStage(stream->decode);
    CloseStage(stream->resample);
    delete stream;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& data, std::string& problem) {
    core::RegularFile file;
    if (!file.Open(path)) {
        problem = errno == 0 ? "not a regular file" : errno == ENOENT ? "missing" : CannotRead(errno);
        return false;
    }
    const uint64_t size = file.Size();
    if (size == 0) {
        problem = "empty";
        return false;
    }
    data.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < data.size()) {
        const long long got = file.ReadAt(data.data() + done, data.size() - done, done);
        if (got < 0) {
            problem = CannotRead(errno);
            return false;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    data.resize(done);
    return true;
}

// Opens the conversions for the file's format and decodes its first piece,
// to know that it decodes; "" or why it cannot be used.
std::string BeginDecoding(Mp3Stream& stream, long rate) {
    FrameHeader frame;
    if (!FindFirstFrame(stream.file, frame)) return "not an MP3 stream";
    MPEGLAYER3WAVEFORMAT mp3 = Mp3Format(frame);
    WAVEFORMATEX pcm = PcmFormat(frame.rate, frame.channels);
    if (!OpenStage(stream.decode, &mp3.wfx, &pcm)) return "cannot be read (no MP3 codec for it)";
    stream.resampling = frame.rate != rate || frame.channels != 2;
    WAVEFORMATEX wanted = PcmFormat(static_cast<int>(rate), 2);
    if (stream.resampling && !OpenStage(stream.resample, &pcm, &wanted))
        return "cannot be read (no converter to the output format)";
    while (stream.ready.empty() && !Finished(stream)) DecodeMore(stream);
    if (stream.ready.empty()) return "not an MP3 stream";
    return "";
}

}  // namespace

Mp3Stream* OpenMp3Stream(const char* path, long rate, std::string* problem) {
    auto* stream = new Mp3Stream;
    std::string why;
    if (ReadWholeFile(path, stream->file, why)) why = BeginDecoding(*stream, rate);
    if (problem) *problem = why;
    if (why.empty()) return stream;
    Release(stream);
    return nullptr;
}

size_t DecodeMp3(Mp3Stream* stream, uint8_t* out, size_t bytes) {
    while (stream->ready.size() - stream->readyNext < bytes && !Finished(*stream)) DecodeMore(*stream);
    const size_t count = std::min(bytes, stream->ready.size() - stream->readyNext);
    std::memcpy(out, stream->ready.data() + stream->readyNext, count);
    stream->readyNext += count;
    DropUsed(stream->ready, stream->readyNext);
    return count;
}

void CloseMp3Stream(Mp3Stream* stream) {
    if (stream) Release(stream);
}

}  // namespace platform
