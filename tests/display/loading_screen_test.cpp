/*
 * Draws the loading screen at chosen percentages in a real GL context and reads single pixels back
 * to see which of its three pictures covers them. Solid 16 x 16 textures stand in for the
 * pictures, and the step total comes from the start-up loads, so the percentages match a real
 * start. The textures, the step total and the step counter are globals of the display code shared
 * by the tests, so each test sets what it needs or compares with the value it found. The last test
 * loads pictures from scratch files and checks the GL state set with them.
 */
#include "display/loading_screen.h"

#include "display/texture.h"
#include "effects/startup_loads.h"
#include "tests/support/gl_context.h"
#include "tests/support/scratch_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

using testsupport::PixelX;
using testsupport::PixelY;
using Rgba = std::array<uint8_t, 4>;

namespace {

TextureId SolidTexture(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16 * 16; ++i) pixels.insert(pixels.end(), {r, g, b});
    TextureId id = 0;
    display::UploadTexture(id, pixels.data(), 16, 16, 3, false);
    return id;
}

// Background red 100, text strip green 100, bar blue 100: the additive
// strip and bar show as sums.
void UseSolidLoadingPictures() {
    // The context must exist before the static below is first initialised, because that uploads
    // textures. The upload happens once per process, but the three globals are assigned on every
    // call, since InitRenderState replaces them in another test.
    testsupport::EnsureGlContext();
    static const std::array<TextureId, 3> ids = {SolidTexture(100, 0, 0), SolidTexture(0, 100, 0),
                                                 SolidTexture(0, 0, 100)};
    display::LoadingTexture = ids[0];
    display::LoadTextTexture = ids[1];
    display::LoadBarTexture = ids[2];
}

// Takes screen coordinates from -1 to 1. Each colour channel may be off by 2, so 98 to 102 passes
// for 100; alpha is not compared.
bool PixelIs(float x, float y, Rgba expected) {
    const Rgba got = testsupport::ReadPixel(PixelX(x), PixelY(y));
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(got[i]) - int(expected[i])) > 2) return false;
    return true;
}

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kBack{100, 0, 0, 255};
constexpr Rgba kBackText{100, 100, 0, 255};
constexpr Rgba kBackBar{100, 0, 100, 255};

}  // namespace

// The total as start-up sets it from what it loads.
void UseStartupStepTotal() { display::LoadStepTotal = effects::LoadStepTotal(); }

// LoadPercent divides by the global total, which therefore has to be set first. The last step must
// give exactly 100, not merely something close.
TEST(LoadingScreen, PercentOfTheStepTotal) {
    UseStartupStepTotal();
    const int32_t total = effects::LoadStepTotal();
    EXPECT_FLOAT_EQ(display::LoadPercent(1), float(100.0 / total));
    EXPECT_EQ(display::LoadPercent(total), 100.0f);
    EXPECT_EQ(display::LoadPercent(0), 0.0f);
}

TEST(LoadingScreen, SlideStripAndBarAtKeyMoments) {
    UseSolidLoadingPictures();
    UseStartupStepTotal();
    struct Probe { float x, y; Rgba colour; };
    // The bar's right edge fits x = percent / 50 - 1: 2 % gives -0.96, 50 % gives 0 and 98 % gives
    // 0.96. The strip's lower edge fits y = 1 - row / 10, so row 4 starts at 0.6 and row 9 at 0.1.
    // Probes sit just either side of these edges.
    const struct { const char* moment; float percent; std::vector<Probe> probes; } cases[] = {
        // Step 1: s = -1.82, only the background's right 9 % shows at the left edge.
        {"step 1", display::LoadPercent(1),
         {{-0.85f, 0.0f, kBack}, {-0.79f, 0.0f, kBlack}, {-0.95f, -0.8f, kBack}, {-0.95f, 0.95f, kBack}}},
        // Exactly 2 %: no slide, strip above the screen, bar's right edge at x = -0.96.
        {"2 %", 2.0f,
         {{0.99f, 0.99f, kBack}, {-0.99f, 0.99f, kBack}, {-0.98f, -0.8f, kBackBar},
          {-0.94f, -0.8f, kBack}, {-0.98f, -0.69f, kBack}}},
        // Middle: strip row 4 (y 0.6..1.6), bar's right edge at x = 0.
        {"50 %", 50.0f,
         {{-0.5f, 0.7f, kBackText}, {-0.5f, 0.55f, kBack}, {-0.25f, 0.7f, kBack},
          {-0.05f, -0.8f, kBackBar}, {0.05f, -0.8f, kBack}}},
        // Exactly 98 %: no slide, strip row 9 (y 0.1..1.1), bar's right edge at 0.96.
        {"98 %", 98.0f,
         {{-0.5f, 0.15f, kBackText}, {-0.5f, 0.05f, kBack}, {0.94f, -0.8f, kBackBar},
          {0.98f, -0.8f, kBack}, {0.0f, -0.91f, kBack}, {0.99f, 0.99f, kBack}}},
        // The last step: everything has left to the right.
        {"the last step", display::LoadPercent(effects::LoadStepTotal()),
         {{-0.99f, 0.99f, kBlack}, {0.0f, 0.0f, kBlack}, {0.99f, -0.8f, kBlack}}},
    };
    // The cases run in order on one context, so the black expected at the last step also shows
    // that nothing of the 98 % picture remains.
    for (const auto& c : cases) {
        display::DrawLoadingScreen(c.percent);
        for (const Probe& p : c.probes)
            EXPECT_TRUE(PixelIs(p.x, p.y, p.colour)) << c.moment << " at " << p.x << "," << p.y;
    }
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST(LoadingScreen, AdvanceCountsOneStep) {
    UseSolidLoadingPictures();
    // The counter is global and may already have moved, so only the difference is checked.
    const int32_t before = display::LoadProgressSteps;
    display::AdvanceLoadProgress();
    display::AdvanceLoadProgress();
    EXPECT_EQ(display::LoadProgressSteps, before + 2);
}

TEST(InitRenderState, LoadsThePicturesWithoutStepsAndSetsTheDefaults) {
    testsupport::EnsureGlContext();
    testsupport::ScratchDir dir;
    testsupport::WriteFile("load.raw", std::vector<uint8_t>(512 * 64 * 3, 7));
    testsupport::WriteFile("loading.raw", std::vector<uint8_t>(512 * 384 * 3, 7));
    testsupport::WriteFile("szoveg.raw", std::vector<uint8_t>(256 * 128 * 3, 7));
    const int32_t before = display::LoadProgressSteps;
    // Turned off first, so that finding it enabled below proves InitRenderState did it.
    glDisable(GL_DEPTH_TEST);
    testing::internal::CaptureStderr();
    display::InitRenderState();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(display::LoadProgressSteps, before);
    EXPECT_NE(display::LoadingTexture, 0u);
    EXPECT_NE(display::LoadTextTexture, display::LoadingTexture);
    EXPECT_NE(display::LoadBarTexture, display::LoadTextTexture);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LESS);
    // A width of 512 tells the loaded picture from the 16-texel one an earlier test may have left
    // in the same global.
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, display::LoadingTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 512);
}
