// Reading a reference picture of --validate: what is there but cannot serve
// says what it is, a named pipe is not waited on, and a picture of another
// size is refused from its header, before its pixels are decoded.
#include "instruments/png_header.h"
#include "instruments/references.h"
#include "platform/png_codec.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#endif

namespace {

// 4 x 3, every pixel different, so a picture read mirrored, shifted or in
// another channel order differs.
instruments::RgbImage Picture(int width, int height) {
    instruments::RgbImage picture{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        picture.pixels.insert(picture.pixels.end(), {uint8_t(20 * i), uint8_t(255 - 7 * i), uint8_t(i % 2 ? 200 : 30)});
    return picture;
}

std::vector<uint8_t> Encoded(const instruments::RgbImage& picture) {
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(platform::EncodePngBytes(picture, png, error)) << error;
    return png;
}

void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    const auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(v >> shift));
    };
    be32(uint32_t(data.size()));
    const size_t typed = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be32(uint32_t(crc32(0, png.data() + typed, uInt(png.size() - typed))));
}

// A header chunk of width x height (by default 8-bit RGB, deflate, no
// filter, not interlaced) under its checksum, then `pixels` as the one IDAT
// chunk and the end.
std::vector<uint8_t> Handmade(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels,
                              std::vector<uint8_t> kind = {8, 2, 0, 0, 0}) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(v >> shift));
    header.insert(header.end(), kind.begin(), kind.end());
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", pixels);
    AppendChunk(png, "IEND", {});
    return png;
}

// The size is read from the header chunk alone; what is not a header a PNG
// can have is damaged.
TEST(PngHeader, SizeOrWhatIsWrong) {
    const std::vector<uint8_t> idat = {0x78, 0x9c, 1, 2, 3};
    std::vector<uint8_t> badChecksum = Handmade(4, 3, idat);
    badChecksum[20] ^= 0x40;
    std::vector<uint8_t> notFirst = Handmade(4, 3, idat);
    std::copy_n("IHDX", 4, notFirst.begin() + 12);
    // The data chunk after the header claims 654,311,433 bytes.
    std::vector<uint8_t> pastTheEnd = Handmade(4, 3, idat);
    std::copy_n("\x27\x00\x00\x09", 4, pastTheEnd.begin() + 33);
    const struct {
        const char* what;
        std::vector<uint8_t> png;
        std::string problem;  // empty: read as 4 x 3
    } cases[] = {
        {"RGB", Handmade(4, 3, idat), ""},
        {"16-bit grey, interlaced", Handmade(4, 3, idat, {16, 0, 0, 0, 1}), ""},
        {"4-bit palette", Handmade(4, 3, idat, {4, 3, 0, 0, 0}), ""},
        {"text", {'P', 'N', 'G', ' ', 'i', 's', ' ', 'n', 'o', 't'}, "not a PNG picture"},
        {"the signature alone", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'},
         "damaged PNG picture (it ends within its header)"},
        {"another chunk first", notFirst, "damaged PNG picture (the header chunk does not come first)"},
        {"a changed height", badChecksum, "damaged PNG picture (the header's checksum does not match)"},
        {"a chunk past the end", pastTheEnd, "damaged PNG picture (a chunk runs past the end of the file)"},
        {"no width", Handmade(0, 3, idat), "damaged PNG picture (0x3 pixels)"},
        {"2^31 rows", Handmade(4, 0x80000000u, idat), "damaged PNG picture (4x2147483648 pixels)"},
        {"4-bit RGB", Handmade(4, 3, idat, {4, 2, 0, 0, 0}), "damaged PNG picture (an unknown kind of picture)"},
        {"16-bit palette", Handmade(4, 3, idat, {16, 3, 0, 0, 0}), "damaged PNG picture (an unknown kind of picture)"},
        {"interlace 2", Handmade(4, 3, idat, {8, 2, 0, 0, 2}), "damaged PNG picture (an unknown kind of picture)"},
        {"colour type 5", Handmade(4, 3, idat, {8, 5, 0, 0, 0}), "damaged PNG picture (an unknown kind of picture)"},
    };
    for (const auto& c : cases) {
        instruments::PngHeader header;
        std::string problem;
        EXPECT_EQ(instruments::ReadPngHeader(c.png, header, problem), c.problem.empty()) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
        if (c.problem.empty()) {
            EXPECT_EQ(header.width, 4) << c.what;
            EXPECT_EQ(header.height, 3) << c.what;
        }
    }
}

TEST(ReferencePictures, WhatCannotServeSaysWhatItIs) {
    testsupport::ScratchDir dir;
    testsupport::WriteFile("good.png", Encoded(Picture(4, 3)));
    testsupport::WriteFile("turned.png", Encoded(Picture(3, 4)));
    testsupport::WriteFile("text.png", "a reference picture, honestly\n");
    // Decoded, this one would take 1.2 GB; its pixels are not even there.
    testsupport::WriteFile("huge.png", Handmade(20000, 20000, {0x78, 0x9c, 1, 2, 3, 4, 5}));
    testsupport::WriteFile("damaged.png", Handmade(4, 3, {0x78, 0x9c, 1, 2, 3, 4, 5}));
    std::vector<uint8_t> badHeader = Handmade(4, 3, {0x78, 0x9c, 1, 2, 3, 4, 5});
    badHeader[20] ^= 0x40;   // the height, under the header's checksum
    testsupport::WriteFile("badheader.png", badHeader);
    std::filesystem::create_directory("folder.png");
    testsupport::WriteFile("large.png", Encoded(Picture(4, 3)));
    std::filesystem::resize_file("large.png", (64 << 20) + 1);
    const struct {
        const char* file;
        std::string problem;  // how it starts; empty: read
    } cases[] = {
        {"good.png", ""},
        {"absent.png", "no reference picture absent.png"},
        {"turned.png", "the reference is 3x4"},
        {"huge.png", "the reference is 20000x20000"},
        {"text.png", "text.png: not a PNG picture"},
        {"damaged.png", "damaged.png: damaged PNG picture ("},
        {"badheader.png", "badheader.png: damaged PNG picture ("},
        {"folder.png", "folder.png: is a directory, not a picture"},
        {"large.png", "large.png: is larger than 64 MiB, more than a reference picture holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        instruments::RgbImage picture;
        std::string problem;
        const bool read = instruments::ReadReferencePicture(c.file, 4, 3, picture, problem);
        EXPECT_EQ(read, c.problem.empty());
        EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << problem;
        if (read) {
            EXPECT_EQ(picture.pixels, Picture(4, 3).pixels);
        }
    }
}

#ifndef _WIN32
// A reader that waited for the pipe's writer would be met by this one and
// read its bytes; one that does not wait says what the name is.
TEST(ReferencePictures, ANamedPipeIsNotWaitedOn) {
    testsupport::ScratchDir dir;
    ASSERT_EQ(mkfifo("pipe.png", 0644), 0);
    std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([] {
        const int fd = open("pipe.png", O_WRONLY);
        if (fd < 0) return;
        (void)!write(fd, "not a picture", 13);
        close(fd);
    });
    instruments::RgbImage picture;
    std::string problem;
    EXPECT_FALSE(instruments::ReadReferencePicture("pipe.png", 4, 3, picture, problem));
    EXPECT_EQ(problem, "pipe.png: is a named pipe, not a picture");
    // The writer waits for a reader until this one comes.
    const int reader = open("pipe.png", O_RDONLY | O_NONBLOCK);
    writer.join();
    close(reader);
}
#endif

}  // namespace
