/*
 * Writes small raw pictures to a scratch directory, loads them as textures and reads level 0 back
 * from GL to compare texels and sizes. LevelZero fetches the whole level as RGBA and Texel cuts
 * one pixel out of it. The fixture makes the GL context before each test, since both the loads and
 * the read-back need it. The progress counter is global and keeps its value between tests, so the
 * tests compare it with a value taken just before the load.
 */
#include "assets/raw_texture.h"

#include "display/loading_screen.h"
#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Level 0 of the texture as RGBA bytes; it must be width x height.
std::vector<uint8_t> LevelZero(TextureId id, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, id);
    GLint levelWidth = 0, levelHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &levelWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &levelHeight);
    EXPECT_EQ(levelWidth, width);
    EXPECT_EQ(levelHeight, height);
    // glGetTexImage writes as many bytes as the level really has, so a level of another size could
    // run past the buffer. Zeros come back instead, which keeps the caller's indexing in range
    // after the failure is recorded.
    if (levelWidth != width || levelHeight != height) return std::vector<uint8_t>(size_t(width) * height * 4);
    std::vector<uint8_t> texels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

std::vector<uint8_t> Texel(const std::vector<uint8_t>& texels, int width, int x, int y) {
    auto at = texels.begin() + (size_t(y) * width + x) * 4;
    return {at, at + 4};
}

class RawTextures : public ::testing::Test {
protected:
    void SetUp() override { testsupport::EnsureGlContext(); }
    testsupport::ScratchDir dir;
};

}  // namespace

TEST_F(RawTextures, TwoByTwoRgbaKeepsFileRowZeroAtTopLeft) {
    testsupport::WriteFile("red.raw", std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 128,
                                                           0, 0, 255, 64, 9, 9, 9, 0});
    TextureId id = 0;
    const int32_t before = display::LoadProgressSteps;
    assets::LoadRawTextureRgba("red.raw", id, 2, 2);
    EXPECT_EQ(display::LoadProgressSteps, before + 1);
    ASSERT_NE(id, 0u);
    const auto texels = LevelZero(id, 2, 2);
    // GL hands back the row uploaded first as row 0, so finding the file's first pixel at (0, 0)
    // shows that the picture was not flipped.
    EXPECT_EQ(Texel(texels, 2, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Texel(texels, 2, 1, 0), (std::vector<uint8_t>{0, 255, 0, 128}));
    EXPECT_EQ(Texel(texels, 2, 1, 1), (std::vector<uint8_t>{9, 9, 9, 0}));
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(RawTextures, RgbRowsArePackedWithoutPadding) {
    // 2 x 2 RGB: rows of 6 bytes, a longer file reads only what the picture needs.
    testsupport::WriteFile("rgb.raw", std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                           99, 99});
    TextureId id = 0;
    assets::LoadRawTextureRgb("rgb.raw", id, 2, 2);
    const auto texels = LevelZero(id, 2, 2);
    // Row 1 starts at byte 6, hence 7, 8, 9. Under GL's default unpack alignment of 4 it would be
    // read from byte 8 and give 9, 10, 11. Alpha is 255 because the file has none.
    EXPECT_EQ(Texel(texels, 2, 0, 1), (std::vector<uint8_t>{7, 8, 9, 255}));
    EXPECT_EQ(Texel(texels, 2, 1, 1), (std::vector<uint8_t>{10, 11, 12, 255}));
}

TEST_F(RawTextures, MissingOrShortFileGivesAPlaceholderAndOneLine) {
    testsupport::WriteFile("keret.raw", std::vector<uint8_t>(1200, 255));
    // The expected size is 512 * 384 * 4 = 786432, so this loader wants four bytes for each pixel.
    const struct { const char* name; std::string message; } cases[] = {
        {"keret.raw", "quorvel: assets: keret.raw: 1200 bytes, expected 786432\n"},
        {"nowhere.raw", "quorvel: assets: nowhere.raw: missing\n"},
    };
    for (const auto& c : cases) {
        TextureId id = 0;
        const int32_t before = display::LoadProgressSteps;
        testing::internal::CaptureStderr();
        assets::LoadRawTexture512x384(c.name, id);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        // A failed load still counts as a step, so the loading screen moves on as far as it would
        // with good files.
        EXPECT_EQ(display::LoadProgressSteps, before + 1);
        ASSERT_NE(id, 0u);
        // Magenta and black squares 48 pixels wide (GLU scales the height to 512).
        const auto texels = LevelZero(id, 512, 512);
        // Column 0 lies in square 0, column 60 in square 1 (48 to 95) and column 100 in square 2,
        // so the colours alternate.
        EXPECT_EQ(Texel(texels, 512, 0, 0), (std::vector<uint8_t>{255, 0, 255, 255}));
        EXPECT_EQ(Texel(texels, 512, 60, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
        EXPECT_EQ(Texel(texels, 512, 100, 0), (std::vector<uint8_t>{255, 0, 255, 255}));
    }
}

TEST_F(RawTextures, EveryVariantUploadsItsSize) {
    // The 256 loader takes three bytes for each pixel, the Rgba one four; both files have exactly
    // the size needed.
    testsupport::WriteFile("a.raw", std::vector<uint8_t>(256 * 256 * 3, 40));
    testsupport::WriteFile("b.raw", std::vector<uint8_t>(64 * 384 * 4, 40));
    TextureId square = 0, tall = 0;
    const int32_t before = display::LoadProgressSteps;
    assets::LoadRawTexture256("a.raw", square);
    assets::LoadRawTextureRgba("b.raw", tall, 64, 384);
    EXPECT_EQ(display::LoadProgressSteps, before + 2);
    const struct { TextureId id; int width, height; } cases[] = {{square, 256, 256}, {tall, 64, 512}};
    for (const auto& c : cases) {
        // GLU rescales sides that are not powers of two (384 becomes 512).
        GLint width = 0, height = 0;
        glBindTexture(GL_TEXTURE_2D, c.id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}
