/*
 * Encodes frames on a thread of its own while the caller goes on drawing. CheckVideo comes before
 * the run, then BeginVideo, QueueVideoFrame for each frame and EndVideo, which joins the writer
 * before it finishes the encoder and the file. The queue, the two end flags and the error are
 * shared behind one lock. One condition variable serves both directions: it tells the writer of
 * frames or the end, and the caller of room or a failure.
 */
#include "instruments/video.h"

#include "platform/mp3_decoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace instruments {

namespace {

constexpr const char* kSubsystem = "video";

// The video a signal's exit would otherwise leave half written: the exit
// handler stops its writer and removes the temporary file.
Video* ActiveVideo = nullptr;

// EndVideo clears ActiveVideo, so a video already ended is left alone at exit. The pointer does
// not own the Video, which must therefore be ended before it is destroyed.
void StopActiveVideo() {
    if (ActiveVideo) EndVideo(*ActiveVideo, false);
}

void Report(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "quorvel: %s: %s: %s\n", kSubsystem, path.c_str(), reason.c_str());
}

// The picture in the video's frame: as it is when it fills the frame,
// otherwise at its place with black around it.
RgbImage InFrame(RgbImage picture, const VideoFrameLayout& layout) {
    if (picture.width == layout.width && picture.height == layout.height) return picture;
    RgbImage frame{layout.width, layout.height,
                   std::vector<uint8_t>(static_cast<size_t>(layout.width) * layout.height * 3, 0)};
    // The picture must fit into the frame at its place, as nothing is clipped. A 640-pixel picture
    // centred in a frame of 854 has pictureX 107, so its rows begin 107 * 3 = 321 bytes into the
    // frame's.
    const size_t row = static_cast<size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&frame.pixels[(static_cast<size_t>(layout.pictureY + y) * layout.width + layout.pictureX) * 3],
                    &picture.pixels[static_cast<size_t>(y) * row], row);
    return frame;
}

// The writer thread: each frame in turn, until the run ends or is stopped,
// or a frame cannot be written.
void WriteFrames(Video& video) {
    for (;;) {
        RgbImage picture;
        {
            std::unique_lock<std::mutex> held(video.lock);
            video.changed.wait(held, [&] { return video.abandoned || video.noMoreFrames || !video.waiting.empty(); });
            // If nothing was abandoned, an empty queue here means noMoreFrames is set; frames
            // still waiting at that point are encoded first.
            if (video.abandoned || video.waiting.empty()) return;
            picture = std::move(video.waiting.front());
            video.waiting.pop_front();
        }
        // Room was made, so a caller blocked in QueueVideoFrame can go on while this frame is
        // encoded outside the lock.
        video.changed.notify_all();
        std::string error;
        const bool encoded = platform::EncodeVideoFrame(video.encoder, InFrame(std::move(picture), video.layout), error);
        if (encoded) continue;
        std::lock_guard<std::mutex> held(video.lock);
        video.error = error;
        // Nothing will take these frames any more. The encoder stays open for EndVideo to close.
        video.waiting.clear();
        video.changed.notify_all();
        return;
    }
}

}  // namespace

bool CheckVideo(const shell::VideoOutput& output, const std::string& soundtrackPath) {
    const std::string problem = platform::VideoFormatProblem(output.container, output.codec);
    if (!problem.empty()) {
        Report(output.path, problem);
        return false;
    }
    // The sound comes from the soundtrack: without it there is no video.
    std::string unusable;
    // Opened only to see that it can be; the encoder is later given the path, not this stream.
    platform::Mp3Stream* soundtrack = platform::OpenMp3Stream(soundtrackPath.c_str(), 44100, &unusable);
    if (!soundtrack) {
        Report(soundtrackPath, unusable + ": the video's sound comes from it");
        return false;
    }
    platform::CloseMp3Stream(soundtrack);
    return CanMakeFile(output.path, kSubsystem);
}

bool BeginVideo(Video& video, const shell::VideoOutput& output, const VideoFrameLayout& layout,
                const std::string& soundtrackPath) {
    video.output = output;
    video.layout = layout;
    if (!BeginPartFile(output.path, kSubsystem, video.file)) return false;
    platform::VideoFormat format;
    format.path = video.file.temporary;
    format.container = output.container;
    format.codec = output.codec;
    format.width = layout.width;
    format.height = layout.height;
    format.fps = output.fps;
    format.crf = output.crf;
    format.soundtrackPath = soundtrackPath;
    std::string error;
    video.encoder = platform::OpenVideoEncoder(format, error);
    if (!video.encoder) {
        DiscardPartFile(video.file);
        Report(output.path, error);
        return false;
    }
    // A static is initialised once, so the handler is registered a single time however many videos
    // are begun.
    static const bool exitHandled = std::atexit(StopActiveVideo) == 0;
    (void)exitHandled;
    ActiveVideo = &video;
    video.active = true;
    // Started last, because the thread uses the layout and the encoder. It holds a reference to
    // this Video, which must stay in place until EndVideo.
    video.writer = std::thread(WriteFrames, std::ref(video));
    return true;
}

bool QueueVideoFrame(Video& video, RgbImage picture) {
    std::unique_lock<std::mutex> held(video.lock);
    video.changed.wait(held, [&] { return video.waiting.size() < kVideoFramesHeld || !video.error.empty(); });
    // After a failure the writer has ended, and a frame queued now would stay unread.
    if (!video.error.empty()) return false;
    video.waiting.push_back(std::move(picture));
    held.unlock();
    video.changed.notify_all();
    return true;
}

bool EndVideo(Video& video, bool whole) {
    if (!video.active) return true;
    {
        std::lock_guard<std::mutex> held(video.lock);
        (whole ? video.noMoreFrames : video.abandoned) = true;
    }
    video.changed.notify_all();
    // Once joined, the writer no longer touches the error or the encoder, so both are used below
    // without the lock.
    video.writer.join();
    std::string error = video.error;
    const bool finished = whole && error.empty() && platform::FinishVideo(video.encoder, error);
    // Closed on every path, and before the temporary file it was opened on is renamed or removed.
    platform::CloseVideoEncoder(video.encoder);
    video.encoder = nullptr;
    video.active = false;
    ActiveVideo = nullptr;
    if (finished) return CommitPartFile(video.file, kSubsystem);
    DiscardPartFile(video.file);
    if (!error.empty()) {
        Report(video.output.path, error);
        return false;
    }
    Report(video.output.path, "not written: the run was stopped before the end");
    return true;
}

}  // namespace instruments
