// PNG output of captures: lossless, the same bytes every time, frames
// written by the writer threads complete and in place, a failed write
// reported once with every frame before it on disk, and a slow disk that
// holds up the caller instead of filling the memory.
#include "instruments/png_writers.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// Distinct corners and a gradient, so a flipped, shifted or lossy picture shows.
instruments::RgbImage TestImage(int width, int height, int seed) {
    instruments::RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(x * 255 / width + seed);
            p[1] = static_cast<uint8_t>(y * 255 / height);
            p[2] = static_cast<uint8_t>((x * 7 + y * 13 + seed * 31) & 0xff);
        }
    image.pixels[0] = 250;                                   // top left
    image.pixels[image.pixels.size() - 3] = 5;               // bottom right
    return image;
}

// The pixels of a PNG file, or an empty image when it does not decode.
instruments::RgbImage Decode(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    instruments::RgbImage image;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return image;
    return {static_cast<int>(png.width), static_cast<int>(png.height), std::move(pixels)};
}

std::string FramePath(int k) { return "frames/frame-" + std::to_string(k) + ".png"; }

TEST(CapturePng, EncodingIsLosslessAndTheSameEveryTime) {
    testsupport::ScratchDir dir;
    const instruments::RgbImage image = TestImage(97, 61, 3);  // odd sizes: no row padding hides a slip
    const std::vector<uint8_t> first = instruments::EncodePng(image);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(instruments::EncodePng(image), first);
    ASSERT_TRUE(instruments::WritePng("one.png", image, "capture"));
    EXPECT_EQ(testsupport::ReadFile("one.png"), first);
    const instruments::RgbImage back = Decode("one.png");
    EXPECT_EQ(back.width, 97);
    EXPECT_EQ(back.height, 61);
    EXPECT_TRUE(back.pixels == image.pixels);
}

TEST(CapturePng, WriterThreadsWriteEveryFrameAsTheEncoderDoes) {
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("frames");
    constexpr int kFrames = 20;
    instruments::StartPngWriters();
    for (int k = 0; k < kFrames; ++k) ASSERT_TRUE(instruments::QueuePng(FramePath(k), TestImage(64, 48, k)));
    ASSERT_TRUE(instruments::FinishPngWriters());
    EXPECT_EQ(instruments::PngFramesHeld(), 0);
    for (int k = 0; k < kFrames; ++k)
        EXPECT_EQ(testsupport::ReadFile(FramePath(k)), instruments::EncodePng(TestImage(64, 48, k))) << "frame " << k;
}

// Frame 7 cannot be written: its path is taken by a directory, or it leads
// to /dev/full, where every write fails as on a full disk. One line naming
// it, every frame before it complete, and no half-written file left.
TEST(CapturePng, AFailedWriteIsReportedOnceWithEveryFrameBeforeItOnDisk) {
    struct Case {
        const char* what;
        void (*block)(const std::string& path);
        const char* reason;
        bool pathStays;  // a directory stays; a file the write began is removed
    };
    const Case cases[] = {
        {"directory", [](const std::string& path) { std::filesystem::create_directory(path); }, "Is a directory",
         true},
        {"full disk", [](const std::string& path) { std::filesystem::create_symlink("/dev/full", path); },
         "No space left on device", false},
    };
    constexpr int kFailing = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir dir;
        std::filesystem::create_directory("frames");
        c.block(FramePath(kFailing));
        instruments::StartPngWriters();
        testing::internal::CaptureStderr();
        int handed = 0;
        while (handed < 40 && instruments::QueuePng(FramePath(handed), TestImage(64, 48, handed))) ++handed;
        const bool finished = instruments::FinishPngWriters();
        const bool finishedAgain = instruments::FinishPngWriters();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(finished);
        EXPECT_FALSE(finishedAgain);
        EXPECT_LT(handed, 40) << "the writers took frames after the failure";
        EXPECT_EQ(err, "quorvel: capture: " + FramePath(kFailing) + ": " + c.reason + "\n");
        for (int k = 0; k < kFailing; ++k) {
            const instruments::RgbImage back = Decode(FramePath(k));
            EXPECT_TRUE(back.pixels == TestImage(64, 48, k).pixels) << "frame " << k;
        }
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(FramePath(kFailing))), c.pathStays);
    }
}

// The first frames go to named pipes nobody reads yet, as to a disk that has
// stalled: the caller must wait once kPngFramesHeld frames are held.
TEST(CapturePng, AStalledDiskHoldsUpTheCallerNotTheMemory) {
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("frames");
    for (int k = 0; k < instruments::kPngWriterThreads; ++k) ASSERT_EQ(mkfifo(FramePath(k).c_str(), 0600), 0);
    instruments::StartPngWriters();
    constexpr int kFrames = instruments::kPngFramesHeld + 4;
    std::atomic<int> handed{0};
    std::thread caller([&] {
        for (int k = 0; k < kFrames; ++k) {
            if (!instruments::QueuePng(FramePath(k), TestImage(32, 24, k))) return;
            ++handed;
        }
    });
    // The wait ends as soon as the frames are held; the deadline only keeps
    // a fault from hanging the test, so a busy machine cannot reach it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (handed < instruments::kPngFramesHeld && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(handed.load(), instruments::kPngFramesHeld);
    EXPECT_EQ(instruments::PngFramesHeld(), instruments::kPngFramesHeld);

    // The disk moves again: read the pipes, and everything gets written.
    std::vector<std::vector<uint8_t>> piped;
    for (int k = 0; k < instruments::kPngWriterThreads; ++k) {
        std::ifstream pipe(FramePath(k), std::ios::binary);
        piped.emplace_back(std::istreambuf_iterator<char>(pipe), std::istreambuf_iterator<char>());
    }
    caller.join();
    EXPECT_TRUE(instruments::FinishPngWriters());
    EXPECT_EQ(handed.load(), kFrames);
    for (int k = 0; k < instruments::kPngWriterThreads; ++k) EXPECT_EQ(piped[k], instruments::EncodePng(TestImage(32, 24, k)));
    EXPECT_EQ(testsupport::ReadFile(FramePath(kFrames - 1)), instruments::EncodePng(TestImage(32, 24, kFrames - 1)));
}

}  // namespace
