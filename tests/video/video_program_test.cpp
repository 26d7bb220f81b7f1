// --video as a user meets it, the files decoded back: the lossless video
// holds the PNG capture's frames pixel for pixel (the timeline and a
// flight), the default H.264 keeps 40 dB, each frame is shown at k / fps
// and the sound is the soundtrack from its first sample, .webm holds VP9
// and Opus, a flat colour
// comes back within 2 at an SD and an HD size (bars black), and every run
// that cannot make the video says so in one line and leaves no half file.
#include "shell/clock.h"
#include "shell/timeline.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/video_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <ostream>

extern char** environ;

namespace {

using testsupport::DecodedVideo;
using testsupport::Picture;
using testsupport::RunQuorvel;

// Grid frames of the whole timeline at fps: those with T <= 2900.
int64_t VideoFrames(int fps) {
    int64_t k = 0;
    while (shell::GridTime(k, fps) <= shell::kTimelineEnd) ++k;
    return k;
}

std::string FramePng(int64_t k) {
    char name[64];
    std::snprintf(name, sizeof name, "cap/frame-%06lld.png", static_cast<long long>(k));
    return name;
}

std::string Tail(const std::string& text) { return text.substr(text.size() > 1500 ? text.size() - 1500 : 0); }

// Lines of standard error that start with "quorvel:".
std::vector<std::string> ProgramLines(const std::string& err) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < err.size()) {
        const size_t end = err.find('\n', start);
        const std::string line = err.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.rfind("quorvel:", 0) == 0) lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

bool NoPartFiles() {
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().find(".part") != std::string::npos) return false;
    return true;
}

struct Flight {
    const char* name;
    const char* switches;  // before the options
};
// ctest names the case by its name, not by its bytes.
void PrintTo(const Flight& c, std::ostream* os) { *os << c.name; }

class LosslessVideo : public ::testing::TestWithParam<Flight> {};

// Every frame of the FFV1 video v.mkv is the capture's frame of the same
// number in cap/, 160 wide, shown at k / fps, and there are as many as the
// timeline has.
void ExpectTheCapturesFrames(int fps) {
    const DecodedVideo decoded = testsupport::DecodeVideoFile("v.mkv");
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.videoCodec, "ffv1");
    EXPECT_EQ(decoded.matrix, "gbr");
    ASSERT_EQ(static_cast<int64_t>(decoded.frames.size()), VideoFrames(fps));
    int64_t differing = 0;
    for (size_t k = 0; k < decoded.frames.size(); ++k) {
        Picture png;
        ASSERT_TRUE(testsupport::ReadPng(FramePng(static_cast<int64_t>(k)), png)) << k;
        ASSERT_EQ(png.width, 160);
        if (png.rgb != decoded.frames[k] && differing++ < 3) ADD_FAILURE() << "frame " << k << " differs";
        // Matroska keeps milliseconds.
        EXPECT_NEAR(decoded.frameSeconds[k], static_cast<double>(k) / fps, 0.0005) << "frame " << k;
    }
    EXPECT_EQ(differing, 0);
}

TEST_P(LosslessVideo, HoldsEveryFrameOfTheCapture) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    const std::string common = std::string(GetParam().switches) + " --headless --mode=160x120x32 --fps=2 ";
    const auto capture = RunQuorvel(common + "--capture=cap");
    ASSERT_EQ(capture.exitCode, 0) << Tail(capture.err);
    const auto video = RunQuorvel(common + "--video=v.mkv --video-codec=ffv1");
    ASSERT_EQ(video.exitCode, 0) << Tail(video.err);
    EXPECT_NE(video.err.find("video: 395 frames in "), std::string::npos) << Tail(video.err);
    ExpectTheCapturesFrames(2);
}

