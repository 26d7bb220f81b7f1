// Every seed and every saved fuzz finding goes through its parser again:
// none may crash, hang or trip a sanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "tests/support/scratch_dir.h"

// A count that slips past the loaders' checks must fail here at once, not
// make the test take the machine's memory: no single allocation above 1 GiB.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024"; }
#endif

namespace {

struct Target {
    const char* name;
    void (*feed)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"fuzz_archive", fuzz::FeedArchive},
    // Before the loose-file targets, whose inputs stay behind as loose files.
    {"fuzz_archive_assets", fuzz::FeedArchiveAssets},
    {"fuzz_raw_picture", fuzz::FeedRawPicture},
    {"fuzz_mesh", fuzz::FeedMesh},
    {"fuzz_scene_file", fuzz::FeedSceneFile},
    {"fuzz_city_maps", fuzz::FeedCityMaps},
    {"fuzz_results_json", fuzz::FeedResultsJson},
    {"fuzz_results_csv", fuzz::FeedResultsCsv},
    {"fuzz_mouse_path", fuzz::FeedMousePath},
    {"fuzz_png_header", fuzz::FeedPngHeader},
};

// Feeds every file of fuzz/<kind>/<target>/ to its target; returns how many.
int Replay(const Target& target, const char* kind) {
    int replayed = 0;
    std::filesystem::path folder = std::filesystem::path(QV_FUZZ_DIR) / kind / target.name;
    if (!std::filesystem::is_directory(folder)) return 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::vector<uint8_t> input = testsupport::ReadFile(entry.path().string());
        SCOPED_TRACE(entry.path().string());
        target.feed(input.data(), input.size());
        ++replayed;
    }
    return replayed;
}

TEST(FuzzRegression, SeedsAndFindingsRunCleanly) {
    testsupport::ScratchDir dir;  // loose-file lookups see an empty directory
    for (const Target& target : kTargets) {
        EXPECT_GT(Replay(target, "seeds"), 0) << target.name << " has no seeds";
        Replay(target, "regressions");
    }
}

// Findings whose fix lies in another module wait in fuzz/pending/ and move to
// fuzz/regressions/ once fixed. Run with --gtest_also_run_disabled_tests.
TEST(FuzzRegression, DISABLED_PendingFindings) {
    testsupport::ScratchDir dir;
    for (const Target& target : kTargets) Replay(target, "pending");
}

}  // namespace
