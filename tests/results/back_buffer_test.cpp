// Frames read back while the next one is drawn: each read hands over the
// picture of its own frame, top row first, the same as a plain read, with
// pixel buffer objects (llvmpipe has them) and without.
#include "instruments/back_buffer.h"

#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

// A frame no two of which are alike: a background of its own and a block
// in each corner of the rectangle read, each corner another colour.
void DrawFrame(int seed, int x, int y, int width, int height) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(static_cast<float>(seed) / 8, 0.25f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    const struct { int x, y; float r, g, b; } corners[] = {
        {x, y, 1, 0, 0},                           // bottom left: red
        {x + width - 3, y, 0, 1, 0},               // bottom right: green
        {x, y + height - 3, 0, 0, 1},              // top left: blue
        {x + width - 3, y + height - 3, 1, 1, 1},  // top right: white
    };
    for (const auto& c : corners) {
        glScissor(c.x, c.y, 3, 3);
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

struct Rect {
    int x, y, width, height;
};

TEST(BackBufferReads, EachFrameComesBackAsAPlainReadSeesIt) {
    testsupport::EnsureGlContext();
    // Odd sizes and places: a row or an offset slip shows.
    const Rect rects[] = {{3, 5, 97, 61}, {3, 5, 97, 61}, {0, 0, 160, 120}, {11, 2, 45, 77}};
    for (const bool buffered : {true, false}) {
        SCOPED_TRACE(buffered ? "pixel buffer objects" : "plain reads");
        instruments::BackBufferReads reads;
        reads.probed = !buffered;  // without the probe, no pixel buffer objects are used
        std::vector<instruments::RgbImage> expected;
        size_t handed = 0;
        for (size_t k = 0; k < std::size(rects); ++k) {
            const Rect& r = rects[k];
            DrawFrame(static_cast<int>(k), r.x, r.y, r.width, r.height);
            expected.push_back(instruments::ReadBackBuffer(r.x, r.y, r.width, r.height));
            instruments::StartBackBufferRead(reads, r.x, r.y, r.width, r.height);
            EXPECT_EQ(reads.buffered, buffered);
            // A plain read meanwhile is not sent into a pixel buffer object.
            const instruments::RgbImage plain = instruments::ReadBackBuffer(r.x, r.y, r.width, r.height);
            EXPECT_EQ(plain.pixels, expected.back().pixels) << "frame " << k;
            // One read stays under way while the next frame is drawn.
            if (reads.count < instruments::BackBufferReads::kInFlight) continue;
            const instruments::RgbImage image = instruments::FinishBackBufferRead(reads);
            EXPECT_EQ(image.width, expected[handed].width);
            EXPECT_EQ(image.pixels, expected[handed].pixels) << "frame " << handed;
            ++handed;
        }
        const instruments::RgbImage last = instruments::FinishBackBufferRead(reads);
        EXPECT_EQ(last.pixels, expected.back().pixels) << "the last frame";
        EXPECT_EQ(reads.count, 0u);
        // Top row first: the top left corner is blue, the bottom right green.
        const Rect& r = rects[std::size(rects) - 1];
        const uint8_t* topLeft = &last.pixels[0];
        const uint8_t* bottomRight = &last.pixels[last.pixels.size() - 3];
        EXPECT_EQ((std::vector<int>{topLeft[0], topLeft[1], topLeft[2]}), (std::vector<int>{0, 0, 255}));
        EXPECT_EQ((std::vector<int>{bottomRight[0], bottomRight[1], bottomRight[2]}), (std::vector<int>{0, 255, 0}));
        EXPECT_EQ(last.width * last.height * 3, static_cast<int>(last.pixels.size()));
        EXPECT_EQ(last.height, r.height);
        instruments::ReleaseBackBufferReads(reads);
    }
}

}  // namespace
