#include "core/command_line.h"
#include "shell/mouse_path.h"
#include "shell/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Puts a program name in front as argv[0], so the first element of args is what the parser sees as
// the first argument. The vector is taken by value, so the insertion leaves the caller's table row
// as it was.
bool Parse(std::vector<const char*> args, shell::Options& options, std::string& error) {
    args.insert(args.begin(), "quorvel");
    return shell::ParseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

// The switches /basstime and /fly count only in first place and in exact lower case. Elsewhere, or
// misspelt, they are accepted without effect: "/fly" followed by "/basstime" gives fly mode on the
// system timer.
TEST(Options, OnlyTheFirstArgumentSelectsASwitchAndOnlyExactly) {
    struct Case {
        std::vector<const char*> args;
        bool stream;
        bool fly;
    };
    const Case cases[] = {
        {{}, false, false},
        {{"/basstime"}, true, false},
        {{"/BASSTIME"}, false, false},
        {{"/basstimex"}, false, false},
        {{"/fly"}, false, true},
        {{"/fly", "/basstime"}, false, true},
        {{"x", "/basstime"}, false, false},
        {{"--windowed", "/fly"}, false, false},  // a long option first still counts as the first argument
        {{"/basstime", "--headless"}, true, false},
    };
    for (const Case& c : cases) {
        shell::Options o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        // The row without arguments has no args[0] to print, so the message needs this guard.
        EXPECT_EQ(o.streamClock, c.stream) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(o.flyMode, c.fly) << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST(Options, LongOptionsInAnyPosition) {
    shell::Options o;
    std::string error;
    ASSERT_TRUE(Parse({"/fly", "--mode=800x600x16", "x", "--windowed", "--capture=out", "--fps=10", "--at=436,900.5",
                       "--results=r.json"},
                      o, error))
        << error;
    EXPECT_TRUE(o.flyMode);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.colourBits, 16);
    // fullScreen is an optional, so this holds only if --windowed stored false. A value that was
    // never set would compare unequal.
    EXPECT_EQ(o.fullScreen, false);
    EXPECT_EQ(o.capturePath, "out");
    EXPECT_EQ(o.fps, 10);
    // Both moments have an exact float value, so the vectors can be compared without a tolerance.
    EXPECT_EQ(o.atTimes, (std::vector<float>{436, 900.5f}));
    EXPECT_EQ(o.resultsPath, "r.json");
    EXPECT_FALSE(shell::PlanRun(o).setupDialog);

    // The same Options object is parsed into again, so each parse has to start from the defaults.
    // If the earlier --mode or --windowed stayed behind, the setup dialog would not be planned
    // here.
    ASSERT_TRUE(Parse({"/basstime"}, o, error));
    EXPECT_TRUE(shell::PlanRun(o).setupDialog);
    ASSERT_TRUE(Parse({"--fullscreen"}, o, error));
    EXPECT_FALSE(shell::PlanRun(o).setupDialog);
    // The width is 640 again although the first parse set 800: nothing carries over from one parse
    // to the next.
    EXPECT_EQ(o.width, 640);
}

TEST(Options, BenchmarkToolsAndTheirFiles) {
    shell::Options o;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--runs=5", "--chart=t.svg", "--results=r.json"}, o, error)) << error;
    EXPECT_EQ(o.runs, 5);
    EXPECT_FALSE(o.runsUntilSteady);
    EXPECT_EQ(o.chartPath, "t.svg");
    // Endings in any case, as Windows reads names.
    for (const auto& args : {std::vector<const char*>{"--results=R.JSON", "--chart=T.SVG"},
                             std::vector<const char*>{"--results=r.Csv", "--capture=d", "--contact-sheet=S.PNG",
                                                      "--at=100"}}) {
        EXPECT_TRUE(Parse(args, o, error)) << args[0] << ": " << error;
        EXPECT_EQ(o.resultsPath, std::string(args[0]).substr(10));
    }
    EXPECT_FALSE(Parse({"--results=r.jsonl"}, o, error));
    // Runs until steady: the most runs, and the spread that counts as steady.
    struct Runs {
        std::vector<const char*> args;
        int runs;
        double rsd;
    };
    for (const Runs& c : {Runs{{"--runs=auto"}, 10, 2.5}, Runs{{"--runs=auto:25", "--rsd=1.5"}, 25, 1.5},
                          Runs{{"--rsd=0.5", "--runs=auto:3"}, 3, 0.5}}) {
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        EXPECT_TRUE(o.runsUntilSteady) << c.args[0];
        EXPECT_EQ(o.runs, c.runs) << c.args[0];
        EXPECT_DOUBLE_EQ(o.rsdPercent, c.rsd) << c.args[0];
    }
    EXPECT_FALSE(shell::ChartsResultsFile(o));  // a run draws its own chart
    // Files are every argument that is no long option, except a switch in first place.
    ASSERT_TRUE(Parse({"--compare", "a.json", "b.csv", "--chart=c.png", "c.json"}, o, error)) << error;
    EXPECT_TRUE(o.compare);
    EXPECT_EQ(o.files, (std::vector<std::string>{"a.json", "b.csv", "c.json"}));
    ASSERT_TRUE(Parse({"r.json", "--chart=c.png"}, o, error)) << error;
    EXPECT_TRUE(shell::ChartsResultsFile(o));
    EXPECT_EQ(o.files, (std::vector<std::string>{"r.json"}));
    ASSERT_TRUE(Parse({"/basstime", "--chart=c.png"}, o, error)) << error;
    EXPECT_FALSE(shell::ChartsResultsFile(o));
    ASSERT_TRUE(Parse({"--validate"}, o, error)) << error;
    EXPECT_EQ(o.validateDir, "");
    EXPECT_TRUE(shell::PlanRun(o).clock.FixedStep());
    EXPECT_FALSE(shell::PlanRun(o).setupDialog);
    ASSERT_TRUE(Parse({"--validate=diff", "--mode=640x480x32", "--headless"}, o, error)) << error;
    EXPECT_EQ(o.validateDir, "diff");
    ASSERT_TRUE(Parse({"--make-references=refs"}, o, error)) << error;
    EXPECT_EQ(o.referencesDir, "refs");
    EXPECT_TRUE(shell::PlanRun(o).validation);
}

// The plan made once from the options: how the frames are timed, how many
// cycles and runs are played, and whether the run goes on to the end of the
// timeline after its last moment to capture.
TEST(Options, ThePlanOfTheRun) {
    struct Case {
        std::vector<const char*> args;
        bool fixedStep;
        int fps;
        const char* clock;
        bool wholeTimeline;
        int cycles;
        bool repeatedRuns;
    };
    const Case cases[] = {
        {{}, false, 30, "system millisecond timer", false, 1, false},
        {{"/basstime"}, false, 30, "music stream position", false, 1, false},
        {{"--capture=d", "--fps=10"}, true, 10, "fixed step, 10 frames per second", false, 1, false},
        {{"--capture=d", "--at=100"}, true, 30, "fixed step, 30 frames per second", false, 1, false},
        // A sheet alone takes a coarse step unless one is given, or a scripted mouse needs its own.
        {{"--contact-sheet=s.png"}, true, 1, "fixed step, 1 frames per second", false, 1, false},
        {{"--contact-sheet=s.png", "--fps=2"}, true, 2, "fixed step, 2 frames per second", false, 1, false},
        {{"/fly", "--mouse-path=1,2", "--contact-sheet=s.png"}, true, 30, "fixed step, 30 frames per second", false, 1,
         false},
        {{"--capture=d", "--at=100", "--contact-sheet=s.png"}, true, 30, "fixed step, 30 frames per second", false, 1,
         false},
        {{"--capture=d", "--at=100", "--results=r.json"}, true, 30, "fixed step, 30 frames per second", true, 1, false},
        {{"--chart=c.svg"}, false, 30, "system millisecond timer", true, 1, false},
        {{"--loop=3"}, false, 30, "system millisecond timer", true, 3, false},
        {{"--loop"}, false, 30, "system millisecond timer", true, 0, false},
        {{"--runs=2"}, false, 30, "system millisecond timer", true, 1, true},
        {{"--runs=auto"}, false, 30, "system millisecond timer", true, 1, true},
    };
    for (const Case& c : cases) {
        shell::Options o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        const shell::RunPlan plan = shell::PlanRun(o);
        const std::string what = c.args.empty() ? "" : c.args[0];
        EXPECT_EQ(plan.clock.FixedStep(), c.fixedStep) << what;
        if (c.fixedStep) {
            EXPECT_EQ(plan.clock.fps, c.fps) << what;
        }
        EXPECT_EQ(shell::ClockWords(plan.clock), c.clock) << what;
        EXPECT_EQ(plan.wholeTimeline, c.wholeTimeline) << what;
        EXPECT_EQ(plan.cycles, c.cycles) << what;
        EXPECT_EQ(plan.repeatedRuns, c.repeatedRuns) << what;
    }
}

TEST(Options, FullScreenAtTheDesktopOrTheModeAndPacedSwaps) {
    // fullScreen has three states: true, false, and empty when neither --fullscreen nor --windowed
    // was given. The desktop flag is kept apart from it, so a later plain --fullscreen has to
    // clear that flag.
    struct Case {
        std::vector<const char*> args;
        std::optional<bool> fullScreen;
        bool desktop;
        bool vsync;
    };
    const Case cases[] = {
        {{}, std::nullopt, false, false},
        {{"--fullscreen"}, true, false, false},
        {{"--fullscreen=desktop"}, true, true, false},
        {{"--fullscreen=desktop", "--fullscreen"}, true, false, false},  // the last one counts
        {{"--vsync"}, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        shell::Options o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        const std::string what = c.args.empty() ? "" : c.args[0];
        EXPECT_EQ(o.fullScreen, c.fullScreen) << what;
        EXPECT_EQ(o.desktopFullScreen, c.desktop) << what;
        EXPECT_EQ(o.vsync, c.vsync) << what;
    }
    shell::Options o;
    std::string error;
    ASSERT_TRUE(Parse({"--fullscreen=desktop"}, o, error));
    // Full screen at the desktop's size settles the mode, so there is nothing left to ask in the
    // dialog.
    EXPECT_FALSE(shell::PlanRun(o).setupDialog);
    ASSERT_TRUE(Parse({"--vsync"}, o, error));
    EXPECT_TRUE(shell::PlanRun(o).setupDialog);  // the dialog still chooses the mode
}

// Options that contradict each other or would do nothing, and values out of
// range: one line that names what is wrong.
TEST(Options, ContradictionsAndValuesOutOfRangeAreNamed) {
    // The error column holds only the start of the expected message, so a row may stop before the
    // advice at its end. The rows also fix details of the checks: the order of --windowed and
    // --fullscreen does not matter, and equal moments are found even with another between them, as
    // in 100, 2900, 100.0004.
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--windowed", "--fullscreen"}, "--windowed and --fullscreen contradict each other: give one of them"},
        {{"--fullscreen=desktop", "--windowed"}, "--windowed and --fullscreen contradict each other"},
        {{"--headless", "--fullscreen=desktop"}, "--headless draws off screen, with no screen to fill"},
        {{"--mouse-path=1,2", "--capture=d"}, "--mouse-path steers the flight: it needs /fly as the first argument"},
        {{"--compare", "a.json", "--results=r.json", "b.json"},
         "--compare reads results files and plays no run: --results has nothing to act on"},
        {{"r.json", "--chart=c.png", "--headless"}, "--chart of a results file reads results files and plays no run"},
        {{"--fps=60"}, "--fps sets the frame rate of a capture or a contact sheet"},
        {{"--overwrite", "--capture=-"}, "--overwrite removes an earlier capture's frames from the capture's directory"},
        {{"--loop", "--results=r.json"}, "--loop without a count plays for ever"},
        {{"--mode=99999x99999x32"}, "--mode=99999x99999x32: width 99999 is out of range (1 to 16384)"},
        {{"--mode=0x0x32"}, "--mode=0x0x32: width 0 is out of range (1 to 16384)"},
        {{"--mode=640x16385x16"}, "--mode=640x16385x16: height 16385 is out of range (1 to 16384)"},
        {{"--mode=640x480x24"}, "--mode=640x480x24: colour bits 24: expected 16 or 32"},
        {{"--capture=d", "--at=436,3000"},
         "--at=436,3000: 3000 is past the end of the timeline (demo times 0 to 2900)"},
        {{"--contact-sheet=s.png", "--at=-5"}, "--at=-5: -5 is before the start of the timeline (demo times 0 to 2900)"},
        {{"--capture=d", "--at=100,2900,100.0004"}, "--at=100,2900,100.0004: 100 and 100.0004 are the same moment to a thousandth"},
        {{"--capture=d", "--at=7.5,7.5"}, "--at=7.5,7.5: 7.5 and 7.5 are the same moment"},
        {{"--results=rs.json", "--contact-sheet=s.png"},
         "--contact-sheet draws its moments on a fixed step, not in real time: --results would measure that"},
        {{"--contact-sheet=s.png", "--chart=c.svg"}, "--contact-sheet draws its moments on a fixed step, not in real "
                                                     "time: --chart would measure that"},
        {{"--runs=3", "--contact-sheet=s.png"}, "--contact-sheet draws its moments on a fixed step, not in real time: "
                                                "--runs would measure that"},
        {{"--contact-sheet=s.png", "--loop=2"}, "--contact-sheet draws its moments on a fixed step, not in real time: "
                                                "--loop would measure that"},
        {{"--capture=d", "--fps=2", "--contact-sheet=s.png"},
         "--capture writes every frame and --contact-sheet draws eight moments of their own: give --at"},
        {{"--capture=-", "--contact-sheet=s.png"}, "--capture writes every frame and --contact-sheet draws eight"},
    };
    for (const Case& c : cases) {
        shell::Options o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error)) << c.error;
        // The message has to begin with the expected text. Finding it further on, or not at all,
        // fails the comparison with 0.
        EXPECT_EQ(error.find(c.error), 0u) << error;
    }
    // What stays accepted: the ends of the timeline, moments a thousandth
    // apart, a path in fly mode, and --help beside anything.
    const std::vector<std::vector<const char*>> good = {
        {"--capture=d", "--at=0,2900,100,100.001"},
        {"/fly", "--mouse-path=1,2"},
        {"--fullscreen", "--fullscreen=desktop"},
        {"--help", "--windowed", "--fullscreen"},
        {"--capture=d", "--fps=60"},
        {"--capture=d", "--at=100,200", "--contact-sheet=s.png", "--results=r.json", "--runs=2"},
        {"--contact-sheet=s.png", "--fps=2"},
    };
    // The rows sit just inside the limits refused above: 100 and 100.001 differ by a full
    // thousandth, where 100 and 100.0004 do not. A frame rate is accepted once there is a capture
    // to use it, and --help lets even the contradicting screen options through.
    for (const auto& args : good) {
        shell::Options o;
        std::string error;
        EXPECT_TRUE(Parse(args, o, error)) << error;
    }
    // Beside --list-scenes the others are named in a note, and it lists.
    shell::Options o;
    std::string error;
    ASSERT_TRUE(Parse({"--list-scenes", "--mode=800x600x32", "--headless", "--mode=640x480x32"}, o, error)) << error;
    // Each option is named once, in the order of its first appearance: --mode is given twice but
    // listed once, ahead of --headless.
    EXPECT_EQ(o.notes, std::vector<std::string>{"--list-scenes lists the timeline and ends: --mode, --headless have no effect"});
}

