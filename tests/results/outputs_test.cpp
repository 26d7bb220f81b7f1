// Before a run, its outputs are checked against each other and against what
// the program reads: two that name one file, a file that a capture writes
// under the same name, an output that is or leads to the pack, the
// soundtrack, a results file read or a reference picture, and an output
// that no regular file can be made at are refused in one line.
#include "instruments/instruments.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_mp3.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Everything is made under relative names, so the current directory must already be the scratch
// one when this is called. The test builds these files once and runs all its cases over them, so a
// case that changed a file would alter the ones after it. The ASSERT lines need a function that
// returns void, and a failure there ends this function, not the calling test.
void MakeFiles() {
    // These are 8 bytes, the size the test looks for again once all cases have run.
    testsupport::WriteFile("Quorvel.yip", std::string("the pack"));
    testsupport::WriteTestMp3("Quorvel.mp3", 0.2);
    for (const char* name : {"a.json", "b.json", "other.json"}) testsupport::WriteFile(name, std::string("{}"));
    fs::create_directories("sub");
    fs::create_directories("validation");
    testsupport::WriteFile("validation/at-0436.000.png", std::string("a reference"));
    fs::create_symlink("Quorvel.yip", "link.json");
    fs::create_symlink("b.json", "b-link.png");
    fs::create_symlink("other.json", "other-link.json");
    // A symbolic link can be made before its target exists, so this one dangles: only the path it
    // leads to can show the clash, not a file found there.
    fs::create_symlink("fr3/frame-000001.png", "frame-link.png");  // into a capture not made yet
    // A hard link has no target to follow. Its path differs from the soundtrack's, and only the
    // identity of the file behind both names shows that they are one.
    fs::create_hard_link("Quorvel.mp3", "hard.png");
    ASSERT_EQ(mkfifo("fifo.json", 0644), 0);
    ASSERT_EQ(mkfifo("fifo.mp4", 0644), 0);
}

