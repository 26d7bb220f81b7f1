// Video files through FFmpeg's libraries: libswscale turns the RGB frames
// into the codec's pixels, libavcodec encodes them (libx264, FFV1, libvpx)
// and the sound (AAC, FLAC, Opus), libavformat reads the MP3 soundtrack and
// writes the container, libswresample brings the soundtrack's samples to
// the audio codec's format (and to its rate, only where the codec does not
// take the soundtrack's own).
#include "platform/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <csignal>
#include <vector>

namespace platform {

namespace {

// FFmpeg's names for what writes each container and its sound.
const char* MuxerName(std::string_view ending) {
    if (ending == "mkv") return "matroska";
    return ending == "webm" ? "webm" : "mp4";
}

const char* AudioEncoderName(std::string_view ending) {
    if (ending == "mkv") return "flac";
    return ending == "webm" ? "libopus" : "aac";
}

const char* VideoEncoderName(std::string_view codec) {
    if (codec == "h264") return "libx264";
    if (codec == "vp9") return "libvpx-vp9";
    return "ffv1";
}

bool HasEncoder(const char* name) { return avcodec_find_encoder_by_name(name) != nullptr; }

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Frames of a picture up to the height of standard definition are tagged
// and converted as BT.601, larger ones as BT.709.
constexpr int kLargestStandardDefinitionHeight = 576;

}  // namespace

struct VideoEncoder {
    AVFormatContext* output = nullptr;
    bool fileOpen = false;
    AVPacket* packet = nullptr;
    // The pictures.
    AVCodecContext* video = nullptr;
    AVStream* videoStream = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* picture = nullptr;
    int64_t frames = 0;
    int fps = 60;
    // The sound: the soundtrack decoded, converted into a queue of samples
    // in the audio codec's format, taken out a codec frame at a time.
    AVFormatContext* soundtrack = nullptr;
    int soundtrackStream = -1;
    AVCodecContext* mp3 = nullptr;
    AVFrame* decoded = nullptr;
    SwrContext* resample = nullptr;
    AVAudioFifo* samples = nullptr;
    bool soundtrackEnded = false;
    AVCodecContext* audio = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* audioFrame = nullptr;
    int64_t samplesSent = 0;
};

namespace {

bool Fail(std::string& error, const std::string& what, int code = 0) {
    error = code != 0 ? what + ": " + ErrorText(code) : what;
    return false;
}

// Every packet the codec has ready goes to the container.
bool WritePackets(VideoEncoder& e, AVCodecContext* codec, AVStream* stream, std::string& error) {
    for (;;) {
        const int received = avcodec_receive_packet(codec, e.packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
        if (received < 0) return Fail(error, "encoding failed", received);
        av_packet_rescale_ts(e.packet, codec->time_base, stream->time_base);
        e.packet->stream_index = stream->index;
        const int written = av_interleaved_write_frame(e.output, e.packet);
        if (written < 0) return Fail(error, ErrorText(written));
    }
}

bool Encode(VideoEncoder& e, AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
    const int sent = avcodec_send_frame(codec, frame);
    if (sent < 0) return Fail(error, "encoding failed", sent);
    return WritePackets(e, codec, stream, error);
}

bool OpenSoundtrack(VideoEncoder& e, const std::string& path, std::string& error) {
    // Only the MP3 demuxer and the file protocol: whatever the name holds,
    // it is read as a local MP3 file and nothing else.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&e.soundtrack, ("file:" + path).c_str(), av_find_input_format("mp3"), &options);
    av_dict_free(&options);
    if (opened < 0) return Fail(error, path, opened);
    if (avformat_find_stream_info(e.soundtrack, nullptr) < 0) return Fail(error, path + ": not an MP3 stream");
    e.soundtrackStream = av_find_best_stream(e.soundtrack, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (e.soundtrackStream < 0) return Fail(error, path + ": not an MP3 stream");
    const AVCodecParameters* parameters = e.soundtrack->streams[e.soundtrackStream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) return Fail(error, path + ": not an MP3 stream");
    e.mp3 = avcodec_alloc_context3(decoder);
    if (avcodec_parameters_to_context(e.mp3, parameters) < 0 || avcodec_open2(e.mp3, decoder, nullptr) < 0)
        return Fail(error, path + ": not an MP3 stream");
    e.decoded = av_frame_alloc();
    return true;
}

// The soundtrack's own rate where the codec takes it; otherwise the
// codec's next rate above it, or its highest (Opus takes 48 kHz only).
int AudioRate(const AVCodec* codec, int soundtrackRate) {
    if (!codec->supported_samplerates) return soundtrackRate;
    int above = 0, highest = 0;
    for (const int* rate = codec->supported_samplerates; *rate; ++rate) {
        if (*rate == soundtrackRate) return soundtrackRate;
        if (*rate > soundtrackRate && (above == 0 || *rate < above)) above = *rate;
        highest = std::max(highest, *rate);
    }
    return above != 0 ? above : highest;
}

bool OpenAudio(VideoEncoder& e, const VideoContainer& container, std::string& error) {
    const std::string name(container.audioName);
    const AVCodec* codec = avcodec_find_encoder_by_name(AudioEncoderName(container.ending));
    if (!codec) return Fail(error, "no " + name + " encoder in this build");
    e.audio = avcodec_alloc_context3(codec);
    e.audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    e.audio->sample_rate = AudioRate(codec, e.mp3->sample_rate);
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&e.audio->ch_layout, &stereo);
    e.audio->time_base = AVRational{1, e.audio->sample_rate};
    if (container.ending != "mkv") e.audio->bit_rate = 192000;  // FLAC is lossless
    if (e.output->oformat->flags & AVFMT_GLOBALHEADER) e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(e.audio, codec, nullptr);
    if (opened < 0) return Fail(error, name + " encoder", opened);
    e.audioStream = avformat_new_stream(e.output, nullptr);
    avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
    e.audioStream->time_base = e.audio->time_base;
    // Sample format and channels always, the rate only where it differs.
    const int converted = swr_alloc_set_opts2(&e.resample, &e.audio->ch_layout, e.audio->sample_fmt,
                                              e.audio->sample_rate, &e.mp3->ch_layout, e.mp3->sample_fmt,
                                              e.mp3->sample_rate, 0, nullptr);
    if (converted < 0 || swr_init(e.resample) < 0) return Fail(error, "the sound cannot be converted");
    e.samples = av_audio_fifo_alloc(e.audio->sample_fmt, 2, 1 << 16);
    e.audioFrame = av_frame_alloc();
    return true;
}

bool OpenVideo(VideoEncoder& e, const VideoFormat& format, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(VideoEncoderName(format.codec));
    if (!codec) return Fail(error, "no " + format.codec + " encoder in this build");
    AVCodecContext* v = e.video = avcodec_alloc_context3(codec);
    v->width = format.width;
    v->height = format.height;
    v->time_base = AVRational{1, format.fps};
    v->framerate = AVRational{format.fps, 1};
    v->thread_count = 0;  // as many as the encoder finds useful
    const bool lossless = format.codec == "ffv1";
    const bool highDefinition = format.height > kLargestStandardDefinitionHeight;
    if (lossless) {
        // The frames' own RGB: nothing is converted but the layout.
        v->pix_fmt = AV_PIX_FMT_0RGB32;
        v->colorspace = AVCOL_SPC_RGB;
        v->color_range = AVCOL_RANGE_JPEG;
        v->level = 3;  // slices, coded on several threads
        av_opt_set(v->priv_data, "slicecrc", "1", 0);
    } else {
        v->pix_fmt = AV_PIX_FMT_YUV420P;
        v->color_range = AVCOL_RANGE_MPEG;
        v->colorspace = highDefinition ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
        v->color_primaries = highDefinition ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
        v->color_trc = highDefinition ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
        av_opt_set(v->priv_data, "crf", std::to_string(format.crf).c_str(), 0);
        if (format.codec == "vp9") {
            v->bit_rate = 0;  // constant quality
            av_opt_set(v->priv_data, "deadline", "realtime", 0);
            av_opt_set(v->priv_data, "cpu-used", "8", 0);
            av_opt_set(v->priv_data, "row-mt", "1", 0);
        } else {
            av_opt_set(v->priv_data, "preset", "veryfast", 0);
        }
    }
    if (e.output->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(v, codec, nullptr);
    if (opened < 0) return Fail(error, format.codec + " encoder", opened);
    e.videoStream = avformat_new_stream(e.output, nullptr);
    avcodec_parameters_from_context(e.videoStream->codecpar, v);
    e.videoStream->time_base = v->time_base;
    e.videoStream->avg_frame_rate = v->framerate;
    e.scale = sws_getContext(format.width, format.height, AV_PIX_FMT_RGB24, format.width, format.height, v->pix_fmt,
                             SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_BITEXACT, nullptr, nullptr,
                             nullptr);
    if (!e.scale) return Fail(error, "the frames cannot be converted");
    if (!lossless) {
        // Full-range RGB into the stated matrix at studio range, as tagged.
        const int* matrix = sws_getCoefficients(highDefinition ? SWS_CS_ITU709 : SWS_CS_ITU601);
        sws_setColorspaceDetails(e.scale, matrix, 1, matrix, 0, 0, 1 << 16, 1 << 16);
    }
    e.picture = av_frame_alloc();
    e.picture->format = v->pix_fmt;
    e.picture->width = format.width;
    e.picture->height = format.height;
    if (av_frame_get_buffer(e.picture, 0) < 0) return Fail(error, "out of memory");
    e.fps = format.fps;
    return true;
}

// Converts `count` decoded samples (none: what the converter still holds)
// into the queue of samples in the audio codec's format.
bool QueueConverted(VideoEncoder& e, const uint8_t** in, int count, std::string& error) {
    const int room = swr_get_out_samples(e.resample, count);
    if (room <= 0) return true;
    std::vector<uint8_t*> planes(2);
    int lineSize = 0;
    std::vector<uint8_t> buffer(
        static_cast<size_t>(av_samples_get_buffer_size(&lineSize, 2, room, e.audio->sample_fmt, 1)));
    av_samples_fill_arrays(planes.data(), &lineSize, buffer.data(), 2, room, e.audio->sample_fmt, 1);
    const int made = swr_convert(e.resample, planes.data(), room, in, count);
    if (made > 0 && av_audio_fifo_write(e.samples, reinterpret_cast<void**>(planes.data()), made) < made)
        return Fail(error, "out of memory");
    return true;
}

// Decodes the soundtrack's next packet into the queue of samples; at its
// end, what the converter still holds. False once there is no more (or
// after a failure, with `error` set).
bool DecodeMoreSound(VideoEncoder& e, std::string& error) {
    if (e.soundtrackEnded) return false;
    AVPacket* packet = e.packet;
    for (;;) {
        const int read = av_read_frame(e.soundtrack, packet);
        if (read < 0) {
            avcodec_send_packet(e.mp3, nullptr);  // the decoder's last frames
        } else if (packet->stream_index != e.soundtrackStream) {
            av_packet_unref(packet);
            continue;
        } else {
            avcodec_send_packet(e.mp3, packet);  // a damaged frame is skipped, as a player does
            av_packet_unref(packet);
        }
        bool got = false;
        while (avcodec_receive_frame(e.mp3, e.decoded) == 0) {
            const bool queued = QueueConverted(e, const_cast<const uint8_t**>(e.decoded->extended_data),
                                               e.decoded->nb_samples, error);
            av_frame_unref(e.decoded);
            if (!queued) return false;
            got = true;
        }
        if (got) return true;
        if (read < 0) break;
    }
    // The converter's last samples; silence from here on.
    e.soundtrackEnded = true;
    return QueueConverted(e, nullptr, 0, error);
}

// The next `count` samples as one codec frame: the soundtrack's, and
// silence past its end.
bool EncodeSamples(VideoEncoder& e, int count, std::string& error) {
    AVFrame* frame = e.audioFrame;
    av_frame_unref(frame);
    frame->nb_samples = count;
    frame->format = e.audio->sample_fmt;
    frame->sample_rate = e.audio->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &e.audio->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) return Fail(error, "out of memory");
    av_samples_set_silence(frame->extended_data, 0, count, 2, e.audio->sample_fmt);
    av_audio_fifo_read(e.samples, reinterpret_cast<void**>(frame->extended_data), count);
    frame->pts = e.samplesSent;  // from the sample count, never a clock
    e.samplesSent += count;
    return Encode(e, e.audio, e.audioStream, frame, error);
}

// Samples from the first up to the end of frame number `frames`.
int64_t SamplesUpTo(const VideoEncoder& e, int64_t frames) {
    return frames * e.audio->sample_rate / e.fps;
}

// Encodes whole codec frames of sound up to `end` samples; with `last`, the
// rest too, as a shorter frame, so the sound stops exactly at `end`.
bool EncodeSoundUpTo(VideoEncoder& e, int64_t end, bool last, std::string& error) {
    const int frameSize = e.audio->frame_size > 0 ? e.audio->frame_size : 4096;
    while (e.samplesSent + frameSize <= end || (last && e.samplesSent < end)) {
        const int count = static_cast<int>(std::min<int64_t>(frameSize, end - e.samplesSent));
        while (av_audio_fifo_size(e.samples) < count && DecodeMoreSound(e, error)) {}
        if (!error.empty()) return false;
        if (!EncodeSamples(e, count, error)) return false;
    }
    return true;
}

}  // namespace

bool VideosAvailable() { return true; }

std::string VideoFormatProblem(const std::string& container, const std::string& codec) {
    const VideoContainer* row = FindVideoContainer(container);
    const bool taken = row && !codec.empty() && (codec == row->codecs[0] || codec == row->codecs[1]);
    if (taken && HasEncoder(VideoEncoderName(codec)) && HasEncoder(AudioEncoderName(row->ending))) return "";
    std::string available;
    for (const VideoContainer& r : kVideoContainers) {
        if (!HasEncoder(AudioEncoderName(r.ending))) continue;
        std::string codecs;
        for (std::string_view c : r.codecs)
            if (!c.empty() && HasEncoder(VideoEncoderName(c))) codecs += (codecs.empty() ? "" : " or ") + std::string(c);
        if (codecs.empty()) continue;
        available += (available.empty() ? "" : ", ") + std::string(".") + std::string(r.ending) + " (" + codecs +
                     " with " + std::string(r.audioName) + ")";
    }
    return "this build writes " + (available.empty() ? std::string("no videos") : available);
}

VideoEncoder* OpenVideoEncoder(const VideoFormat& format, std::string& error) {
    // Past a file size limit a write fails with "File too large" instead of
    // the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    av_log_set_level(AV_LOG_QUIET);  // a failure is told in one line, by the caller
    const VideoContainer* row = FindVideoContainer(format.container);
    if (!row) {
        error = "not a container this build writes";
        return nullptr;
    }
    auto* e = new VideoEncoder;
    e->packet = av_packet_alloc();
    bool ok = OpenSoundtrack(*e, format.soundtrackPath, error);
    if (ok && avformat_alloc_output_context2(&e->output, nullptr, MuxerName(row->ending), nullptr) < 0)
        ok = Fail(error, "no " + format.container + " muxer in this build");
    ok = ok && OpenVideo(*e, format, error) && OpenAudio(*e, *row, error);
    if (ok) {
        // The file protocol alone: the name is a path, never a URL.
        const std::string url = "file:" + format.path;
        e->output->url = av_strdup(url.c_str());  // reopened to move the .mp4 index to the front
        const int opened = avio_open(&e->output->pb, url.c_str(), AVIO_FLAG_WRITE);
        e->fileOpen = opened >= 0;
        if (opened < 0) ok = Fail(error, ErrorText(opened));
    }
    if (ok) {
        AVDictionary* options = nullptr;
        // An .mp4 puts its index first, so a player can start before the whole file is there.
        if (format.container == "mp4") av_dict_set(&options, "movflags", "+faststart", 0);
        const int written = avformat_write_header(e->output, &options);
        av_dict_free(&options);
        if (written < 0) ok = Fail(error, ErrorText(written));
    }
    if (ok) return e;
    CloseVideoEncoder(e);
    return nullptr;
}

bool EncodeVideoFrame(VideoEncoder* e, const core::RgbImage& frame, std::string& error) {
    if (av_frame_make_writable(e->picture) < 0) return Fail(error, "out of memory");
    const uint8_t* rows[1] = {frame.pixels.data()};
    const int stride[1] = {frame.width * 3};
    sws_scale(e->scale, rows, stride, 0, frame.height, e->picture->data, e->picture->linesize);
    e->picture->pts = e->frames;  // frame k is shown at k / fps
    ++e->frames;
    return Encode(*e, e->video, e->videoStream, e->picture, error) &&
           EncodeSoundUpTo(*e, SamplesUpTo(*e, e->frames), false, error);
}

bool FinishVideo(VideoEncoder* e, std::string& error) {
    if (!EncodeSoundUpTo(*e, SamplesUpTo(*e, e->frames), true, error)) return false;
    if (!Encode(*e, e->video, e->videoStream, nullptr, error)) return false;
    if (!Encode(*e, e->audio, e->audioStream, nullptr, error)) return false;
    const int trailer = av_write_trailer(e->output);
    if (trailer < 0) return Fail(error, ErrorText(trailer));
    // A full disk may show only when the last buffer is written out.
    const int flushed = e->output->pb->error;
    const int closed = avio_closep(&e->output->pb);
    e->fileOpen = false;
    if (flushed < 0) return Fail(error, ErrorText(flushed));
    if (closed < 0) return Fail(error, ErrorText(closed));
    return true;
}

void CloseVideoEncoder(VideoEncoder* e) {
    if (!e) return;
    if (e->fileOpen) avio_closep(&e->output->pb);
    avformat_free_context(e->output);
    avcodec_free_context(&e->video);
    avcodec_free_context(&e->audio);
    avcodec_free_context(&e->mp3);
    avformat_close_input(&e->soundtrack);
    sws_freeContext(e->scale);
    swr_free(&e->resample);
    if (e->samples) av_audio_fifo_free(e->samples);
    av_frame_free(&e->picture);
    av_frame_free(&e->audioFrame);
    av_frame_free(&e->decoded);
    av_packet_free(&e->packet);
    delete e;
}

}  // namespace platform