// --video: the container by the name, the codec it holds, 60 frames per
// second unless --fps, the whole timeline; what cannot go with it refused.
TEST(Options, VideoAndWhatGoesWithIt) {
    struct Refused {
        std::vector<const char*> args;
        const char* error;
    };
    const Refused refused[] = {
        {{"--video=v.avi"}, "--video=v.avi: the file name must end in .mp4 (H.264 with AAC), .mkv (H.264 or FFV1, "
                            "with FLAC) or .webm (VP9 with Opus)"},
        {{"--video=mp4"}, "--video=mp4: the file name must end in"},
        {{"--video=v.webm", "--video-codec=h264"}, "--video-codec=h264: .webm does not hold it"},
        {{"--video=v.mp4", "--video-codec=av1"}, "--video-codec=av1: expected h264, ffv1 or vp9"},
        {{"--video-codec=ffv1"}, "--video-codec sets how --video=FILE is written: it needs --video"},
        {{"--video-size=1920x1080", "--capture=d"}, "--video-size sets how --video=FILE is written"},
        {{"--video=v.mp4", "--video-size=1920"}, "--video-size=1920: expected WIDTHxHEIGHT"},
        {{"--video=v.mp4", "--video-size=1x1080"}, "--video-size=1x1080: width and height must be 2 to 16384"},
        {{"--video=v.mp4", "--mode=321x240x32"}, "--video: H.264 keeps colour at half the resolution: the frame "
                                                 "321x240 needs an even width and height"},
        {{"--video=v.webm", "--video-size=1280x721"}, "--video: VP9 keeps colour at half the resolution"},
        {{"--video=v.mkv", "--video-codec=ffv1", "--video-crf=10"}, "--video-crf sets the quality of H.264 and VP9"},
        {{"--video=v.mp4", "--video-crf=52"}, "--video-crf=52: expected a constant rate factor, 0 (best) to 51"},
        {{"--video=v.mp4", "--loop=2"}, "--video holds the timeline once: --loop would play it again"},
        {{"--video=v.mp4", "--runs=auto"}, "--video holds the timeline once: --runs would play it again"},
        {{"--video=v.mp4", "--contact-sheet=s.png"}, "--video and --contact-sheet are two schedules of frames"},
        {{"--video=v.mp4", "--fullscreen=desktop"}, "--video draws at the mode's size, or at --video-size"},
        {{"--video=v.mp4", "--at=436"}, "--at needs --capture=DIR or --contact-sheet=FILE.png"},
        {{"--validate", "--video=v.mp4"}, "--validate draws its own capture: it takes no --video"},
    };
    for (const Refused& c : refused) {
        shell::Options o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error)) << c.error;
        EXPECT_EQ(error.find(c.error), 0u) << error;
    }
    struct Planned {
        std::vector<const char*> args;
        const char* container;
        const char* codec;
        int fps;
        int width;  // of the frame; 0: the mode's
    };
    const Planned planned[] = {
        {{"--video=out/demo.mp4"}, "mp4", "h264", 60, 0},
        {{"--video=a.b.mkv", "--fps=25"}, "mkv", "h264", 25, 0},
        {{"--video-codec=ffv1", "--video=v.mkv", "--mode=321x241x32"}, "mkv", "ffv1", 60, 0},
        {{"--video=v.webm", "--video-size=1920x1080"}, "webm", "vp9", 60, 1920},
        {{"/fly", "--mouse-path=1,2", "--video=v.mp4", "--capture=d", "--at=100", "--results=r.json"}, "mp4", "h264",
         60, 0},
    };
    for (const Planned& c : planned) {
        shell::Options o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        const shell::RunPlan plan = shell::PlanRun(o);
        const shell::VideoOutput& video = plan.outputs.video;
        EXPECT_EQ(video.container, c.container) << c.args[0];
        EXPECT_EQ(video.codec, c.codec) << c.args[0];
        EXPECT_EQ(video.fps, c.fps) << c.args[0];
        EXPECT_EQ(plan.clock.fps, c.fps) << c.args[0];
        EXPECT_EQ(video.width, c.width) << c.args[0];
        EXPECT_EQ(video.crf, 18);
        EXPECT_TRUE(plan.clock.FixedStep());
        EXPECT_TRUE(plan.wholeTimeline) << "the video ends with the timeline, not with the last --at moment";
        EXPECT_FALSE(plan.setupDialog);
    }
    // A build without videos does not offer them.
    EXPECT_NE(shell::HelpText(true, true).find("--video=FILE"), std::string::npos);
    EXPECT_EQ(shell::HelpText(true, false).find("--video"), std::string::npos);
}

