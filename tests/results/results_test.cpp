// Results of runs: per-frame times into per-scene figures, the summary of
// several runs, results files written and read back (also those of the
// version before this one), and the comparison of files.
#include "instruments/compare.h"
#include "instruments/file_digest.h"
#include "instruments/machine.h"
#include "instruments/pack_files.h"
#include "instruments/results.h"
#include "shell/run_plan.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using instruments::Results;
using shell::RunRecord;

// Two runs: frames of 1, 2, ... 100 ms; the first run draws only star
// frames, the second adds a lens frame and a frame in both lens and
// rotatingText, so per-scene membership, p99 and the median run show.
std::vector<RunRecord> TwoRuns() {
    std::vector<RunRecord> runs(2);
    effects::FrameCounters counters{};
    // The counters only ever grow, so the pair handed to RecordFrame tells which scenes a frame
    // drew: here before and counters differ by one in kStar. The last argument is in seconds, so i
    // = 100 passes 0.1 and comes back as 100 ms.
    for (int i = 1; i <= 100; ++i) {
        const effects::FrameCounters before = counters;
        ++counters[effects::kStar];
        shell::RecordFrame(runs[0].frames, static_cast<float>(i), before, counters, i / 1000.0);
    }
    runs[0].counters = counters;
    // The second run counts from zero again; otherwise its totals would carry the first run's 100
    // star frames. It ends with two for lens and one for rotatingText.
    counters = {};
    effects::FrameCounters before = counters;
    ++counters[effects::kLens];
    shell::RecordFrame(runs[1].frames, 500, before, counters, 0.004);
    // before has to move up to the end of the first frame. Left at zero, the second pair would
    // span both frames and show a lens step of two instead of one.
    before = counters;
    ++counters[effects::kLens];
    ++counters[effects::kRotatingText];
    shell::RecordFrame(runs[1].frames, 630, before, counters, 0.008);
    runs[1].counters = counters;
    return runs;
}

// The common description for the whole suite. File() uses it for both sides of a comparison, so
// two files differ in nothing but what a test changes. The command line holds quotes and a comma,
// which a CSV writer must quote for the value to read back whole. No clockKind is set, so the
// clock is known by its words alone unless a test adds a kind.
instruments::RunDescription Description() {
    instruments::RunDescription run;
    run.commandLine = "quorvel --headless \"quoted\", with comma";
    run.glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    run.glVersion = "4.5 Mesa";
    run.width = 640;
    run.height = 480;
    run.colourBits = 32;
    run.clockSource = "system millisecond timer";
    run.programVersion = "1.0 (abc1234)";
    run.cpuModel = "Test CPU";
    run.logicalCores = 2;
    run.memoryMiB = 2048;
    run.kernel = "Linux 6.1";
    run.distribution = "Debian GNU/Linux 12 (bookworm)";
    run.videoDriver = "offscreen";
    run.audioDriver = "dummy";
    run.pacedSwaps = true;
    // A SHA-256 digest is 64 hex digits. A run of one letter keeps the length right and makes the
    // shortened digest in a warning easy to recognise.
    run.packSha256 = std::string(64, 'a');
    run.musicSha256 = std::string(64, 'b');
    run.packPath = "/opt/demo \"one\", two/share/quorvel/Quorvel.yip";  // a comma and quotes for CSV
    run.musicPath = "/opt/demo/share/quorvel/Quorvel.mp3";
    run.drawnWidth = 640;
    run.drawnHeight = 480;
    return run;
}

TEST(Results, FramesMakeEachScenesFiguresAndTheMedianRun) {
    const Results r = instruments::CollectResults(Description(), TwoRuns());
    ASSERT_EQ(r.runs.size(), 2u);
    // Scenes are reached by position: 0 is star, 1 lens and 2 rotatingText, the same order in
    // which File() lists their names.
    const instruments::SceneResult& star = r.runs[0].scenes[0];
    EXPECT_EQ(star.frames, 100);
    EXPECT_NEAR(star.seconds, 5.05, 1e-4);  // 1 + 2 + ... + 100 ms
    EXPECT_NEAR(star.fps, 100 / 5.05, 1e-3);
    EXPECT_NEAR(star.p99Ms, 99, 1e-4);  // nearest rank: the 99th of 100
    EXPECT_NEAR(star.minMs, 1, 1e-4);
    EXPECT_NEAR(star.maxMs, 100, 1e-4);
    // The second run's two frames took 4 and 8 ms. Lens was in both, so its mean is (4 + 8) / 2 =
    // 6. RotatingText was in the 8 ms frame alone, and the p99 of a single frame is that frame.
    // Star was never drawn but keeps its entry with 0 frames, so positions stay the same in every
    // run.
    const auto& second = r.runs[1].scenes;
    EXPECT_EQ(second[1].frames, 2);  // lens in both frames
    EXPECT_NEAR(second[1].meanMs, 6, 1e-4);
    EXPECT_EQ(second[2].frames, 1);  // rotatingText only in the second
    EXPECT_NEAR(second[2].p99Ms, 8, 1e-4);
    EXPECT_EQ(second[0].frames, 0);
    // The demo times are the second arguments of RecordFrame, kept in the order of the calls.
    EXPECT_EQ(r.runs[1].demoTimes, (std::vector<float>{500, 630}));
    // Scores 10 (100 / 1.438 / 7) and 1: the median of two is their mean,
    // the median run the lower one.
    EXPECT_EQ(r.runs[0].score, 10);
    EXPECT_EQ(r.runs[1].score, 1);
    EXPECT_EQ(r.medianRun, 1u);
    EXPECT_DOUBLE_EQ(r.summary.median, 5.5);
}

