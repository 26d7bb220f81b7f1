// Loads the whole pack with the program's own start-up loads, in their
// order, on a real GL context: every loader finds its data (nothing
// reported on standard error), takes the steps its row says, and the
// loading screen's counter ends exactly at the total it shows against.
#include "tests/pack/pack_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "display/loading_screen.h"
#include "effects/startup_loads.h"
#include "tests/support/gl_context.h"

namespace packtest {
namespace {

TEST(PackLoading, TheProgramsLoadsTakeTheirStepsWithoutComplaint) {
    testsupport::EnsureGlContext();
    OpenPack();
    display::LoadProgressSteps = 0;
    testing::internal::CaptureStderr();
    for (const effects::StartupLoad& load : effects::StartupLoads()) {
        const int32_t before = display::LoadProgressSteps;
        load.load();
        EXPECT_EQ(display::LoadProgressSteps - before, load.steps) << load.what;
    }
    const std::string complaints = testing::internal::GetCapturedStderr();
    EXPECT_EQ(display::LoadProgressSteps, effects::LoadStepTotal());
    EXPECT_EQ(complaints, "");
}

}  // namespace
}  // namespace packtest