// Where a switch does nothing in the run asked for, or the run's report
// counts nothing, one note says so and the run goes on.
TEST(Options, SwitchesThatCountNothingAreNoted) {
    struct Case {
        std::vector<const char*> args;
        std::vector<std::string> notes;
    };
    const std::string fly = "/fly: fly mode has no timeline to score: its benchmark report counts 0 quorvelPoints";
    const std::string stream = "/basstime: a fixed-step run takes each frame's time from its step, not from the music: "
                               "the switch has no effect";
    const Case cases[] = {
        {{"/fly", "--headless"}, {fly}},
        {{"/fly"}, {fly}},
        {{"/basstime", "--capture=d"}, {stream}},
        {{"/basstime", "--contact-sheet=s.png"}, {stream}},
        {{"/basstime", "--headless"}, {}},
        {{"--headless", "/fly"}, {"/fly is read only as the first argument: ignored"}},
        // No run is played to count or time.
        {{"/fly", "--chart=f.png", "r1.json"},
         {"/fly: --chart of a results file reads results files and plays no run: the switch has no effect"}},
        {{"/basstime", "--compare", "a.json", "b.json"},
         {"/basstime: --compare reads results files and plays no run: the switch has no effect"}},
    };
    for (const Case& c : cases) {
        shell::Options o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        EXPECT_EQ(o.notes, c.notes) << c.args[0] << " " << c.args.back();
    }
}

