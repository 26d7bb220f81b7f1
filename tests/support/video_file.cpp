/*
 * Decodes a whole media file into memory: pictures as packed 24-bit RGB, sound as interleaved
 * 16-bit stereo, with codec names, colour tags and timing. DecodeVideoFile picks one video and one
 * audio stream and feeds each of their packets to its decoder; Drain passes the frames that come
 * out to TakeVideoFrame or TakeAudioFrame, which append to the result. Reader carries the FFmpeg
 * objects between these steps and frees them on every return. DecodeMp3File stands apart and uses
 * mpg123 alone.
 */
#include "tests/support/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <mpg123.h>

#include <algorithm>

namespace testsupport {

namespace {

// The libraries' state for one file, released when it goes.
struct Reader {
    AVFormatContext* file = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scale = nullptr;
    SwrContext* resample = nullptr;
    // Numbers of the frames whose pixels are kept, counted from 0 as they leave the decoder; empty
    // keeps them all.
    std::vector<int64_t> wanted;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // These calls accept null, so a Reader given up halfway is released the same way.
    ~Reader() {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&file);
        sws_freeContext(scale);
        swr_free(&resample);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
};

// Returns null when the decoder cannot be opened, since avcodec_free_context clears the pointer.
// An unknown codec ends there too: avcodec_open2 refuses a context without one.
AVCodecContext* OpenDecoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, stream->codecpar);
    // The decoder needs the unit of the packet timestamps to shift them when it trims samples from
    // the start of the audio.
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}

// Streams without a colour space tag are converted as BT.601.
int SwsMatrix(AVColorSpace space) {
    switch (space) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL: return SWS_CS_BT2020;
    default: return SWS_CS_ITU601;
    }
}

void TakeVideoFrame(Reader& r, DecodedVideo& out) {
    const AVFrame* f = r.frame;
    const AVRational base = r.file->streams[r.videoStream]->time_base;
    // Ticks times the time base: 3003 ticks of 1/90000 s are about 0.0334 s.
    out.frameSeconds.push_back(static_cast<double>(f->best_effort_timestamp) * base.num / base.den);
    const int64_t number = static_cast<int64_t>(out.frames.size());
    if (!r.wanted.empty() && std::find(r.wanted.begin(), r.wanted.end(), number) == r.wanted.end()) {
        // An empty string holds the place of an unwanted frame, so an index into frames stays the
        // frame number and matches frameSeconds.
        out.frames.emplace_back();
        return;
    }
    // Built from the first frame kept and reused, so size, pixel format and colour tags must stay
    // the same through the file.
    if (!r.scale) {
        r.scale = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                                 AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_BITEXACT,
                                 nullptr, nullptr, nullptr);
        const int* matrix = sws_getCoefficients(SwsMatrix(f->colorspace));
        // RGB sources need no YUV matrix. For the others the output is full range, so
        // limited-range luma 16..235 spreads to 0..255; 1 << 16 is 1.0 in fixed point, leaving
        // contrast and saturation unchanged.
        if (f->colorspace != AVCOL_SPC_RGB)
            sws_setColorspaceDetails(r.scale, matrix, f->color_range == AVCOL_RANGE_JPEG, matrix, 1, 0, 1 << 16, 1 << 16);
    }
    // Rows are packed without padding: 640 x 480 takes 921600 bytes.
    std::string rgb(static_cast<size_t>(f->width) * f->height * 3, '\0');
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(rgb.data())};
    const int stride[1] = {f->width * 3};
    sws_scale(r.scale, f->data, f->linesize, 0, f->height, planes, stride);
    out.frames.push_back(std::move(rgb));
}

void TakeAudioFrame(Reader& r, DecodedVideo& out) {
    const AVFrame* f = r.frame;
    // Until samples exist, the frame's timestamp is taken as the start, counted in samples: 500 ms
    // at 48000 Hz becomes 24000.
    if (out.samples.empty()) {
        const AVRational base = r.file->streams[r.audioStream]->time_base;
        out.firstSample = av_rescale_q(f->best_effort_timestamp, base, AVRational{1, f->sample_rate});
    }
    // The rate is the same on both sides; just the channel layout and sample format change, so the
    // output needs no more room than nb_samples per channel.
    if (!r.resample) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout layout = f->ch_layout;
        swr_alloc_set_opts2(&r.resample, &stereo, AV_SAMPLE_FMT_S16, f->sample_rate, &layout,
                            static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
        swr_init(r.resample);
    }
    const size_t at = out.samples.size();
    out.samples.resize(at + static_cast<size_t>(f->nb_samples) * 2);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.samples.data() + at)};
    const int made = swr_convert(r.resample, planes, f->nb_samples, const_cast<const uint8_t**>(f->extended_data),
                                 f->nb_samples);
    // Cuts the space down to what was converted; an error, returned as a negative count, adds
    // nothing.
    out.samples.resize(at + static_cast<size_t>(std::max(made, 0)) * 2);
}