INSTANTIATE_TEST_SUITE_P(Video, LosslessVideo,
                         ::testing::Values(Flight{"Timeline", ""},
                                           Flight{"Flight", "/fly --mouse-path='100,50;300,200;20,110'"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The capture's frames and the video made in one run: each frame, read back
// once, goes to both.
TEST(Video, MadeInTheSameRunAsACaptureHoldsItsFrames) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    const auto run = RunQuorvel("--headless --mode=160x120x32 --fps=1 --capture=cap --video=v.mkv --video-codec=ffv1");
    ASSERT_EQ(run.exitCode, 0) << Tail(run.err);
    EXPECT_NE(run.err.find("capture: 198 frames in "), std::string::npos) << Tail(run.err);
    ExpectTheCapturesFrames(1);
}

// BT.601 luma, which the SD frames below are coded with.
double Luma(const std::string& rgb, size_t pixel) {
    const auto at = [&](size_t c) { return static_cast<double>(static_cast<uint8_t>(rgb[pixel * 3 + c])); };
    return 0.299 * at(0) + 0.587 * at(1) + 0.114 * at(2);
}

// The peak signal-to-noise ratio of the luma (as video codecs are measured),
// or of all three RGB channels.
double Psnr(const std::string& a, const std::string& b, bool luma) {
    double squares = 0;
    const size_t pixels = a.size() / 3;
    for (size_t i = 0; i < pixels; ++i) {
        if (luma) {
            const double d = Luma(a, i) - Luma(b, i);
            squares += d * d;
            continue;
        }
        for (size_t c = 0; c < 3; ++c) {
            const double d = static_cast<double>(static_cast<uint8_t>(a[i * 3 + c])) - static_cast<uint8_t>(b[i * 3 + c]);
            squares += d * d / 3;
        }
    }
    const double mse = squares / static_cast<double>(pixels);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The default .mp4 against the capture at moments across the scenes. The
// luma is held to 40 dB: yuv420p keeps colour at half the resolution, which
// alone (even coded losslessly) costs the demo's sharp coloured edges their
// RGB PSNR at this size, so that is printed, not held to a figure.
TEST(Video, DefaultH264KeepsFortyDecibels) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    // Grid frames at 2 per second whose demo times are whole: star, lens,
    // tunnel, android, platform, city, closing picture.
    const std::vector<int64_t> frames = {20, 60, 120, 160, 240, 300, 380};
    std::string at;
    for (int64_t k : frames) {
        if (!at.empty()) at += ',';
        at += std::to_string(147 * k / 20);
    }
    const auto capture = RunQuorvel("--headless --mode=320x240x32 --fps=2 --capture=cap --at=" + at);
    ASSERT_EQ(capture.exitCode, 0) << Tail(capture.err);
    const auto video = RunQuorvel("--headless --mode=320x240x32 --fps=2 --video=v.mp4");
    ASSERT_EQ(video.exitCode, 0) << Tail(video.err);
    const DecodedVideo decoded = testsupport::DecodeVideoFile("v.mp4", frames);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.videoCodec, "h264");
    EXPECT_EQ(decoded.audioCodec, "aac");
    ASSERT_EQ(static_cast<int64_t>(decoded.frames.size()), VideoFrames(2));
    for (int64_t k : frames) {
        char name[64];
        std::snprintf(name, sizeof name, "cap/at-%08.3f.png", 147.0 * static_cast<double>(k) / 20);
        Picture png;
        ASSERT_TRUE(testsupport::ReadPng(name, png)) << name;
        const std::string& frame = decoded.frames[static_cast<size_t>(k)];
        const double psnr = Psnr(png.rgb, frame, true);
        std::printf("frame %lld (T = %lld): PSNR %.2f dB luma, %.2f dB RGB\n", static_cast<long long>(k),
                    static_cast<long long>(147 * k / 20), psnr, Psnr(png.rgb, frame, false));
        EXPECT_GE(psnr, 40.0) << "frame " << k;
    }
}

// The mean of both channels, sample by sample.
std::vector<double> Mono(const std::vector<int16_t>& stereo, size_t count) {
    std::vector<double> mono(std::min(count, stereo.size() / 2));
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 2.0;
    return mono;
}

// The lag (in samples) at which b best matches a, and the normalised
// correlation there: b[i + lag] against a[i].
std::pair<int, double> BestLag(const std::vector<double>& a, const std::vector<double>& b, int most) {
    int bestLag = 0;
    double best = -2;
    for (int lag = -most; lag <= most; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = static_cast<size_t>(most); i + static_cast<size_t>(most) < a.size(); ++i) {
            const size_t j = i + static_cast<size_t>(lag);
            if (j >= b.size()) break;
            ab += a[i] * b[j];
            aa += a[i] * a[i];
            bb += b[j] * b[j];
        }
        const double r = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    return {bestLag, best};
}

struct SoundCase {
    const char* name;
    const char* file;
    const char* options;
    const char* audioCodec;
    double leastPeak;        // the correlation a lossy codec still keeps
    int64_t samplesAtMost;   // past the video's end: the codec's last frame
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class VideoSound : public ::testing::TestWithParam<SoundCase> {};

// Frame k is shown at k / fps, the first sample at 0; the sound is the
// soundtrack's from its first sample (the cross-correlation peaks at lag 0)
// and stops with the video, whose length is the timeline's.
TEST_P(VideoSound, IsTheSoundtrackFromItsFirstSample) {
    const SoundCase& c = GetParam();
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    const auto video = RunQuorvel(std::string("--headless --mode=160x120x32 --fps=4 --video=") + c.file + " " + c.options);
    ASSERT_EQ(video.exitCode, 0) << Tail(video.err);
    int rate = 0;
    const std::vector<int16_t> soundtrack = testsupport::DecodeMp3File("Quorvel.mp3", rate);
    ASSERT_EQ(rate, 44100);
    const DecodedVideo decoded = testsupport::DecodeVideoFile(c.file, {0});
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.audioCodec, c.audioCodec);
    EXPECT_EQ(decoded.sampleRate, 44100) << "the soundtrack's own rate";

    const int64_t frames = VideoFrames(4);
    ASSERT_EQ(static_cast<int64_t>(decoded.frameSeconds.size()), frames);
    for (int64_t k = 0; k < frames; ++k)
        ASSERT_NEAR(decoded.frameSeconds[static_cast<size_t>(k)], static_cast<double>(k) / 4, 0.0005) << "frame " << k;
    // The video lasts as long as the timeline, within one frame.
    const double timeline = shell::kTimelineEnd / shell::kUnitsPerSecond;
    EXPECT_NEAR(static_cast<double>(frames) * decoded.frameDurationSeconds, timeline, 0.25);

    EXPECT_EQ(decoded.firstSample, 0);
    const int64_t wanted = frames * 44100 / 4;
    const auto samples = static_cast<int64_t>(decoded.samples.size() / 2);
    EXPECT_GE(samples, wanted);
    EXPECT_LE(samples, wanted + c.samplesAtMost);

    // Twenty seconds from the start, lags up to a tenth of a second either way.
    const size_t window = 20 * 44100;
    const auto [lag, peak] = BestLag(Mono(soundtrack, window), Mono(decoded.samples, window + 8820), 4410);
    std::printf("%s: correlation peak %.6f at lag %d samples (first sample at %lld)\n", c.name, peak, lag,
                static_cast<long long>(decoded.firstSample));
    EXPECT_LE(std::abs(lag + decoded.firstSample), 1);
    EXPECT_GE(peak, c.leastPeak);
}

INSTANTIATE_TEST_SUITE_P(Video, VideoSound,
                         ::testing::Values(SoundCase{"Flac", "v.mkv", "--video-codec=ffv1", "flac", 0.9999, 0},
                                           SoundCase{"Aac", "v.mp4", "", "aac", 0.99, 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

// .webm: VP9 with Opus, whose one rate (48 kHz) the soundtrack is resampled
// to; still every frame and the sound up to the last one's end.
TEST(Video, WebmHoldsVp9AndOpusAtItsRate) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    const auto video = RunQuorvel("--headless --mode=160x120x32 --fps=2 --video=v.webm");
    ASSERT_EQ(video.exitCode, 0) << Tail(video.err);
    const DecodedVideo decoded = testsupport::DecodeVideoFile("v.webm", {0});
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.videoCodec, "vp9");
    EXPECT_EQ(decoded.audioCodec, "opus");
    EXPECT_EQ(decoded.sampleRate, 48000);
    EXPECT_EQ(decoded.matrix, "smpte170m");
    ASSERT_EQ(static_cast<int64_t>(decoded.frames.size()), VideoFrames(2));
    const int64_t wanted = VideoFrames(2) * 48000 / 2;
    const auto samples = static_cast<int64_t>(decoded.samples.size() / 2);
    EXPECT_GE(samples, wanted);
    EXPECT_LE(samples, wanted + 960);  // one Opus frame
}

// Loose files: a clear overlay and a closing picture of one colour, which
// BT.601 and BT.709 turn into different luma (129 against 150).
void WriteFlatField() {
    testsupport::WriteFile("keret.raw", std::vector<uint8_t>(512 * 384 * 4, 0));
    std::vector<uint8_t> closing(512 * 384 * 3);
    for (size_t i = 0; i < closing.size(); i += 3) {
        closing[i] = 0;
        closing[i + 1] = 200;
        closing[i + 2] = 100;
    }
    testsupport::WriteFile("ombra.raw", closing);
}

struct ColourCase {
    const char* name;
    const char* mode;
    const char* videoSize;  // "" for the mode's
    int width, height;      // the video's frame
    int pictureX;           // the picture's left edge in it
    const char* matrix;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class VideoColours : public ::testing::TestWithParam<ColourCase> {};

// Whether the picture is one colour within `reach` pixels of (x, y): away
// from the band's edges (and the bars'), where colour kept at half the
// resolution and the codec's blocks blur.
bool FlatAround(const Picture& p, int x, int y, int reach, bool bars) {
    if (bars && (x < reach || x >= p.width - reach)) return false;
    const auto at = [&](int px, int py) { return p.rgb.substr((static_cast<size_t>(py) * p.width + px) * 3, 3); };
    const std::string centre = at(x, y);
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
            if (at(px, py) != centre) return false;
        }
    return true;
}

// Frame 190 at 1 per second (T = 2793, the closing picture) against the
// capture of that frame: every pixel of its flat band and of the black
// around it within 2, and the bars black.
TEST_P(VideoColours, FlatFieldComesBackWithinTwo) {
    const ColourCase& c = GetParam();
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    WriteFlatField();
    const std::string mode = std::string("--headless --fps=1 --mode=") + c.mode;
    const auto capture = RunQuorvel(mode + " --capture=cap --at=2793");
    ASSERT_EQ(capture.exitCode, 0) << Tail(capture.err);
    const auto video = RunQuorvel(mode + " --video=v.mp4 " + c.videoSize);
    ASSERT_EQ(video.exitCode, 0) << Tail(video.err);
    Picture png;
    ASSERT_TRUE(testsupport::ReadPng("cap/at-2793.000.png", png));
    const DecodedVideo decoded = testsupport::DecodeVideoFile("v.mp4", {190});
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.matrix, c.matrix);
    EXPECT_EQ(decoded.range, "tv");
    ASSERT_EQ(decoded.width, c.width);
    ASSERT_EQ(decoded.height, c.height);
    const std::string& frame = decoded.frames.at(190);
    constexpr int kReach = 8;  // half a macroblock
    int worst = 0, worstBar = 0;
    size_t compared = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const int px = x - c.pictureX;
            const bool bar = px < 0 || px >= png.width;
            if (bar ? (px >= -kReach && px < png.width + kReach) : !FlatAround(png, px, y, kReach, c.pictureX > 0)) continue;
            ++compared;
            for (int ch = 0; ch < 3; ++ch) {
                const int got = static_cast<uint8_t>(frame[(static_cast<size_t>(y) * c.width + x) * 3 + ch]);
                if (bar) {
                    worstBar = std::max(worstBar, got);
                    continue;
                }
                const int want = static_cast<uint8_t>(png.rgb[(static_cast<size_t>(y) * png.width + px) * 3 + ch]);
                worst = std::max(worst, std::abs(got - want));
            }
        }
    const auto centre = static_cast<size_t>((c.height / 2) * png.width + png.width / 2) * 3;
    std::printf("%s: drawn (%d, %d, %d); largest error %d over %zu pixels away from edges, brightest bar value %d\n",
                c.name, static_cast<uint8_t>(png.rgb[centre]), static_cast<uint8_t>(png.rgb[centre + 1]),
                static_cast<uint8_t>(png.rgb[centre + 2]), worst, compared, worstBar);
    EXPECT_GT(compared, static_cast<size_t>(c.width * c.height / 2));
    EXPECT_LE(worst, 2);
    EXPECT_LE(worstBar, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Video, VideoColours,
    ::testing::Values(ColourCase{"StandardDefinition", "320x240x32", "", 320, 240, 0, "smpte170m"},
                      ColourCase{"HighDefinitionWithBars", "960x720x32", "--video-size=1280x720", 1280, 720, 160,
                                 "bt709"}),
    [](const auto& info) { return std::string(info.param.name); });

// An earlier video of the name, to be left as it was.
const std::string kEarlier = "an earlier video";

std::string Contents(const std::string& path) {
    const auto bytes = testsupport::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

struct RefusedCase {
    const char* name;
    const char* arguments;
    const char* line;  // the one line of standard error that says why
    bool soundtrack;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class VideoRefused : public ::testing::TestWithParam<RefusedCase> {};

// Before anything is drawn: one line, exit status 1, no file.
TEST_P(VideoRefused, InOneLineBeforeTheRun) {
    const RefusedCase& c = GetParam();
    testsupport::ScratchDir dir;
    if (c.soundtrack) testsupport::CopyPack(QV_PACK_DIR);
    std::filesystem::create_directory("dir.mp4");
    const auto run = RunQuorvel(std::string("--headless --mode=160x120x32 ") + c.arguments);
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = ProgramLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0], c.line);
    EXPECT_FALSE(std::filesystem::exists("v.mp4"));
    EXPECT_TRUE(NoPartFiles());
}

INSTANTIATE_TEST_SUITE_P(
    Video, VideoRefused,
    ::testing::Values(
        RefusedCase{"MissingSoundtrack", "--video=v.mp4",
                    "quorvel: video: Quorvel.mp3: missing: the video's sound comes from it", false},
        RefusedCase{"DirectoryAsTarget", "--video=dir.mp4", "quorvel: video: dir.mp4: Is a directory", true},
        RefusedCase{"UnknownEnding", "--video=v.avi",
                    "quorvel: --video=v.avi: the file name must end in .mp4 (H.264 with AAC), .mkv (H.264 or FFV1, "
                    "with FLAC) or .webm (VP9 with Opus)",
                    true},
        RefusedCase{"CodecTheContainerDoesNotHold", "--video=v.mp4 --video-codec=ffv1",
                    "quorvel: --video-codec=ffv1: .mp4 does not hold it; .mp4 (H.264 with AAC), .mkv (H.264 or FFV1, "
                    "with FLAC) or .webm (VP9 with Opus)",
                    true},
        RefusedCase{"BesideRuns", "--video=v.mp4 --runs=2",
                    "quorvel: --video holds the timeline once: --runs would play it again over the same video; make "
                    "one video per run",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// Past a file size limit the write fails: one line naming the reason, the
// earlier video as it was, no temporary file left.
TEST(Video, FullDiskLeavesTheEarlierVideo) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    testsupport::WriteFile("v.mkv", kEarlier);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit before = limit;
    limit.rlim_cur = 512 * 1024;  // the pack's copies are made; the video passes it within seconds
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto run = RunQuorvel("--headless --mode=160x120x32 --fps=2 --video=v.mkv --video-codec=ffv1");
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = ProgramLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0], "quorvel: video: v.mkv: File too large");
    EXPECT_EQ(Contents("v.mkv"), kEarlier);
    EXPECT_TRUE(NoPartFiles());
}

pid_t SpawnVideo(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(QUORVEL_PROGRAM)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int status = posix_spawn(&pid, QUORVEL_PROGRAM, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return status == 0 ? pid : 0;
}

// Bytes of the temporary file the video is being written to (0: none yet).
uintmax_t PartBytes() {
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().find(".part") != std::string::npos) {
            std::error_code ec;
            const uintmax_t size = std::filesystem::file_size(entry.path(), ec);
            return ec ? 0 : size;
        }
    return 0;
}

// A signal in the middle of the video (a kill, or the terminal closed
// under it): one line, the earlier video as it was, no temporary file.
TEST(Video, SignalMidVideoLeavesTheEarlierVideo) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        testsupport::ScratchDir dir;
        testsupport::CopyPack(QV_PACK_DIR);
        testsupport::WriteFile("v.mkv", kEarlier);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const pid_t pid =
            SpawnVideo({"--headless", "--mode=160x120x32", "--fps=10", "--video=v.mkv", "--video-codec=ffv1"});
        ASSERT_GT(pid, 0);
        // Frames are being written once the temporary file has grown past its header.
        int status = 0;
        while (PartBytes() < 200 * 1024 && waitpid(pid, &status, WNOHANG) == 0) usleep(20 * 1000);
        kill(pid, signal);
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        const std::vector<std::string> lines = ProgramLines(Contents("run.err"));
        ASSERT_EQ(lines.size(), 1u) << Contents("run.err");
        EXPECT_EQ(lines[0], "quorvel: video: v.mkv: not written: the run was stopped before the end");
        EXPECT_EQ(Contents("v.mkv"), kEarlier);
        EXPECT_TRUE(NoPartFiles());
    }
}