// Help is where people look for it: --help and -h anywhere, "help" as the
// first argument; any other word plays the demo.
TEST(Options, HelpIsShownWhereItIsLookedFor) {
    struct Case {
        std::vector<const char*> args;
        bool help;
    };
    const Case cases[] = {
        {{"--help"}, true},         {{"-h"}, true},          {{"help"}, true},       {{"--headless", "-h"}, true},
        {{"/fly", "--help"}, true}, {{"x", "help"}, false},  {{"HELP"}, false},
#ifdef _WIN32
        {{"/?"}, true},
#else
        {{"/?"}, false},
#endif
    };
    for (const Case& c : cases) {
        shell::Options o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        EXPECT_EQ(o.help, c.help) << c.args[0];
    }
    const std::string help = shell::HelpText();
    for (const char* part : {"Keys and mouse:\n  Escape ", "closing the window", "in /fly, steers",
                             "Failed: CreateDialog().", "130 for Ctrl-C"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // The program as it is started, and its own ways of asking.
#ifdef _WIN32
    EXPECT_EQ(help.rfind("Usage: quorvel.exe [/basstime | /fly]", 0), 0u) << help.substr(0, 60);
    EXPECT_NE(help.find("(also -h or /?, or help"), std::string::npos);
#else
    EXPECT_EQ(help.rfind("Usage: quorvel [/basstime | /fly]", 0), 0u) << help.substr(0, 60);
#endif
}

// The command line a results file records is read back by the system's
// shell as the words given: a POSIX shell here, splitting them back out.
TEST(Options, TheCommandLineIsQuotedToBeRunAgain) {
    const std::vector<std::string> words = {
        "./quorvel", "--capture=Zoë test/frames ü", "--results=it's.json", "", "a\"b\\", "$HOME`x`*?[a]", "~", "x#y",
        "tab\there", "new\nline", "'", "--mode=640x480x32",
    };
    shell::Options o;
    std::string error;
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    ASSERT_TRUE(shell::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error)) << error;
    const std::string line = o.commandLine;
#ifdef _WIN32
    // A Windows program records the line as its C runtime would split it.
    EXPECT_EQ(line.rfind("./quorvel \"--capture=Zoë test/frames ü\" ", 0), 0u) << line;
#else
    EXPECT_EQ(line.rfind("./quorvel '--capture=Zoë test/frames ü' ", 0), 0u) << line;
    // printf writes each word the shell made out of the line, NUL-terminated.
    const std::string command = "printf '%s\\0' " + line;
    std::FILE* pipe = popen(("sh -c " + core::PosixShellQuoted(command)).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    std::vector<std::string> read;
    for (size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos; start = end + 1)
        read.push_back(out.substr(start, end - start));
    EXPECT_EQ(read, words);
#endif
    // The same words for a Windows program's C runtime: backslashes stay as
    // they are except before a quote.
    const std::pair<std::string, std::string> windows[] = {
        {"C:\\Program Files\\quorvel.exe", "\"C:\\Program Files\\quorvel.exe\""},
        {"--capture=C:\\frames\\", "--capture=C:\\frames\\"},
        {"--capture=C:\\my frames\\", "\"--capture=C:\\my frames\\\\\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"", "\"\""},
        {"x&y", "\"x&y\""},
    };
    for (const auto& [word, quoted] : windows) EXPECT_EQ(core::WindowsCommandQuoted(word), quoted) << word;
}

// A word with one dash is a mistyped option, refused as an unknown one is;
// any other word a run cannot use is said to be ignored, and why, and the
// run goes on as it would without it.
TEST(Options, StrayWordsAreRefusedOrNoted) {
    struct Case {
        std::vector<const char*> args;
        std::string error;               // empty: accepted
        std::vector<std::string> notes;  // when accepted
    };
    const Case cases[] = {
        {{"-mode=160x120x32"}, "-mode=160x120x32: unknown option (see --help)", {}},
        {{"--headless", "-results=x.json"}, "-results=x.json: unknown option (see --help)", {}},
        {{"/fly", "-"}, "-: unknown option (see --help)", {}},
        {{"--headless", "/basstime"}, "", {"/basstime is read only as the first argument: ignored"}},
        {{"/basstime", "/fly", "/basstime"}, "",
         {"/fly is read only as the first argument: ignored", "/basstime is read only as the first argument: ignored"}},
        {{"/FLY", "--headless"}, "",
         {"/FLY: ignored: the first argument selects a switch only as /basstime or /fly, exactly"}},
        {{"--headless", "r.json"}, "", {"r.json: ignored: no option; results files are read by --compare, --chart and --history-import"}},
        // Words that a comparison or a chart reads are no stray ones.
        {{"--compare", "a.json", "b.json"}, "", {}},
        {{"r.json", "--chart=c.png"}, "", {}},
    };
    for (const Case& c : cases) {
        shell::Options o;
        std::string error;
        EXPECT_EQ(Parse(c.args, o, error), c.error.empty()) << c.args[0] << " " << c.args.back();
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(o.notes, c.notes) << c.args[0] << " " << c.args.back();
        }
    }
    // Ignored, the words leave the run as it was.
    shell::Options o;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "/fly"}, o, error)) << error;
    EXPECT_FALSE(o.flyMode);
    EXPECT_TRUE(shell::PlanRun(o).resultsFilesRead.empty());
    ASSERT_TRUE(Parse({"--compare", "a.json", "b.json"}, o, error)) << error;
    EXPECT_EQ(shell::PlanRun(o).resultsFilesRead, (std::vector<std::string>{"a.json", "b.json"}));
}