// One packet may yield no frame or several, so this reads until the decoder wants more input or
// has ended.
void Drain(Reader& r, AVCodecContext* codec, DecodedVideo& out) {
    while (avcodec_receive_frame(codec, r.frame) == 0) {
        if (codec == r.video) TakeVideoFrame(r, out);
        else TakeAudioFrame(r, out);
        av_frame_unref(r.frame);
    }
}

}  // namespace

DecodedVideo DecodeVideoFile(const std::string& path, const std::vector<int64_t>& wanted) {
    DecodedVideo out;
    Reader r;
    r.wanted = wanted;
    // The "file:" prefix keeps a colon in the path from being taken for a protocol name.
    if (avformat_open_input(&r.file, ("file:" + path).c_str(), nullptr, nullptr) < 0) {
        out.error = "cannot open " + path;
        return out;
    }
    avformat_find_stream_info(r.file, nullptr);
    r.videoStream = av_find_best_stream(r.file, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    r.audioStream = av_find_best_stream(r.file, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (r.videoStream < 0 || r.audioStream < 0) {
        out.error = path + ": a video and an audio stream expected";
        return out;
    }
    AVStream* videoStream = r.file->streams[r.videoStream];
    r.video = OpenDecoder(videoStream);
    r.audio = OpenDecoder(r.file->streams[r.audioStream]);
    if (!r.video || !r.audio) {
        out.error = path + ": no decoder";
        return out;
    }
    out.videoCodec = avcodec_get_name(videoStream->codecpar->codec_id);
    out.audioCodec = avcodec_get_name(r.file->streams[r.audioStream]->codecpar->codec_id);
    out.width = videoStream->codecpar->width;
    out.height = videoStream->codecpar->height;
    const char* matrix = av_color_space_name(videoStream->codecpar->color_space);
    const char* range = av_color_range_name(videoStream->codecpar->color_range);
    out.matrix = matrix ? matrix : "";
    out.range = range ? range : "";
    out.sampleRate = r.file->streams[r.audioStream]->codecpar->sample_rate;
    const AVRational rate = videoStream->avg_frame_rate.num > 0 ? videoStream->avg_frame_rate : videoStream->r_frame_rate;
    // The duration is the inverse of the rate: 30000/1001 gives about 0.0334 s. Without a known
    // rate the field keeps its default.
    if (rate.num > 0) out.frameDurationSeconds = static_cast<double>(rate.den) / rate.num;
    while (av_read_frame(r.file, r.packet) >= 0) {
        AVCodecContext* codec = r.packet->stream_index == r.videoStream   ? r.video
                                : r.packet->stream_index == r.audioStream ? r.audio
                                                                          : nullptr;
        if (codec) {
            avcodec_send_packet(codec, r.packet);
            Drain(r, codec, out);
        }
        av_packet_unref(r.packet);
    }
    // A null packet tells a decoder that the input is over; without it, frames still held back for
    // reordering would be lost.
    for (AVCodecContext* codec : {r.video, r.audio}) {
        avcodec_send_packet(codec, nullptr);
        Drain(r, codec, out);
    }
    return out;
}

// Returns interleaved stereo at the file's own rate. When the file cannot be opened, the result is
// empty and rate is left untouched.
std::vector<int16_t> DecodeMp3File(const std::string& path, int& rate) {
    std::vector<int16_t> samples;
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    long fileRate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(handle, path.c_str()) != MPG123_OK || mpg123_getformat(handle, &fileRate, &channels, &encoding) != MPG123_OK) {
        mpg123_delete(handle);
        return samples;
    }
    // Clearing the accepted formats first leaves the one set next as the sole choice, which the
    // cast to int16_t below relies on.
    mpg123_format_none(handle);
    mpg123_format(handle, fileRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    rate = static_cast<int>(fileRate);
    unsigned char buffer[16384];
    size_t done = 0;
    int result = MPG123_OK;
    // The last read can report the end and still deliver bytes, so done > 0 lets them in before
    // the break. A full buffer of 16384 bytes is 8192 values.
    while ((result = mpg123_read(handle, buffer, sizeof buffer, &done)) == MPG123_OK || result == MPG123_NEW_FORMAT || done > 0) {
        const auto* read = reinterpret_cast<const int16_t*>(buffer);
        samples.insert(samples.end(), read, read + done / 2);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return samples;
}

}  // namespace testsupport