TEST(RunOutputs, OutputsThatMeetAnotherOrAnInputAreRefused) {
    testsupport::ScratchDir dir;
    MakeFiles();
    // The line expected for the reference picture holds an absolute path, which changes with the
    // scratch directory, so it is put together at run time.
    const std::string here = fs::current_path().string();
    const struct {
        const char* what;
        std::function<void(shell::RunPlan&)> set;
        std::string line;  // empty: accepted
    } cases[] = {
        {"a frame of the capture", [](shell::RunPlan& p) {
             // The time 20 gives the name at-0020.000.png: four digits padded with zeros, then
             // three decimals.
             p.outputs.captureDir = "fr";
             p.outputs.atTimes = {20, 300};
             p.outputs.contactSheetPath = "fr/at-0020.000.png";
         }, "quorvel: contact sheet: fr/at-0020.000.png: names a file --capture=fr writes"},
        {"every frame of the capture", [](shell::RunPlan& p) {
             // No times are set here, so the clash is with a numbered frame, its number padded to
             // six digits.
             p.outputs.captureDir = "fr2";
             p.outputs.chartPath = "fr2/frame-000005.png";
         }, "quorvel: chart: fr2/frame-000005.png: names a file --capture=fr2 writes"},
        {"a link to a frame", [](shell::RunPlan& p) {
             p.outputs.captureDir = "fr3";
             p.outputs.chartPath = "frame-link.png";
         }, "quorvel: chart: frame-link.png: names a file --capture=fr3 writes"},
        {"one file named twice", [](shell::RunPlan& p) {
             // Neither path exists yet, so they must be matched as paths: sub/../c.png comes down
             // to c.png. The refusal falls on the contact sheet and quotes the chart as the other
             // side.
             p.outputs.chartPath = "c.png";
             p.outputs.contactSheetPath = "sub/../c.png";
         }, "quorvel: contact sheet: sub/../c.png: names the same file as --chart=c.png"},
        {"a capture at a file output", [](shell::RunPlan& p) {
             p.outputs.chartPath = "out.png";
             p.outputs.captureDir = "./out.png";
         }, "quorvel: capture: ./out.png: names the same file as --chart=out.png"},
        {"a new reference where validation makes one", [](shell::RunPlan& p) {
             p.validation = true;
             p.outputs.referencesDir = "refs";
             p.outputs.chartPath = "refs/loading-280.png";
         }, "quorvel: chart: refs/loading-280.png: names a file --make-references=refs writes"},
        {"a link to the pack", [](shell::RunPlan& p) { p.outputs.resultsPath = "link.json"; },
         "quorvel: results: link.json: names Quorvel.yip, the pack the run reads"},
        {"the pack through ..", [](shell::RunPlan& p) { p.outputs.resultsPath = "sub/../link.json"; },
         "quorvel: results: sub/../link.json: names Quorvel.yip, the pack the run reads"},
        {"a hard link to the soundtrack", [](shell::RunPlan& p) { p.outputs.chartPath = "hard.png"; },
         "quorvel: chart: hard.png: names Quorvel.mp3, the soundtrack the run reads"},
        {"a results file compared", [](shell::RunPlan& p) {
             // The link leads to the second file of the list, so a check of the first alone would
             // miss it.
             p.resultsFilesRead = {"a.json", "b.json"};
             p.outputs.chartPath = "b-link.png";
         }, "quorvel: chart: b-link.png: names b.json, a results file that is read"},
        {"a reference picture", [](shell::RunPlan& p) {
             p.validation = true;
             p.outputs.chartPath = "validation/at-0436.000.png";
         }, "quorvel: chart: validation/at-0436.000.png: names " + here +
                "/validation/at-0436.000.png, a reference picture validation reads"},
        {"a video into a named pipe", [](shell::RunPlan& p) { p.outputs.video = {"fifo.mp4", "mp4", "h264"}; },
         "quorvel: video: fifo.mp4: is a named pipe, not a regular file"},
        {"results into a named pipe", [](shell::RunPlan& p) { p.outputs.resultsPath = "fifo.json"; },
         "quorvel: results: fifo.json: is a named pipe, not a regular file"},
        {"results into a device", [](shell::RunPlan& p) { p.outputs.resultsPath = "/dev/null"; },
         "quorvel: results: /dev/null: is a device, not a regular file"},
        {"a history at the frame times of a CSV results file", [](shell::RunPlan& p) {
             // A results file r.csv brings a second file, r.frames.csv, and the refusal quotes
             // that derived name, not the one the plan gave.
             p.outputs.resultsPath = "r.csv";
             p.outputs.historyPath = "r.frames.csv";
         }, "quorvel: history: r.frames.csv: names the same file as --results=r.frames.csv"},
        {"a history at the pack", [](shell::RunPlan& p) { p.outputs.historyPath = "link.json"; },
         "quorvel: history: link.json: names Quorvel.yip, the pack the run reads"},
        // What stays as it was: writing through a link to another file, a
        // file of another name in a capture's directory, outputs of their own.
        {"a link to another file", [](shell::RunPlan& p) { p.outputs.resultsPath = "other-link.json"; }, ""},
        {"another name beside the frames", [](shell::RunPlan& p) {
             // All three share the capture's directory, but none has a name that a frame or a
             // chosen time would get.
             p.outputs.captureDir = "fr4";
             p.outputs.chartPath = "fr4/chart.png";
             p.outputs.contactSheetPath = "fr4/sheet.png";
             p.outputs.resultsPath = "fr4/r.json";
         }, ""},
        {"a chart of a results file, beside it", [](shell::RunPlan& p) {
             p.resultsFilesRead = {"a.json"};
             p.outputs.chartPath = "a.png";
         }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new plan for each case keeps the settings of one from reaching the next.
        shell::RunPlan plan;
        c.set(plan);
        testing::internal::CaptureStderr();
        const bool accepted = instruments::CheckOutputs(plan);
        // This also ends the capture, so it comes before the expectations and is needed in each
        // pass before the next capture starts.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(accepted, c.line.empty());
        // The whole text is compared, so a second line fails a refusal and any output at all fails
        // an accepted plan.
        EXPECT_EQ(err, c.line.empty() ? "" : c.line + "\n");
    }
    // Nothing was written or replaced.
    EXPECT_EQ(testsupport::ReadFile("Quorvel.yip").size(), 8u);
    // Cases above name both as outputs, so finding either would mean that the check itself had
    // created it.
    EXPECT_FALSE(fs::exists("fr") || fs::exists("c.png"));
}

}  // namespace