// The scripted mouse's points, each coordinate 0 to 65535.
TEST(Options, MousePathPoints) {
    using Path = std::vector<std::pair<uint32_t, uint32_t>>;
    const struct { const char* text; bool read; Path points; } cases[] = {
        {"320,240", true, {{320, 240}}},
        {"0,65535;65535,0;7,8", true, {{0, 65535}, {65535, 0}, {7, 8}}},
        {"65536,1", false, {}}, {"1,-1", false, {}},  {"1,2;", false, {}},  {";1,2", false, {}},
        {"1,2,3", false, {}},   {"1;2", false, {}},    {"", false, {}},      {" 1,2", false, {}},
        {"1,2;3,x", false, {}}, {"+1,2", false, {}},
    };
    for (const auto& c : cases) {
        Path path{{9, 9}};
        EXPECT_EQ(shell::ParseMousePath(c.text, path), c.read) << c.text;
        EXPECT_EQ(path, c.points) << c.text;
    }
}

TEST(Options, BadOptionsAreRefusedWithAReason) {
    const std::vector<std::vector<const char*>> bad = {
        {"--mode=640x480"}, {"--mode=640x480x24"}, {"--mode=0x480x32"}, {"--mode=axbxc"},
        {"--fps=0"},        {"--fps=ten"},         {"--results=r.txt"}, {"--at=1,x", "--capture=d"},
        {"--at=5"},         {"--bogus"},           {"--headless=1"},    {"--contact-sheet=s.jpg"},
        {"--capture="},
        {"--runs=0"},       {"--runs=1001"},       {"--runs"},          {"--runs=2", "--loop=2"},
        {"--runs=auto:2"},  {"--runs=auto:"},      {"--runs=autos"},    {"--runs=auto", "--loop=2"},
        {"--rsd=0"},        {"--rsd=x", "--runs=auto"}, {"--rsd=1.5"},  {"--rsd=2", "--runs=5"},
        {"--chart=c.jpg"},  {"--chart"},           {"--compare=x"},     {"--compare", "a.json"},
        {"--chart=c.png", "a.json", "b.json"},     {"--validate", "--capture=d"},
        {"--validate", "--mode=1024x768x32"},     {"/fly", "--make-references=d"},
        {"--validate", "--make-references=d"},     {"--make-references"},
        {"--fullscreen=wide"}, {"--fullscreen="},  {"--vsync=1"},           {"--windowed=desktop"},
        {"-help"},
    };
    for (const auto& args : bad) {
        shell::Options o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

// The history's options: what reads a history plays no run, what sets how
// it is read needs a reading, and a database's password stays out of the
// command line the results keep.
TEST(Options, HistoryAndWhatGoesWithIt) {
    struct Refused {
        std::vector<const char*> args;
        const char* error;
    };
    const Refused refused[] = {
        {{"--history-import", "a.json"}, "--history-import needs --history=FILE and the results files"},
        {{"--history=h.db", "--history-import"}, "--history-import needs --history=FILE and the results files"},
        {{"--history=h.db", "--history-import", "a.json", "--runs=3"},
         "--history-import reads results files and plays no run: --runs has nothing to act on"},
        {{"--history-report=h.db", "--headless"}, "--history-report reads a history and plays no run: --headless"},
        {{"--history-report=h.db", "--history=g.db"}, "--history-report reads a history and plays no run: --history"},
        {{"--html=r.html"}, "--html writes the page of --history-report=FILE: it needs it"},
        {{"--history-report=h.db", "--html=r.png"}, "--html=r.png: the file name must end in .html"},
        {{"--history-check"}, "--history-check needs a history"},
        {{"--history-significance=0.01"}, "--history-significance and --history-min-change set how a history is read"},
        {{"--history-report=h.db", "--history-significance=1"}, "--history-significance=1: expected a p-value above 0"},
        {{"--history-report=h.db", "--history-min-change=-1"}, "--history-min-change=-1: expected per cent, 0 to 100"},
        {{"--history=h.db", "--loop"}, "--loop without a count plays for ever: --history is written at the end"},
        {{"--history=h.db", "--contact-sheet=s.png"}, "--contact-sheet draws its moments on a fixed step"},
    };
    for (const Refused& c : refused) {
        shell::Options o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error)) << c.error;
        EXPECT_EQ(error.find(c.error), 0u) << error;
    }
    shell::Options o;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--history=postgresql://lab:hunter2@db.example/bench?password=hunter2&sslmode=require",
                       "--history-check", "--history-min-change=1.5"},
                      o, error))
        << error;
    EXPECT_EQ(o.historyPath, "postgresql://lab:hunter2@db.example/bench?password=hunter2&sslmode=require");
    EXPECT_EQ(o.commandLine.find("hunter2"), std::string::npos) << o.commandLine;
    EXPECT_NE(o.commandLine.find("--history=postgresql://lab@db.example/bench?sslmode=require"), std::string::npos)
        << o.commandLine;
    EXPECT_EQ(o.minChangePercent, 1.5);
    EXPECT_FALSE(o.significance);
    EXPECT_TRUE(shell::PlanRun(o).wholeTimeline);
    EXPECT_EQ(shell::PlanRun(o).outputs.historyPath, o.historyPath);
}

}  // namespace

namespace {

// A build without charts or videos refuses, in one line, the first option
// given that needs them, whichever of the options it is.
TEST(Options, WhatABuildLacksIsNamedByTheOptionThatNeedsIt) {
    struct Case {
        std::vector<const char*> args;
        bool withCharts, withVideos;
        std::string line;
    };
    const Case cases[] = {
        {{"--headless", "--chart=c.png"}, false, true, "--chart: charts are not in this build"},
        {{"--headless", "--video=v.mp4"}, true, false, "--video: videos are not in this build"},
        {{"--headless", "--video=v.mkv", "--video-codec=ffv1"}, true, false, "--video: videos are not in this build"},
        {{"--headless", "--chart=c.png", "--video=v.mp4"}, true, true, ""},
        {{"--headless", "--results=r.json"}, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        shell::Options o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        EXPECT_EQ(shell::NotInThisBuild(o, c.withCharts, c.withVideos), c.line);
    }
}

}  // namespace