TEST(Results, RunsLineGivesMedianExtremesAndSpread) {
    struct Case {
        std::vector<int32_t> scores;
        // An index into the scores in the order they were run, not in sorted order.
        size_t medianRun;
        std::string line;
    };
    // The spread is the range over the median: (2181 - 1873) / 1900 = 16.2 %. With four runs the
    // median is the mean of the middle two, (1876 + 1929) / 2 = 1902.5, which no run scored, so
    // the median run is the lower of them, 1876 at index 1. Equal scores keep their run order,
    // which makes the middle one of three index 1. Scores of zero must give a spread of 0.0 and
    // not a division by zero.
    const Case cases[] = {
        // The four runs of one idle machine on one day, and a fifth.
        {{2181, 1876, 1929, 1873, 1900}, 4, "quorvel: 5 runs: median 1900 quorvelPoints (min 1873, max 2181, spread 16.2 %)"},
        {{2181, 1876, 1929, 1873}, 1, "quorvel: 4 runs: median 1902.5 quorvelPoints (min 1873, max 2181, spread 16.2 %)"},
        {{61, 61, 61}, 1, "quorvel: 3 runs: median 61 quorvelPoints (min 61, max 61, spread 0.0 %)"},
        {{0, 0}, 0, "quorvel: 2 runs: median 0 quorvelPoints (min 0, max 0, spread 0.0 %)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(instruments::FormatRunsLine(instruments::SummariseRuns(c.scores)), c.line);
        EXPECT_EQ(instruments::MedianRun(c.scores), c.medianRun) << c.line;
    }
}

// A capture's runs count the same grid, so their line gives the score once
// and the spread of their speed; a real-time set keeps the score's line.
TEST(Results, RunsLineOfACaptureGivesTheSpreadOfItsSpeed) {
    // Builds a result set by hand with just what RunsLine needs: the clock's words, which tell a
    // capture from a real-time set, the scores with their summary, and the frame times.
    auto runsOf = [](const std::string& clock, std::vector<int32_t> scores) {
        instruments::Results results;
        results.run.clockSource = clock;
        // 4 frames each: 400, 500 and 250 frames per second over all frames.
        const std::vector<std::vector<float>> frames = {{2.5f, 2.5f, 2.5f, 2.5f}, {1, 2, 3, 2}, {4, 4, 4, 4}};
        // Speed over all frames is the frame count over their total time: 4 frames in 10, 8 and 16
        // ms give 400, 500 and 250 per second. The median is 400 and the spread (500 - 250) / 400
        // = 62.5 %. The second list has unequal frames, so it is the total that counts.
        for (size_t r = 0; r < scores.size(); ++r) {
            instruments::RunResults run;
            run.score = scores[r];
            run.frameMs = frames[r % frames.size()];
            results.runs.push_back(run);
        }
        results.summary = instruments::SummariseRuns(scores);
        return instruments::RunsLine(results);
    };
    // The clock's words come from the program's own function, so this test follows if the wording
    // of a fixed step clock changes.
    const std::string capture = shell::FixedStepClock(1);
    EXPECT_EQ(runsOf(capture, {61, 61, 61}),
              "quorvel: 3 runs of a capture: 61 quorvelPoints each; frames per second over all frames: median 400.0 "
              "(min 250.0, max 500.0, spread 62.5 %)");
    EXPECT_EQ(runsOf("system millisecond timer", {61, 61, 61}),
              "quorvel: 3 runs: median 61 quorvelPoints (min 61, max 61, spread 0.0 %)");
    // Captures whose scores differ cannot be given as one score "each", so the line falls back to
    // the score's form: the spread is 1 / 60.5 = 1.7 %.
    EXPECT_EQ(runsOf(capture, {61, 60}), "quorvel: 2 runs: median 60.5 quorvelPoints (min 60, max 61, spread 1.7 %)");
}

// When --runs stops: a fixed count; or steady (the RSD, sample standard
// deviation over the mean, below the threshold) after three runs at least,
// else at the most runs allowed.
TEST(Results, RunsStopWhenAskedOrSteady) {
    // The fields are the number of runs (the most allowed when steady), whether to stop once
    // steady, and the RSD threshold in percent. For the fixed count the threshold plays no part:
    // its figures range from 100 to 500 and it still stops at five.
    const instruments::RunsRule five{5, false, 2.5}, steady{10, true, 2.5}, short3{3, true, 1.0};
    struct Case {
        instruments::RunsRule rule;
        std::vector<double> figures;
        const char* reason;  // nullptr: another run
    };
    // The deviation divides by n - 1: for 100, 110, 90 it is sqrt(200 / 2) = 10 over a mean of
    // 100, so 10 %. The ten figures give sqrt(600 / 9) = 8.16, where dividing by n would give
    // 7.75. In the last case three runs are both the least and the most, so 2.00 % against a
    // threshold of 1.0 ends the series as not steady.
    const Case cases[] = {
        {five, {100, 200, 300, 400}, nullptr},
        {five, {100, 200, 300, 400, 500}, "5 runs, as asked"},
        {steady, {100, 100}, nullptr},                                    // steady, but fewer than three
        {steady, {100, 101, 102}, "steady: RSD 0.99 % below 2.5 % after 3 runs"},  // sd 1 over mean 101
        {steady, {100, 110, 90}, nullptr},                                // RSD 10 %
        {steady, {100, 110, 90, 100, 110, 90, 100, 110, 90, 100}, "not steady: RSD 8.16 % after 10 runs, the most allowed"},
        {short3, {100, 102, 98}, "not steady: RSD 2.00 % after 3 runs, the most allowed"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> reason = instruments::StopReason(c.rule, c.figures);
        // Both sides turn "no reason yet" into the same words, so an empty optional matches a null
        // reason and a failure prints readable text for either. The number of figures tells which
        // case failed.
        EXPECT_EQ(reason.value_or("another run"), c.reason ? c.reason : "another run") << c.figures.size();
    }
    // The lower bound of three belongs to the steady rule itself; only the upper bound and the
    // threshold come from the fields.
    EXPECT_EQ(instruments::RunsRuleText(steady), "until the RSD is below 2.5 %, 3 to 10 runs");
    EXPECT_EQ(instruments::RunsRuleText(five), "5 runs");
}

TEST(Results, FilesReadBackWhatWasWritten) {
    testsupport::ScratchDir dir;
    instruments::RunDescription description = Description();
    // Each loose file is a name, a size in bytes and a digest. The comma in the second name checks
    // that the CSV form does not split a name when it reads the list back.
    description.looseFiles = {{"keret.raw", 786432, std::string(64, 'e')}, {"a, b.raw", 3, std::string(64, 'f')}};
    Results written = instruments::CollectResults(description, TwoRuns());
    // The load figures are exact in binary (1.75 is 7/4), so they can be compared below without a
    // tolerance.
    written.runs[0].before = {1.5, 20.25, "2026-12-17T02:00:00Z"};
    written.runs[0].after = {1.75, 20.5, "2026-12-17T02:03:20Z"};
    // The same results go through both formats, with the file name's extension as the only
    // difference between the calls.
    for (const char* name : {"r.json", "r.csv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(instruments::WriteResultsFile(name, written));
        // A fresh object for each format: values left from the JSON pass could otherwise hide a
        // field that the CSV reader does not fill.
        Results read;
        std::string error;
        ASSERT_TRUE(instruments::ReadResultsFile(name, read, error)) << error;
        const instruments::RunDescription& a = written.run;
        const instruments::RunDescription& b = read.run;
        EXPECT_EQ(b.commandLine, a.commandLine);
        EXPECT_EQ(b.glRenderer, a.glRenderer);
        EXPECT_EQ(b.width, 640);
        EXPECT_EQ(b.clockSource, a.clockSource);
        EXPECT_EQ(b.programVersion, a.programVersion);
        EXPECT_EQ(b.cpuModel, a.cpuModel);
        EXPECT_EQ(b.logicalCores, 2);
        EXPECT_EQ(b.memoryMiB, 2048);
        EXPECT_EQ(b.distribution, a.distribution);
        EXPECT_EQ(b.videoDriver, "offscreen");
        EXPECT_EQ(b.audioDriver, "dummy");
        EXPECT_TRUE(b.pacedSwaps);
        EXPECT_EQ(b.packSha256, a.packSha256);
        EXPECT_EQ(b.musicSha256, a.musicSha256);
        EXPECT_EQ(b.packPath, a.packPath);
        EXPECT_EQ(b.musicPath, a.musicPath);
        EXPECT_EQ(b.drawnWidth, 640);
        EXPECT_EQ(b.drawnHeight, 480);
        EXPECT_EQ(b.looseFiles, a.looseFiles);
        ASSERT_EQ(read.runs.size(), 2u);
        EXPECT_EQ(read.runs[0].score, 10);
        EXPECT_EQ(read.medianRun, 1u);
        EXPECT_NEAR(read.runs[1].scenes[1].meanMs, 6, 1e-4);
        EXPECT_NEAR(read.runs[0].scenes[0].p99Ms, 99, 1e-4);
        EXPECT_DOUBLE_EQ(read.summary.median, 5.5);
    }
    // Only JSON keeps the frames.
    Results json;
    std::string error;
    ASSERT_TRUE(instruments::ReadResultsFile("r.json", json, error));
    EXPECT_EQ(json.runs[1].demoTimes, (std::vector<float>{500, 630}));
    EXPECT_EQ(json.runs[1].frameMs, (std::vector<float>{4, 8}));
    // ... and the machine's load around each run, with its hours.
    EXPECT_EQ(json.runs[0].before.utc, "2026-12-17T02:00:00Z");
    EXPECT_EQ(json.runs[0].after.utc, "2026-12-17T02:03:20Z");
    EXPECT_EQ(json.runs[0].after.loadAverage, 1.75);
    // The constant is the second at which the run began; the run ended 3 minutes 20 seconds later,
    // hence + 200.
    EXPECT_EQ(instruments::UtcSeconds("2026-12-17T02:03:20Z"), int64_t{1797472800} + 200);  // date -u -d ... +%s
    EXPECT_EQ(instruments::UtcSeconds("1970-01-01T00:00:00Z"), int64_t{0});
    // The last second of a leap day: a conversion that leaves the day out would be 86400 seconds
    // off.
    EXPECT_EQ(instruments::UtcSeconds("2024-02-29T23:59:59Z"), int64_t{1709251199});
    // Text that is no time gives an empty optional rather than 0, because 0 is the valid answer
    // for the start of the epoch checked above.
    EXPECT_FALSE(instruments::UtcSeconds("yesterday").has_value());
}

// Files as the version before this one wrote them: one run, no machine, no frame times.
TEST(Results, FilesOfTheEarlierVersionStillRead) {
    testsupport::ScratchDir dir;
    // The older layout has scenes and score at the top level, with no runs array around them. The
    // reader has to turn that into a single entry in runs.
    testsupport::WriteFile("old.json", R"json({
  "commandLine": "./quorvel --headless --results=old.json",
  "glVendor": "Mesa/X.org",
  "glRenderer": "llvmpipe (LLVM 15.0.6, 256 bits)",
  "glVersion": "4.5 (Compatibility Profile) Mesa 22.3.6",
  "mode": {"width": 640, "height": 480, "colourBits": 32, "fullScreen": false},
  "clock": "system millisecond timer",
  "scenes": [
    {"name": "star", "frames": 2711, "seconds": 29.52, "fps": 91.83, "frameMsMin": 7.1, "frameMsMean": 10.89, "frameMsMax": 41.2, "frameMsP99": 19.5, "points": 269.3},
    {"name": "lens", "frames": 700, "seconds": 13.8, "fps": 50.7, "frameMsMin": 12, "frameMsMean": 19.7, "frameMsMax": 60, "frameMsP99": 33, "points": 153.6}
  ],
  "score": 1876
}
)json");
    // The CSV form is key and value lines, then a scene table under its own header, then the
    // score. The mode is one cell, such as 1024x768x16 fullscreen, which the reader must take
    // apart into width, height, colour bits and the full screen flag.
    testsupport::WriteFile("old.csv",
                           "commandLine,./quorvel --results=old.csv\nglVendor,Mesa/X.org\nglRenderer,llvmpipe\n"
                           "glVersion,4.5\nmode,1024x768x16 fullscreen\nclock,music stream position\n"
                           "sdlVideoDriver,x11\nsdlAudioDriver,pulseaudio\n"
                           "scene,frames,seconds,fps,frameMsMin,frameMsMean,frameMsMax,frameMsP99,points\n"
                           "star,2711,29.52,91.83,7.1,10.89,41.2,19.5,269.3\n"
                           "lens,700,13.8,50.7,12,19.7,60,33,153.6\nscore,1876\n");
    for (const char* name : {"old.json", "old.csv"}) {
        SCOPED_TRACE(name);
        Results r;
        std::string error;
        ASSERT_TRUE(instruments::ReadResultsFile(name, r, error)) << error;
        ASSERT_EQ(r.runs.size(), 1u);
        EXPECT_EQ(r.runs[0].score, 1876);
        // The files list two scenes and two are expected back: the reader does not fill in the
        // scenes that a file lacks.
        ASSERT_EQ(r.runs[0].scenes.size(), 2u);
        EXPECT_EQ(r.runs[0].scenes[0].frames, 2711);
        EXPECT_NEAR(r.runs[0].scenes[1].p99Ms, 33, 1e-9);
        // What an older file did not record stays empty instead of getting a made-up value. An
        // empty pack digest is what makes ComparisonWarnings say that the pack is not recorded.
        EXPECT_TRUE(r.run.packSha256.empty());
        EXPECT_TRUE(r.run.packPath.empty());
        EXPECT_TRUE(r.runs[0].frameMs.empty());
        EXPECT_EQ(r.summary.runs, 1);
    }
    // The mode and the drivers are checked for the CSV alone, since the two files hold different
    // modes and the JSON names no drivers.
    Results csv;
    std::string error;
    ASSERT_TRUE(instruments::ReadResultsFile("old.csv", csv, error));
    EXPECT_EQ(csv.run.width, 1024);
    EXPECT_EQ(csv.run.colourBits, 16);
    EXPECT_TRUE(csv.run.fullScreen);
    EXPECT_EQ(csv.run.videoDriver, "x11");
    EXPECT_EQ(csv.run.audioDriver, "pulseaudio");
}

TEST(Results, MissingOrMalformedFilesAreNamedInOneLine) {
    testsupport::ScratchDir dir;
    testsupport::WriteFile("cut.json", R"({"mode": {"width": 640, "height": 480, "colourBits": 32, "fullScreen": false}, "scenes": [)");
    testsupport::WriteFile("noscore.json", R"({"mode": {"width": 640, "height": 480, "colourBits": 32, "fullScreen": false}, "scenes": []})");
    testsupport::WriteFile("text.csv", "hello,world\n");
    testsupport::WriteFile("badnumber.csv", "mode,640x480x32 windowed\nscene,frames\nstar,many,1,1,1,1,1,1,1\nscore,1\n");
    testsupport::WriteFile("uneven.json", R"({"mode": {"width": 1, "height": 1, "colourBits": 32, "fullScreen": false},
        "runs": [{"score": 1, "scenes": [{"name": "star", "frames": 1, "fps": 1}],
                  "frameTimes": {"demoTime": [1, 2], "ms": [3]}}]})");
    // The inputs go wrong in different ways: no file at all, JSON that ends inside an array, valid
    // JSON without a score, text with no known key, a word in place of a frame count, and two demo
    // times beside one frame time. Each must make ReadResultsFile return false.
    for (const char* name : {"absent.json", "cut.json", "noscore.json", "text.csv", "badnumber.csv", "uneven.json"}) {
        Results r;
        std::string error;
        EXPECT_FALSE(instruments::ReadResultsFile(name, r, error)) << name;
        // rfind with position 0 can match only at the start, so this asks that the message begins
        // with the file's name and a colon.
        EXPECT_EQ(error.rfind(std::string(name) + ": ", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Builds a file of one run in which only the score and star's speed vary; the other six scenes
// stay at 50 fps and 30 ms. It holds no frame times, and star must stay first in the list because
// its figures are replaced by position below.
instruments::ComparedFile File(const std::string& name, int32_t score, double starFps) {
    instruments::ComparedFile f{name, {}};
    f.results.run = Description();
    instruments::RunResults run;
    run.score = score;
    for (const char* scene : {"star", "lens", "rotatingText", "tunnel", "platform", "android", "city"}) {
        instruments::SceneResult s;
        s.name = scene;
        s.fps = 50;
        s.p99Ms = 30;
        run.scenes.push_back(s);
    }
    run.scenes[0].fps = starFps;
    // The p99 is set to one and a half times the mean frame time, so it follows the speed: 100 fps
    // gives 15 ms and 40 fps gives 37.5 ms, the figures the table test looks for.
    run.scenes[0].p99Ms = 1000 / starFps * 1.5;
    f.results.runs.push_back(run);
    f.results.summary = instruments::SummariseRuns({score});
    return f;
}

TEST(Compare, TableHasEachFilesFiguresAndRatiosToTheFirst) {
    // Ratios are a later file's figure over the first file's: 40 / 100 = 0.400 for star and 1500 /
    // 2000 = 0.750 for the score, so less than 1 means slower. The first file has no ratio column.
    // The searched rows include their padding and line end, so a change of column width fails
    // here.
    const std::vector<instruments::ComparedFile> files = {File("a.json", 2000, 100), File("b.json", 1500, 40)};
    const std::string table = instruments::FormatComparison(files);
    EXPECT_NE(table.find("[1] a.json: llvmpipe (LLVM 15.0.6, 256 bits), 640x480x32 windowed, system millisecond timer"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("scene            [1] fps   p99 ms   [2] fps   ratio   p99 ms\n"), std::string::npos) << table;
    EXPECT_NE(table.find("star               100.0     15.0      40.0   0.400     37.5\n"), std::string::npos) << table;
    EXPECT_NE(table.find("city                50.0     30.0      50.0   1.000     30.0\n"), std::string::npos) << table;
    EXPECT_NE(table.find("score               2000               1500   0.750\n"), std::string::npos) << table;
}

TEST(Compare, EveryUnfairDifferenceGetsAWarning) {
    const instruments::ComparedFile base = File("a.json", 2000, 100);
    // A different score or speed is what a comparison is for and must not warn. This also shows
    // that the base pair gives no warnings, so the one counted in each case below comes from that
    // case's change.
    EXPECT_TRUE(instruments::ComparisonWarnings({base, File("b.json", 1500, 40)}).empty());
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(instruments::RunDescription&);
        const char* warning;
    };
    // Each case changes one property and expects exactly one warning. The mode case leaves the
    // drawn size alone and the drawn size case leaves the mode, which keeps the two checks apart.
    // Digests appear cut to their first 12 digits.
    const Case cases[] = {
        {"pack", [](instruments::RunDescription& r) { r.packSha256 = std::string(64, 'c'); }, "another asset pack (Quorvel.yip cccccccccccc against aaaaaaaaaaaa"},
        {"old file", [](instruments::RunDescription& r) { r.packSha256.clear(); }, "the asset pack is not recorded"},
        {"mode", [](instruments::RunDescription& r) { r.width = 1024, r.height = 768; }, "another mode (1024x768x32 windowed against 640x480x32 windowed)"},
        {"renderer", [](instruments::RunDescription& r) { r.glRenderer = "softpipe"; }, "another renderer (softpipe, 4.5 Mesa against llvmpipe"},
        {"paced swaps", [](instruments::RunDescription& r) { r.pacedSwaps = false; }, "paced swaps off against on"},
        {"clock", [](instruments::RunDescription& r) { r.clockSource = "fixed step, 30 frames per second"; }, "another clock (fixed step"},
        {"version", [](instruments::RunDescription& r) { r.programVersion = "1.1 (def5678)"; }, "another program version (1.1 (def5678) against 1.0 (abc1234))"},
        {"drawn size", [](instruments::RunDescription& r) { r.drawnWidth = 624, r.drawnHeight = 441; }, "another drawn size (624x441 against 640x480: the part of the picture that reached the window)"},
        {"loose file", [](instruments::RunDescription& r) { r.looseFiles = {{"keret.raw", 786432, std::string(64, 'e')}}; }, "other loose asset files read in place of the pack's members (keret.raw (786432 bytes, sha256 eeeeeeeeeeee) against none)"},
    };
    for (const Case& c : cases) {
        instruments::ComparedFile other = File("b.json", 1500, 40);
        c.change(other.results.run);
        const auto warnings = instruments::ComparisonWarnings({base, other});
        ASSERT_EQ(warnings.size(), 1u) << c.what;
        EXPECT_EQ(warnings[0].rfind("warning: [2] b.json against [1] a.json: ", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    }
}

TEST(Compare, ClocksAreToldByTheirKindWhereFilesRecordIt) {
    // One file's record of its clock: the kind, if it has one, the frames per second of a fixed
    // step, and the words.
    struct Side {
        std::optional<shell::ClockKind> kind;
        int fps;
        const char* words;
    };
    using shell::ClockKind;
    struct Case {
        Side a, b;
        const char* warning;  // null: none
    } const cases[] = {
        {{ClockKind::kSystemTimer, 0, "system millisecond timer"}, {ClockKind::kSystemTimer, 0, "the timer"}, nullptr},
        {{ClockKind::kFixedStep, 30, "fixed step, 30 frames per second"}, {ClockKind::kFixedStep, 30, "fixed step at 30"}, nullptr},
        {{ClockKind::kFixedStep, 30, "fixed step"}, {ClockKind::kFixedStep, 60, "fixed step"}, "another clock (fixed step, 60 frames per second against fixed step, 30 frames per second)"},
        {{ClockKind::kSystemTimer, 0, "system millisecond timer"}, {ClockKind::kStreamPosition, 0, "system millisecond timer"}, "another clock (music stream position against system millisecond timer)"},
        {{std::nullopt, 0, "the timer"}, {ClockKind::kSystemTimer, 0, "system millisecond timer"}, "another clock (system millisecond timer against the timer)"},
    };
    for (const Case& c : cases) {
        instruments::ComparedFile a = File("a.json", 2000, 100), b = File("b.json", 1500, 40);
        // The pairs hold pointers, so the assignments reach a and b themselves and not copies.
        for (auto [file, side] : {std::pair{&a, &c.a}, std::pair{&b, &c.b}}) {
            file->results.run.clockKind = side->kind;
            file->results.run.fixedStepFps = side->fps;
            file->results.run.clockSource = side->words;
        }
        const auto warnings = instruments::ComparisonWarnings({a, b});
        if (!c.warning) {
            // The streamed part is evaluated only when the expectation fails, and then there is at
            // least one warning, so warnings[0] exists.
            EXPECT_TRUE(warnings.empty()) << c.b.words << ": " << warnings[0];
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u) << c.warning;
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    }
}

// A file of several runs: run k has score scores[k], star at starFps[k] and
// every frame of 1000 / starFps[k] ms.
instruments::ComparedFile RunsFile(const std::string& name, const std::string& clock, std::vector<int32_t> scores,
                                   std::vector<double> starFps) {
    // scores must not be empty, and starFps needs at least as many entries as scores, since both
    // are read at index k. The clock is set before the summary is made because it decides whether
    // the median run goes by score or by speed.
    instruments::ComparedFile f = File(name, scores[0], starFps[0]);
    f.results.run.clockSource = clock;
    // A copy, not a reference: the next line destroys the run it was taken from.
    const instruments::RunResults first = f.results.runs[0];
    f.results.runs.clear();
    for (size_t k = 0; k < scores.size(); ++k) {
        instruments::RunResults run = first;
        run.score = scores[k];
        run.scenes[0].fps = starFps[k];
        // Ten equal frames make the speed over all frames equal to starFps[k], apart from float
        // rounding: at 100 fps, 10 frames of 10 ms take 0.1 s. The demo times need the same count,
        // as the two lists describe the same frames.
        run.frameMs.assign(10, static_cast<float>(1000 / starFps[k]));
        run.demoTimes.assign(10, 1.0f);
        f.results.runs.push_back(run);
    }
    // Has to come last: it works out the summary and the median run from the runs added above.
    instruments::SummariseResults(f.results);
    return f;
}

// Over the runs: the score (or, for captures, the speed over all frames) and
// every scene get a ratio, its interval and a verdict; a capture's score is
// never set against another's as a speed, nor against a real-time run's.
TEST(Compare, RunsGiveVerdictsAndCapturesAreComparedByTheirFrameTimes) {
    // base scores around 2000 with star around 100 fps, each varying by about one percent, so its
    // five runs do not overlap with those of the faster or slower files set against it.
    const std::string timer = "system millisecond timer", grid = "fixed step, 2 frames per second";
    const auto base = RunsFile("a.json", timer, {2000, 2010, 1990, 2005, 1995}, {100, 101, 99, 100.5, 99.5});
    struct Case {
        const char* what;
        instruments::ComparedFile first, second;
        std::vector<std::string> lines;  // each found in the comparison
        // Text that must not appear. The leading newline in "\nall frames " ties the search to the
        // start of a line, so a mention within a sentence does not count.
        std::vector<std::string> absent;
    };
    // Ratios are those of the medians: 130 / 100 = 1.300, 2400 / 2000 = 1.200, 25 / 100 = 0.250.
    // The 0.008 equals 2 / 252, two of the 252 ways to split ten runs into fives, and is the same
    // for a small or a large gap as long as the groups do not overlap. City is equal in every run
    // and gets 1.000. One run against five asks for two more, so a verdict takes three on each
    // side.
    const Case cases[] = {
        {"real time, faster",
         base,
         RunsFile("b.json", timer, {2400, 2410, 2390, 2405, 2395}, {130, 131, 129, 130.5, 129.5}),
         {"star                5/5   1.300   1.284 - 1.317   0.008   faster\n",
          "city                5/5   1.000   1.000 - 1.000   1.000   no significant difference\n",
          "score               5/5   1.200   1.192 - 1.208   0.008   faster\n",
          "score               2000               2400   1.200\n"},
         {"\nall frames ", "score: "}},
        {"real time, one run",
         base,
         RunsFile("b.json", timer, {2400}, {130}),
         {"score               5/1   1.200    too few runs       -   too few runs: 2 more of [2]\n"},
         {}},
        {"two captures",
         RunsFile("a.json", grid, {61, 61, 61, 61, 61}, {100, 101, 99, 100.5, 99.5}),
         RunsFile("b.json", grid, {61, 61, 61, 61, 61}, {25, 26, 24, 25.5, 24.5}),
         {"score                 61                 61       -\n",
          "all frames          5/5   0.250   0.240 - 0.260   0.008   slower\n",
          "score: a capture's score counts the frames of its fixed grid, not speed: the captures are compared by "
          "their frame times (all frames, frames per second)\n"},
         {"score               5/5"}},
        {"a capture against a real-time run",
         base,
         RunsFile("c.json", grid, {61, 61, 61, 61, 61}, {100, 101, 99, 100.5, 99.5}),
         {"score               2000                 61       -\n",
          "score: not compared: [2] c.json is a capture and [1] a.json a real-time run; a capture's score counts "
          "the frames of its fixed grid, not speed\n"},
         {"\nall frames ", "32.78", "0.031"}},
    };
    for (const Case& c : cases) {
        // Both reports are searched as one text: the table of figures has the rows with two
        // scores, the run comparison those with counts such as 5/5. The newline between them lets
        // a search that starts with one also match the first line of the second report.
        const std::string text = instruments::FormatComparison({c.first, c.second}) + "\n" +
                                 instruments::FormatRunComparison({c.first, c.second});
        for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << c.what << "\n" << text;
        for (const std::string& line : c.absent) EXPECT_EQ(text.find(line), std::string::npos) << c.what << "\n" << text;
    }
}

// Every run of a capture scores the same: its median run is the one of the
// median speed over all frames, and a comparison shows that speed's spread.
TEST(Compare, ACapturesMedianRunIsItsMedianSpeed) {
    const auto capture = RunsFile("c.json", "fixed step, 2 frames per second", {61, 61, 61}, {100, 140, 120});
    // The speeds sort to 100, 120, 140, so the median is run 2, and the spread is (140 - 100) /
    // 120 = 33.3 %. Going by the equal scores would have picked run 1, as the case of three 61s in
    // the runs line test shows.
    EXPECT_EQ(capture.results.medianRun, 2u);
    EXPECT_NE(instruments::FormatComparison({capture, capture})
                  .find("(3 runs, frames per second over all frames spread 33.3 %; median run by frames per second "
                        "shown)\n"),
              std::string::npos);
    // A real-time run's median run stays the one of the median score.
    EXPECT_EQ(RunsFile("r.json", "system millisecond timer", {30, 10, 20}, {100, 140, 120}).results.medianRun, 2u);
}

TEST(Machine, DigestsAndTheDescription) {
    // The files are written by bare name, and the pack's path is expected under dir.path(), so dir
    // must be created before them and live to the end of the test.
    testsupport::ScratchDir dir;
    testsupport::WriteFile("abc", std::string("abc"));
    testsupport::WriteFile("empty", std::string());
    // These are the well-known SHA-256 values of "abc" and of a message of no bytes. A file that
    // does not exist gives no digest, which keeps it apart from an empty file.
    EXPECT_EQ(instruments::FileSha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(instruments::FileSha256("empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(instruments::FileSha256("absent"), "");

    // The pack has the same three bytes as the file abc, so the two digests must agree.
    // DescribePack is expected to record them although they are no real pack.
    testsupport::WriteFile("Quorvel.yip", std::string("abc"));
    instruments::RunDescription run;
    instruments::DescribeMachine(run);
    instruments::DescribePack(run);
    EXPECT_EQ(run.packSha256, instruments::FileSha256("abc"));
    EXPECT_EQ(run.packPath, (std::filesystem::path(dir.path()) / "Quorvel.yip").string());  // absolute, for a file read elsewhere
    EXPECT_EQ(run.musicSha256, "");  // no sound track here
    EXPECT_EQ(run.musicPath, "");
    // These values depend on the machine that runs the test, so the checks ask only that something
    // plausible was found.
    EXPECT_FALSE(run.cpuModel.empty());
    EXPECT_GE(run.logicalCores, 1);
    EXPECT_GT(run.memoryMiB, 0);
#ifdef _WIN32
    EXPECT_EQ(run.kernel.rfind("Windows ", 0), 0u) << run.kernel;
#else
    EXPECT_EQ(run.kernel.rfind("Linux ", 0), 0u) << run.kernel;
#endif
    EXPECT_FALSE(run.distribution.empty());
    // Only the start is compared, since more can follow the number, as in the "1.0 (abc1234)" of
    // Description().
    EXPECT_EQ(run.programVersion.rfind("1.0", 0), 0u) << run.programVersion;
    EXPECT_FALSE(run.pacedSwaps);  // no window, no swaps
}

}  // namespace
