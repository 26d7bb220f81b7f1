// Loads the whole pack with the program's own loaders, in start-up order, on
// a real GL context: every loader finds its data (nothing reported on
// standard error) and the loading screen's counter ends exactly at 559.
#include "tests/pack/pack_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "assets/raw_texture.h"
#include "core/shared.h"
#include "display/loading_screen.h"
#include "effects/android_scene.h"
#include "effects/city_data.h"
#include "effects/frame_strips.h"
#include "effects/lens_scene.h"
#include "effects/overlays.h"
#include "effects/platform_scene.h"
#include "effects/rotating_text_scene.h"
#include "effects/star_scene.h"
#include "effects/tunnel_scene.h"
#include "tests/support/gl_context.h"

namespace packtest {
namespace {

TEST(PackLoading, TheProgramsLoadersTakeExactly559StepsWithoutComplaint) {
    testsupport::EnsureGlContext();
    OpenPack();
    struct Stage {
        const char* what;
        void (*load)();
        int steps;      // what each stage takes with this pack
    } stages[] = {
        {"frame overlay", [] { TextureId id = 0; assets::LoadRawTexture512x384("keret.raw", id); }, 1},
        {"frame pictures", [] {
             for (int i = 0; i < 392; ++i)
                 assets::LoadRawTextureRgb((std::to_string(i) + ".raw").c_str(), effects::AnimFrameTextures[size_t(i)], 32, 32);
         }, 392},
        {"star scene", effects::LoadStarScene, 11},
        {"closing picture", effects::LoadClosingPicture, 1},
        {"lens scene", effects::LoadLensScene, 23},
        {"rotating text", effects::LoadRotatingTextScene, 2},
        {"tunnel", effects::LoadTunnelScene, 4},
        {"platform", effects::LoadPlatformScene, 60},
        {"android", effects::LoadAndroidScene, 48},
        {"city", effects::LoadCityData, 17},
    };
    display::LoadProgressSteps = 0;
    testing::internal::CaptureStderr();
    for (const Stage& s : stages) {
        int before = display::LoadProgressSteps;
        s.load();
        EXPECT_EQ(display::LoadProgressSteps - before, s.steps) << s.what;
    }
    std::string complaints = testing::internal::GetCapturedStderr();
    EXPECT_EQ(display::LoadProgressSteps, display::kLoadStepTotal);
    EXPECT_EQ(complaints, "");
}

}  // namespace
}  // namespace packtest