// A hard kill leaves the temporary file it was writing, which no handler
// can remove: the next run that writes the same video finds its writer
// gone, removes it and says so in one line, then makes the video.
TEST(Video, TheTemporaryFileOfAKilledRunIsRemovedByTheNext) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    testsupport::WriteFile("v.mkv", kEarlier);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const pid_t pid = SpawnVideo({"--headless", "--mode=160x120x32", "--fps=10", "--video=v.mkv", "--video-codec=ffv1"});
    ASSERT_GT(pid, 0);
    int status = 0;
    while (PartBytes() < 200 * 1024 && waitpid(pid, &status, WNOHANG) == 0) usleep(20 * 1000);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ASSERT_FALSE(NoPartFiles()) << "the killed run left its temporary file";
    const auto run = RunQuorvel("--headless --mode=160x120x32 --fps=1 --video=v.mkv --video-codec=ffv1");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = ProgramLines(run.err);
    ASSERT_FALSE(lines.empty()) << run.err;
    EXPECT_EQ(lines[0].rfind("quorvel: video: v.mkv: removed a temporary file that a stopped run left (.v.mkv.", 0), 0u)
        << lines[0];
    EXPECT_TRUE(NoPartFiles());
    EXPECT_NE(Contents("v.mkv"), kEarlier);
}

// Escape a few hundred frames into the video (the loading screen swaps
// fewer times than that): the same.
TEST(Video, EscapeMidVideoLeavesTheEarlierVideo) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    testsupport::WriteFile("v.mp4", kEarlier);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string previous = asan ? asan : "";
    // The shim comes before the sanitizer's runtime in the library list.
    const std::string options = previous + (previous.empty() ? "" : ":") + "verify_asan_link_order=0";
    const auto run = RunQuorvel("--headless --mode=160x120x32 --fps=10 --video=v.mp4", "", ".",
                                "ASAN_OPTIONS=" + options + " LD_PRELOAD=" + QV_QUIT_SHIM +
                                    " QV_SHIM_ESCAPE_AT_SWAP=1000");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = ProgramLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0], "quorvel: video: v.mp4: not written: the run was stopped before the end");
    EXPECT_EQ(Contents("v.mp4"), kEarlier);
    EXPECT_TRUE(NoPartFiles());
}

}  // namespace
