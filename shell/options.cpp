#include "shell/options.h"

#include "core/command_line.h"
#include "core/path_text.h"
#include "core/scene_bounds.h"
#include "platform/database.h"
#include "platform/video_encoder.h"
#include "shell/benchmark.h"
#include "shell/mouse_path.h"
#include "shell/timeline.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace shell {

namespace {

// The program as a user starts it, and the ways of asking for --help beside
// it (Windows has "/?" of its own).
#ifdef _WIN32
constexpr const char* kProgramName = "quorvel.exe";
constexpr const char* kHelpDescription = "this text (also -h or /?, or help as the first argument)\n";
#else
constexpr const char* kProgramName = "quorvel";
constexpr const char* kHelpDescription = "this text (also -h, or help as the first argument)\n";
#endif

constexpr int kMaxDimension = 16384;
// A contact sheet alone steps its run on this grid, as validation does:
// every moment is drawn at its exact time, aside from the grid, so the
// step only decides how many frames are drawn on the way to it.
constexpr int kContactSheetFps = 1;

// The number must fill the whole text: std::from_chars skips no leading space and takes no plus
// sign, and "12x" stops before the end and is refused. A minus sign is read, so the callers test
// the range themselves. After a false the value is not to be used: "12x" has already stored 12,
// while a number too large for int stores nothing.
bool ParseInt(std::string_view text, int& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Reads by the same whole-text rule as ParseInt; an exponent is allowed, so "1e3" is 1000.
bool ParseFloat(std::string_view text, float& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars reads "inf" and "nan" without an error. A NaN compares false with both ends
    // of a range, so without isfinite it would pass the limits in ParseTimes.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A mode's three numbers; a reason naming the part that is out of range,
// or the expected form when the text is not one (empty: taken).
std::string ParseMode(std::string_view text, Options& options) {
    // For "640x480x32" the two positions are 3 and 7. When the first is missing the second becomes
    // npos too, so one test below covers both cases.
    const size_t x1 = text.find('x');
    const size_t x2 = x1 == std::string_view::npos ? x1 : text.find('x', x1 + 1);
    int w = 0, h = 0, bits = 0;
    // The last part runs to the end of the text, so a fourth number as in "640x480x32x1" leaves
    // "32x1", which ParseInt refuses.
    if (x2 == std::string_view::npos || !ParseInt(text.substr(0, x1), w) ||
        !ParseInt(text.substr(x1 + 1, x2 - x1 - 1), h) || !ParseInt(text.substr(x2 + 1), bits))
        return "expected WIDTHxHEIGHTxBITS, BITS 16 or 32";
    // The number is put into the reason as it was parsed; "-5x480x32" has the right form and is
    // answered with width -5 out of range.
    const auto outOfRange = [&](const char* part, int value) {
        return std::string(part) + " " + std::to_string(value) + " is out of range (1 to " +
               std::to_string(kMaxDimension) + ")";
    };
    if (w <= 0 || w > kMaxDimension) return outOfRange("width", w);
    if (h <= 0 || h > kMaxDimension) return outOfRange("height", h);
    if (bits != 16 && bits != 32) return "colour bits " + std::to_string(bits) + ": expected 16 or 32";
    // The options are touched only once all three numbers have passed, so a refused mode changes
    // nothing. modeGiven also keeps 640x480x32 typed by the user apart from the same mode by
    // default, which decides about the setup dialog in PlanRun.
    options.modeGiven = true;
    options.width = w;
    options.height = h;
    options.colourBits = bits;
    return {};
}

// Demo times, each within the timeline and no two written to one file: an
// --at moment's file name keeps thousandths (at-TTTT.TTT.png). A reason
// naming the time, as written, when one is not (empty: taken).
std::string ParseTimes(std::string_view text, std::vector<float>& times) {
    // A second --at replaces the list of the first instead of adding to it.
    times.clear();
    // Runs parallel to times, so that a reason can quote a time as it was typed. The views stay
    // valid while text is shortened, because remove_prefix moves the view and leaves the
    // characters alone.
    std::vector<std::string_view> written;
    // The end is cut to a whole number for the message only; the test below uses kTimelineEnd
    // itself.
    const std::string range = " (demo times 0 to " + std::to_string(static_cast<int>(kTimelineEnd)) + ")";
    while (true) {
        // Without a further comma the token is all that is left. An empty text or a trailing comma
        // gives an empty token, which ParseFloat refuses.
        const size_t comma = text.find(',');
        const std::string_view token = text.substr(0, comma);
        float t = 0;
        if (!ParseFloat(token, t)) return "expected demo times like 436,900.5";
        // Both ends belong to the timeline: 0 and kTimelineEnd themselves are taken.
        if (t < 0 || t > kTimelineEnd)
            return std::string(token) + (t < 0 ? " is before the start" : " is past the end") + " of the timeline" + range;
        // The times are compared as printed text, since it is the file names that must differ:
        // 1.0001 and 1.0004 are different floats, but both print as 1.000 and would share one
        // file. Each new time is held against all earlier ones, whatever their order.
        for (size_t i = 0; i < times.size(); ++i) {
            char a[32], b[32];
            std::snprintf(a, sizeof a, "%.3f", static_cast<double>(times[i]));
            std::snprintf(b, sizeof b, "%.3f", static_cast<double>(t));
            if (std::string_view(a) != b) continue;
            return std::string(written[i]) + " and " + std::string(token) + " are the same moment to a thousandth";
        }
        times.push_back(t);
        written.push_back(token);
        if (comma == std::string_view::npos) return {};
        text.remove_prefix(comma + 1);
    }
}

// What an option takes after "=".
enum class Takes {
    kFlag,           // nothing
    kValue,          // a value, not empty
    kOptionalValue,  // nothing, or a value that is not empty
    kOwnCheck,       // whatever its own function accepts
    kNextTwoWords,   // nothing after "=", but the two arguments after it, whatever they start with
};

// The value after "=", if the argument has one.
using Value = std::optional<std::string_view>;
// Applies one option to the options; the reason it is refused, or empty.
using Apply = std::string (*)(Value value, Options& options);
// What an Apply function returns on success. ParseLongOption takes an empty reason as acceptance,
// so a refusal must carry some text.
const std::string kAccepted;

// One entry of --help: the option as written, and its description in lines.
struct HelpEntry {
    // Null marks the unused second entry of a row, which HelpText skips.
    const char* synopsis = nullptr;
    // Each line ends with a newline, the last one included; HelpText adds the indentation, so the
    // text holds none of its own.
    const char* description = nullptr;
};

// What an option acts on: a run, or the program as a whole. Beside
// --compare, or --chart of a results file, which read results files and
// play no run, an option of a run would do nothing.
enum class ActsOn { kRun, kProgram };

// What a build must have for an option to work; a build without it leaves
// the option out of --help and refuses it in one line.
enum class Needs { kNothing, kCharts, kVideos };

// What an option does to a run, for the checks of what goes together, the
// plan and --help: one row says it all, so that a new output is one row.
struct OptionTraits {
    bool writes = false;         // it names an output of the run (a file or a directory)
    bool wholeTimeline = false;  // what it writes is made at the end of the timeline
    bool measures = false;       // it measures the run as played in real time
    bool playsAgain = false;     // it plays the timeline more than once
    std::string_view shapes;     // the output option whose file it shapes ("--video")
    Needs needs = Needs::kNothing;
};

// An output made at the end of the timeline, from what the run measured
// (`measures`) or from what it drew.
constexpr OptionTraits WrittenAtTheEnd(bool measures, Needs needs = Needs::kNothing) {
    OptionTraits traits;
    traits.writes = traits.wholeTimeline = true;
    traits.measures = measures;
    traits.needs = needs;
    return traits;
}
// An output written as the frames are drawn.
constexpr OptionTraits WrittenAsItGoes() {
    OptionTraits traits;
    traits.writes = true;
    return traits;
}
// Plays the timeline again, measuring each time.
constexpr OptionTraits PlaysAgain() {
    OptionTraits traits;
    traits.measures = traits.playsAgain = true;
    return traits;
}
// Says how another option's output is written.
constexpr OptionTraits Shapes(std::string_view output, Needs needs) {
    OptionTraits traits;
    traits.shapes = output;
    traits.needs = needs;
    return traits;
}

struct OptionRow {
    std::string_view name;
    ActsOn actsOn;
    Takes takes;
    Apply apply;
    std::array<HelpEntry, 2> help;  // a second entry for another form of the option
    OptionTraits traits{};
};

std::string Set(bool& flag) {
    flag = true;
    return kAccepted;
}

std::string ApplyMode(Value value, Options& options) { return ParseMode(*value, options); }

// Both flags are cleared, so nothing of an earlier --fullscreen=desktop remains. For a run that
// pair is refused afterwards in CheckContradictions, whichever came last.
std::string ApplyWindowed(Value, Options& options) {
    options.fullScreen = false;
    options.desktopFullScreen = false;
    return kAccepted;
}

// Without a value: the mode's own full screen, with a mode change.
std::string ApplyFullScreen(Value value, Options& options) {
    // An empty value after "=" is not "desktop" either, so it is refused here.
    if (value && *value != "desktop") return "expected --fullscreen or --fullscreen=desktop";
    options.fullScreen = true;
    // A value can only be "desktop" by now, so its presence alone decides. A later plain
    // --fullscreen thereby takes back an earlier desktop choice.
    options.desktopFullScreen = value.has_value();
    return kAccepted;
}

std::string ApplyResults(Value value, Options& options) {
    if (!core::HasEnding(*value, ".json") && !core::HasEnding(*value, ".csv"))
        return "the file name must end in .json or .csv";
    options.resultsPath = *value;
    return kAccepted;
}

std::string ApplyFps(Value value, Options& options) {
    constexpr int kMostFps = 1000;
    options.fpsGiven = true;
    return ParseInt(*value, options.fps) && options.fps >= 1 && options.fps <= kMostFps
               ? kAccepted
               : "expected a whole number of frames per second, 1 to " + std::to_string(kMostFps);
}

std::string ApplyAt(Value value, Options& options) { return ParseTimes(*value, options.atTimes); }

std::string ApplyContactSheet(Value value, Options& options) {
    if (!core::HasEnding(*value, ".png")) return "the file name must end in .png";
    options.contactSheetPath = *value;
    return kAccepted;
}

// Without a value: for ever.
std::string ApplyLoop(Value value, Options& options) {
    if (!value) {
        // 0 stands for endless, and 1 for the timeline played once. The later checks and PlanRun
        // compare with these two values.
        options.loopCycles = 0;
        return kAccepted;
    }
    return ParseInt(*value, options.loopCycles) && options.loopCycles >= 1
               ? kAccepted
               : "expected a whole number of cycles, 1 or more";
}

std::string ApplyMousePath(Value value, Options& options) {
    return ParseMousePath(*value, options.mousePath) ? kAccepted : "expected points like 320,240;100,50";
}

// N, auto (at most kDefaultAutoRuns) or auto:N.
std::string ApplyRuns(Value value, Options& options) {
    constexpr std::string_view kAuto = "auto";
    options.runsUntilSteady = value->substr(0, kAuto.size()) == kAuto;
    if (!options.runsUntilSteady)
        return ParseInt(*value, options.runs) && options.runs >= 1 && options.runs <= kMaxRuns
                   ? kAccepted
                   : "expected a whole number of runs, 1 to " + std::to_string(kMaxRuns) + ", auto or auto:N";
    if (*value == kAuto) {
        options.runs = kDefaultAutoRuns;
        return kAccepted;
    }
    return value->substr(kAuto.size(), 1) == ":" && ParseInt(value->substr(kAuto.size() + 1), options.runs) &&
                   options.runs >= kMinAutoRuns && options.runs <= kMaxRuns
               ? kAccepted
               : "expected auto:N with N the most runs, " + std::to_string(kMinAutoRuns) + " to " +
                     std::to_string(kMaxRuns);
}

// The number is read into a local, so a refused one leaves rsdPercent as it was. 0 is excluded
// because the runs stop below the limit, and a deviation cannot be less than nothing.
std::string ApplyRsd(Value value, Options& options) {
    float percent = 0;
    if (!ParseFloat(*value, percent) || percent <= 0 || percent > 100)
        return "expected a relative standard deviation in per cent, above 0 and at most 100";
    options.rsdPercent = percent;
    options.rsdGiven = true;
    return kAccepted;
}

// The history's reading: its page, the level and the minimum size of a change.
std::string ApplyHtml(Value value, Options& options) {
    if (!core::HasEnding(*value, ".html") && !core::HasEnding(*value, ".htm")) return "the file name must end in .html";
    options.htmlPath = *value;
    return kAccepted;
}

bool ParseDouble(std::string_view text, double& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::string ApplySignificance(Value value, Options& options) {
    double p = 0;
    if (!ParseDouble(*value, p) || p <= 0 || p >= 1) return "expected a p-value above 0 and below 1, e.g. 0.05";
    options.significance = p;
    return kAccepted;
}

std::string ApplyMinChange(Value value, Options& options) {
    double percent = 0;
    if (!ParseDouble(*value, percent) || percent < 0 || percent > 100) return "expected per cent, 0 to 100";
    options.minChangePercent = percent;
    return kAccepted;
}

using platform::FindVideoContainer;

// The video containers and what they hold, in words for the lines that
// refuse a name.
constexpr const char* kVideoContainersInWords =
    ".mp4 (H.264 with AAC), .mkv (H.264 or FFV1, with FLAC) or .webm (VP9 with Opus)";

// The codec the video is written with: the one asked for, or the container's own.
std::string VideoCodecOf(const Options& options) {
    if (!options.videoCodec.empty() || options.videoPath.empty()) return options.videoCodec;
    return std::string(FindVideoContainer(options.videoContainer)->codecs[0]);
}

std::string ApplyVideo(Value value, Options& options) {
    const size_t dot = value->rfind('.');
    const platform::VideoContainer* container = dot == std::string_view::npos ? nullptr : FindVideoContainer(value->substr(dot + 1));
    if (!container) return std::string("the file name must end in ") + kVideoContainersInWords;
    options.videoPath = *value;
    options.videoContainer = container->ending;
    return kAccepted;
}

std::string ApplyVideoCodec(Value value, Options& options) {
    if (*value != "h264" && *value != "ffv1" && *value != "vp9") return "expected h264, ffv1 or vp9";
    options.videoCodec = *value;
    return kAccepted;
}

std::string ApplyVideoSize(Value value, Options& options) {
    const size_t x = value->find('x');
    int w = 0, h = 0;
    if (x == std::string_view::npos || !ParseInt(value->substr(0, x), w) || !ParseInt(value->substr(x + 1), h))
        return "expected WIDTHxHEIGHT, e.g. 1920x1080";
    if (w < 2 || w > kMaxDimension || h < 2 || h > kMaxDimension)
        return "width and height must be 2 to " + std::to_string(kMaxDimension);
    options.videoWidth = w;
    options.videoHeight = h;
    return kAccepted;
}

std::string ApplyVideoCrf(Value value, Options& options) {
    return ParseInt(*value, options.videoCrf) && options.videoCrf >= 0 && options.videoCrf <= 51
               ? kAccepted
               : "expected a constant rate factor, 0 (best) to 51";
}

std::string ApplyChart(Value value, Options& options) {
    if (!core::HasEnding(*value, ".png") && !core::HasEnding(*value, ".svg"))
        return "the file name must end in .png or .svg";
    options.chartPath = *value;
    return kAccepted;
}

// Every long option, in the order --help lists them.
const OptionRow kOptionTable[] = {
    {"--mode", ActsOn::kRun, Takes::kValue, ApplyMode,
     {{{"--mode=WxHxBITS",
         "screen mode, e.g. 640x480x32 (BITS 16 or 32)\n"},
      {}}}},
    {"--windowed", ActsOn::kRun, Takes::kFlag, ApplyWindowed,
     {{{"--windowed",
         "run in a window; it can be resized, the picture\n"
         "keeping its shape with black bars (a capture's\n"
         "window keeps its size)\n"},
      {}}}},
    {"--fullscreen", ActsOn::kRun, Takes::kOwnCheck, ApplyFullScreen,
     {{{"--fullscreen",
         "run full screen, switching to the mode\n"},
      {"--fullscreen=desktop",
         "run full screen at the desktop's resolution without\n"
         "a mode change: the picture fills the largest\n"
         "centred 4:3 area, black bars around it\n"
         "(any of these skips the setup dialog; what is not\n"
         "given keeps the dialog's default, 640x480x32 full\n"
         "screen)\n"}}}},
    {"--vsync", ActsOn::kRun, Takes::kFlag, [](Value, Options& o) { return Set(o.vsync); },
     {{{"--vsync",
         "swaps wait for the display's refresh (no tearing);\n"
         "the results file records it, and the score is not\n"
         "comparable with unpaced runs\n"},
      {}}}},
    {"--headless", ActsOn::kRun, Takes::kFlag, [](Value, Options& o) { return Set(o.headless); },
     {{{"--headless",
         "no dialog, no window, no sound device: render off\n"
         "screen at the chosen mode (default 640x480x32) and\n"
         "play into a silent device that keeps real time\n"},
      {}}}},
    {"--no-sound", ActsOn::kRun, Takes::kFlag, [](Value, Options& o) { return Set(o.noSound); },
     {{{"--no-sound",
         "play into the silent device\n"},
      {}}}},
    {"--results", ActsOn::kRun, Takes::kValue, ApplyResults,
     {{{"--results=FILE",
         "at the end of the timeline write the results as\n"
         ".json or .csv (by the name's ending, in any case;\n"
         "a .csv file keeps its frame times beside it, in\n"
         "NAME.frames.csv); an Escape writes nothing\n"},
      {}}},
     WrittenAtTheEnd(true)},
    {"--capture", ActsOn::kRun, Takes::kValue, [](Value v, Options& o) { o.capturePath = std::string(*v); return kAccepted; },
     {{{"--capture=DIR",
         "deterministic run: frame k shows {step time},\n"
         "every frame is written as DIR/frame-NNNNNN.png;\n"
         "--capture=- writes raw RGB frames (width*height*3\n"
         "bytes each, top row first) to standard output and\n"
         "the console lines to standard error.\n"
         "The random source is seeded with a constant, so\n"
         "two captures are identical.\n"},
      {}}},
     WrittenAsItGoes()},
    {"--fps", ActsOn::kRun, Takes::kValue, ApplyFps,
     {{{"--fps=N",
         "frames per demo second of a capture (default 30;\n"
         "60 for a video)\n"},
      {}}}},
    {"--at", ActsOn::kRun, Takes::kValue, ApplyAt,
     {{{"--at=T1,T2,...",
         "with --capture: write only these demo times (as\n"
         "DIR/at-TTTT.TTT.png); earlier frames are still drawn\n"
         "on the fixed step. The run ends after the last one\n"
         "unless a results file, a chart, more runs or a\n"
         "loop need the whole timeline.\n"},
      {}}}},
    {"--contact-sheet", ActsOn::kRun, Takes::kValue, ApplyContactSheet,
     {{{"--contact-sheet=FILE.png",
         "one picture with a labelled thumbnail for each time\n"
         "of --at (default: the middle of every scene, or\n"
         "moments of the flight with /fly); a fixed-step run,\n"
         "on a 1 frame-per-second step unless --fps,\n"
         "--capture or --mouse-path is given (each moment\n"
         "is drawn at its exact time)\n"},
      {}}},
     WrittenAsItGoes()},
    {"--overwrite", ActsOn::kRun, Takes::kFlag, [](Value, Options& o) { return Set(o.overwrite); },
     {{{"--overwrite",
         "with --capture=DIR: remove the frames an earlier\n"
         "capture left in DIR first (frame-NNNNNN.png,\n"
         "at-*.png); without it such a directory is refused\n"},
      {}}}},
    {"--video", ActsOn::kRun, Takes::kValue, ApplyVideo,
     {{{"--video=FILE",
         "deterministic run as one video file with the\n"
         "soundtrack, in step with it: frame k is shown at\n"
         "k/FPS seconds and draws {step time} (FPS 60\n"
         "unless --fps is given); .mp4 is H.264 (yuv420p)\n"
         "with AAC, .mkv H.264 or FFV1 with FLAC, .webm VP9\n"
         "with Opus. Colours are converted and tagged as\n"
         "BT.601 up to 576 rows, BT.709 above, studio range.\n"
         "The file appears when it is whole: a stopped run\n"
         "leaves an earlier one as it was. For example:\n"
         "quorvel --headless --video-size=1920x1080\n"
         "--video=demo.mp4\n"},
      {}}},
     WrittenAtTheEnd(false, Needs::kVideos)},
    {"--video-codec", ActsOn::kRun, Takes::kValue, ApplyVideoCodec,
     {{{"--video-codec=CODEC",
         "h264 (.mp4, .mkv), ffv1 (.mkv: lossless RGB) or\n"
         "vp9 (.webm)\n"},
      {}}},
     Shapes("--video", Needs::kVideos)},
    {"--video-size", ActsOn::kRun, Takes::kValue, ApplyVideoSize,
     {{{"--video-size=WxH",
         "the video's frame when its shape is not the\n"
         "mode's: the picture is drawn at this resolution in\n"
         "its own shape, centred, with black bars\n"},
      {}}},
     Shapes("--video", Needs::kVideos)},
    {"--video-crf", ActsOn::kRun, Takes::kValue, ApplyVideoCrf,
     {{{"--video-crf=N",
         "H.264 and VP9 quality, 0 (best) to 51 (default 18)\n"},
      {}}},
     Shapes("--video", Needs::kVideos)},
    {"--loop", ActsOn::kRun, Takes::kOptionalValue, ApplyLoop,
     {{{"--loop[=N]",
         "play the timeline again and again (N times); the\n"
         "clock and the music start over each time, and at\n"
         "the end of each cycle the report and a line with\n"
         "the resident memory are printed. A capture writes\n"
         "each cycle over the frames of the one before\n"},
      {}}},
     PlaysAgain()},
    {"--mouse-path", ActsOn::kRun, Takes::kValue, ApplyMousePath,
     {{{"--mouse-path=X1,Y1;X2,Y2;...",
         "a scripted mouse: frame k puts the mouse at point\n"
         "k of the list (in window pixels), cycling through\n"
         "it; for fly-mode captures. Quote the ';' in a shell\n"},
      {}}}},
    {"--runs", ActsOn::kRun, Takes::kValue, ApplyRuns,
     {{{"--runs=N",
         "play the timeline N times (1 to {most runs}), each run\n"
         "from the state start-up leaves and with its own\n"
         "report and score line; then one line on standard\n"
         "error with the median score, the lowest, the\n"
         "highest and the spread. A results file holds every\n"
         "run, and per scene and for the score the mean,\n"
         "median, standard deviation and 95 % interval\n"},
      {"--runs=auto[:N]",
         "play runs until the score is steady: its relative\n"
         "standard deviation below --rsd, after 3 runs at\n"
         "least and N at most (default 10); a capture\n"
         "watches its frames per second instead\n"}}},
     PlaysAgain()},
    {"--rsd", ActsOn::kRun, Takes::kValue, ApplyRsd,
     {{{"--rsd=PERCENT",
         "the relative standard deviation at which\n"
         "--runs=auto stops (default 2.5)\n"},
      {}}}},
    {"--quiet", ActsOn::kRun, Takes::kFlag, [](Value, Options& o) { return Set(o.quiet); },
     {{{"--quiet",
         "nothing but the benchmark's own lines on standard\n"
         "output (the start-up lines and the report) and\n"
         "errors on standard error: no run lines, scene\n"
         "table, progress, notes or lines of files written\n"},
      {}}}},
    {"--ab", ActsOn::kProgram, Takes::kNextTwoWords, [](Value, Options&) { return kAccepted; },
     {{{"--ab \"A\" \"B\"",
         "play two configurations in turn, A B B A ..., each\n"
         "run a process of its own, and compare them as\n"
         "--compare does. A configuration is one word of\n"
         "options, after any environment assignments\n"
         "(NAME=value), e.g. quorvel --headless --runs=5\n"
         "--ab \"LIBGL_ALWAYS_SOFTWARE=1 --mode=640x480x32\"\n"
         "\"--mode=1024x768x32\". Options beside --ab go to\n"
         "both; --runs and --rsd apply to each side; each\n"
         "side's results go to its own --results=FILE, else\n"
         "to --results=FILE with -a and -b added to the\n"
         "name (default ab-a.json and ab-b.json)\n"},
      {}}}},
    {"--chart", ActsOn::kProgram, Takes::kValue, ApplyChart,
     {{{"--chart=FILE",
         "at the end of the timeline draw the frame times\n"
         "over demo time as .png or .svg (by the name's\n"
         "ending), one line per run, every scene's window\n"
         "with its frames per second and 99th percentile\n"},
      {"--chart=FILE RESULTS.json",
         "draw the chart of a results file instead of a run;\n"
         "with --compare or --ab, the per-scene figures side\n"
         "by side\n"}}},
     WrittenAtTheEnd(true, Needs::kCharts)},
    {"--compare", ActsOn::kProgram, Takes::kFlag, [](Value, Options& o) { return Set(o.compare); },
     {{{"--compare A.json B.json ...",
         "compare results files: per scene the frames per\n"
         "second, the ratio to the first file and the 99th\n"
         "percentile, the scores, and a warning for every\n"
         "difference that makes the comparison unfair; then\n"
         "over the runs, per scene and for the score, the\n"
         "ratio of the means with its 95 % interval and a\n"
         "verdict (faster, slower, no significant difference,\n"
         "noise) from a rank test, or how many more runs a\n"
         "verdict needs. Captures are compared by their\n"
         "frame times: their score is no speed\n"},
      {}}}},
    {"--history", ActsOn::kRun, Takes::kValue, [](Value v, Options& o) { o.historyPath = *v; return kAccepted; },
     {{{"--history=FILE",
         "at the end of the timeline append the run to a\n"
         "history, an SQLite file (made on first use)\n"},
      {"--history=postgresql://USER@HOST/DB",
         "or to a PostgreSQL database; libpq takes the\n"
         "password from the URI, PGPASSWORD or ~/.pgpass,\n"
         "and it is never written down or shown\n"}}},
     WrittenAtTheEnd(true)},
    {"--history-import", ActsOn::kProgram, Takes::kFlag, [](Value, Options& o) { return Set(o.historyImport); },
     {{{"--history-import A.json B.csv ...",
         "with --history=FILE: bring results files into the\n"
         "history instead of playing a run, each file once\n"
         "(its SHA-256 is kept; a second import skips it)\n"},
      {}}}},
    {"--history-report", ActsOn::kProgram, Takes::kValue, [](Value v, Options& o) { o.historyReportPath = *v; return kAccepted; },
     {{{"--history-report=FILE",
         "read a history instead of playing a run: for each\n"
         "series (machine, renderer and mode, pack, clock)\n"
         "and for its score and every scene, the change\n"
         "points (hierarchical E-divisive with a permutation\n"
         "test), each with its run, time and version, the\n"
         "medians before and after with their 95 % intervals,\n"
         "the ratio and what else changed at that run\n"},
      {}}}},
    {"--html", ActsOn::kProgram, Takes::kValue, ApplyHtml,
     {{{"--html=FILE.html",
         "with --history-report: also one self-contained page\n"
         "with a chart per series and figure, every run a\n"
         "point, the medians between changes as steps\n"},
      {}}}},
    {"--history-check", ActsOn::kProgram, Takes::kFlag, [](Value, Options& o) { return Set(o.historyCheck); },
     {{{"--history-check",
         "set the newest run of each series against the runs\n"
         "since its last change, and end with status 3 when\n"
         "a figure moved (significant, and by the minimum at\n"
         "least): with --history-report=FILE in place of the\n"
         "report; with --history=FILE after the run, for the\n"
         "run's own series\n"},
      {}}}},
    {"--history-significance", ActsOn::kProgram, Takes::kValue, ApplySignificance,
     {{{"--history-significance=P",
         "a change counts when its p-value is below P\n"
         "(default 0.05)\n"},
      {}}}},
    {"--history-min-change", ActsOn::kProgram, Takes::kValue, ApplyMinChange,
     {{{"--history-min-change=PERCENT",
         "and when it moves the median by PERCENT at least\n"
         "(default 3)\n"},
      {}}}},
    {"--validate", ActsOn::kRun, Takes::kOptionalValue, [](Value v, Options& o) { o.validateDir = std::string(v.value_or("")); return kAccepted; },
     {{{"--validate[=DIR]",
         "draw the reference moments at 640x480 in a\n"
         "deterministic capture and compare each with its\n"
         "reference picture (PSNR); a difference picture goes\n"
         "into DIR for every moment below the threshold, and\n"
         "the exit status is 1 if any is\n"},
      {}}},
     WrittenAsItGoes()},
    {"--make-references", ActsOn::kRun, Takes::kValue, [](Value v, Options& o) { o.referencesDir = *v; return kAccepted; },
     {{{"--make-references=DIR",
         "draw the same moments into DIR as new references\n"},
      {}}},
     WrittenAsItGoes()},
    {"--list-scenes", ActsOn::kProgram, Takes::kFlag, [](Value, Options& o) { return Set(o.listScenes); },
     {{{"--list-scenes",
         "list the timeline's rows and end\n"},
      {}}}},
    {"--help", ActsOn::kProgram, Takes::kFlag, [](Value, Options& o) { return Set(o.help); },
     {{{"--help", kHelpDescription},
      {}}}},
    {"--version", ActsOn::kProgram, Takes::kFlag, [](Value, Options& o) { return Set(o.version); },
     {{{"--version",
         "the program's version\n"},
      {}}}},
};

// Compares the whole name, row by row; null when there is none. The row belongs to the constant
// table, so the pointer and the name in it stay good for as long as the program runs.
const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& row : kOptionTable)
        if (row.name == name) return &row;
    return nullptr;
}

// What the row's kind of value refuses before the row's own check.
std::string CheckValue(Takes takes, Value value) {
    switch (takes) {
    case Takes::kFlag: return value ? "takes no value" : kAccepted;
    case Takes::kValue: return !value || value->empty() ? "needs a value" : kAccepted;
    case Takes::kOptionalValue: return value && value->empty() ? "needs a value" : kAccepted;
    case Takes::kOwnCheck: return kAccepted;
    case Takes::kNextTwoWords: return value ? "takes no value: give its two configurations as the two words after it" : kAccepted;
    }
    return kAccepted;
}

constexpr const char* kUnknownOption = "unknown option (see --help)";

// One long option; false with a reason when it is unknown or malformed.
bool ParseLongOption(std::string_view arg, Options& options, std::vector<std::string_view>& given,
                     std::string& error) {
    const size_t eq = arg.find('=');
    const Value value = eq == std::string_view::npos ? Value{} : Value{arg.substr(eq + 1)};
    const OptionRow* row = FindOption(arg.substr(0, eq));
    if (row) given.push_back(row->name);
    std::string problem = !row ? kUnknownOption : CheckValue(row->takes, value);
    if (problem.empty()) problem = row->apply(value, options);
    if (problem.empty()) return true;
    error = std::string(arg) + ": " + problem;
    return false;
}

// The long options given, by name; one given twice counts once (the last
// value holds).
struct GivenOptions {
    const std::vector<std::string_view>& names;
    bool operator()(std::string_view name) const {
        for (std::string_view given : names)
            if (given == name) return true;
        return false;
    }
    // The first option given, in the table's order, whose traits say `has`.
    template <typename Has>
    std::optional<std::string_view> FirstWith(Has has) const {
        for (const OptionRow& row : kOptionTable)
            if (has(row.traits) && (*this)(row.name)) return row.name;
        return std::nullopt;
    }
};

// --video beside the options of a run: a video holds the timeline once,
// drawn at its own size. A capture's frames (or its --at moments) and a
// results file can be made in the same run.
bool CheckVideoOptions(const Options& options, const GivenOptions& given, std::string& error) {
    auto bad = [&](std::string what) {
        error = std::move(what);
        return false;
    };
    if (options.videoPath.empty()) {
        const auto shaping = given.FirstWith([](const OptionTraits& t) { return t.shapes == "--video"; });
        if (shaping) return bad(std::string(*shaping) + " sets how --video=FILE is written: it needs --video");
        return true;
    }
    if (const auto again = given.FirstWith([](const OptionTraits& t) { return t.playsAgain; }))
        return bad("--video holds the timeline once: " + std::string(*again) +
                   " would play it again over the same video; make one video per run");
    if (given("--contact-sheet"))
        return bad("--video and --contact-sheet are two schedules of frames: make the sheet in a run of its own");
    if (given("--fullscreen"))
        return bad("--video draws at the mode's size, or at --video-size: it takes no --fullscreen");
    const platform::VideoContainer& container = *FindVideoContainer(options.videoContainer);
    const std::string codec = VideoCodecOf(options);
    if (codec != container.codecs[0] && codec != container.codecs[1])
        return bad("--video-codec=" + codec + ": ." + options.videoContainer + " does not hold it; " +
                   kVideoContainersInWords);
    if (codec == "ffv1" && given("--video-crf"))
        return bad("--video-crf sets the quality of H.264 and VP9: FFV1 is lossless");
    const int width = options.videoWidth > 0 ? options.videoWidth : options.width;
    const int height = options.videoWidth > 0 ? options.videoHeight : options.height;
    if (codec != "ffv1" && (width % 2 != 0 || height % 2 != 0))
        return bad("--video: " + std::string(codec == "vp9" ? "VP9" : "H.264") +
                   " keeps colour at half the resolution: the frame " + std::to_string(width) + "x" +
                   std::to_string(height) + " needs an even width and height (or --video-codec=ffv1 in .mkv)");
    return true;
}

// What reads results files in place of a run, for the lines that say so.
std::string ResultsReader(const Options& options) {
    return options.compare                       ? "--compare"
           : options.historyImport               ? "--history-import"
           : !options.historyReportPath.empty()  ? "--history-report"
                                                 : "--chart of a results file";
}

// Options that contradict each other, or that would do nothing in the run
// the others ask for, where the user's intent is unclear; false with a reason.
bool CheckContradictions(const Options& options, const RunPlan& plan, const GivenOptions& given,
                         std::string& error) {
    auto bad = [&](std::string what) {
        error = std::move(what);
        return false;
    };
    if (!options.atTimes.empty() && !options.capturePath && options.contactSheetPath.empty())
        return bad("--at needs --capture=DIR or --contact-sheet=FILE.png");
    const bool readsFiles =
        options.compare || ChartsResultsFile(options) || options.historyImport || !options.historyReportPath.empty();
    for (const OptionRow& row : kOptionTable) {
        if (!readsFiles || row.actsOn != ActsOn::kRun || !given(row.name)) continue;
        if (row.name == "--history" && options.historyImport) continue;
        const char* reads = options.historyReportPath.empty() || options.compare ? "results files" : "a history";
        return bad(ResultsReader(options) + " reads " + reads + " and plays no run: " + std::string(row.name) +
                   " has nothing to act on");
    }
    if (given("--windowed") && given("--fullscreen"))
        return bad("--windowed and --fullscreen contradict each other: give one of them");
    if (options.headless && given("--fullscreen"))
        return bad("--headless draws off screen, with no screen to fill: it takes no --fullscreen");
    if (!options.mousePath.empty() && !options.flyMode)
        return bad("--mouse-path steers the flight: it needs /fly as the first argument");
    if (options.overwrite && (!options.capturePath || *options.capturePath == "-"))
        return bad("--overwrite removes an earlier capture's frames from the capture's directory: it needs "
                   "--capture=DIR");
    if (options.fpsGiven && !plan.clock.FixedStep())
        return bad("--fps sets the frame rate of a capture or a contact sheet; a run in real time draws as "
                   "fast as it can");
    const auto atTheEnd = given.FirstWith([](const OptionTraits& t) { return t.writes && t.wholeTimeline; });
    if (options.loopCycles == 0 && atTheEnd)
        return bad("--loop without a count plays for ever: " + std::string(*atTheEnd) +
                   " is written at the end, so give --loop=N");
    // A sheet alone draws on a fixed step: what measures a real-time run
    // would measure that instead. With --capture the fixed step is asked for.
    if (!options.contactSheetPath.empty() && !options.capturePath) {
        if (const auto measuring = given.FirstWith([](const OptionTraits& t) { return t.measures; }))
            return bad("--contact-sheet draws its moments on a fixed step, not in real time: " +
                       std::string(*measuring) +
                       " would measure that instead of the benchmark; make the sheet in a run of its own");
    }
    if (!CheckVideoOptions(options, given, error)) return false;
    // Every frame of a capture and the sheet's eight moments are two
    // schedules; with --at the capture writes the sheet's moments.
    if (!options.contactSheetPath.empty() && options.capturePath && options.atTimes.empty())
        return bad("--capture writes every frame and --contact-sheet draws eight moments of their own: give --at "
                   "to capture the sheet's moments, or make the sheet in a run of its own");
    return true;
}

// /basstime beside a fixed step, and /fly, whose report counts no timeline;
// either beside what reads results files and plays no run.
void NoteWhatDoesNotCount(const RunPlan& plan, Options& options) {
    const char* switchGiven = options.flyMode ? "/fly" : options.streamClock ? "/basstime" : nullptr;
    if (switchGiven && !plan.resultsFilesRead.empty()) {
        options.notes.push_back(std::string(switchGiven) + ": " + ResultsReader(options) +
                                " reads results files and plays no run: the switch has no effect");
        return;
    }
    if (options.streamClock && plan.clock.FixedStep())
        options.notes.push_back("/basstime: a fixed-step run takes each frame's time from its step, not from the "
                                "music: the switch has no effect");
    if (options.flyMode)
        options.notes.push_back("/fly: fly mode has no timeline to score: its benchmark report counts 0 "
                                "quorvelPoints");
}

// Options that cannot go together; false with a reason.
bool CheckCombinations(const Options& options, const RunPlan& plan, std::string& error) {
    auto bad = [&](const char* what) {
        error = what;
        return false;
    };
    if (options.runs > 1 && options.loopCycles != 1) return bad("--runs and --loop cannot be combined");
    if (options.rsdGiven && !options.runsUntilSteady) return bad("--rsd sets when --runs=auto stops: it needs --runs=auto");
    if (options.compare && options.files.size() < 2) return bad("--compare needs two or more results files");
    if (options.historyImport && (options.historyPath.empty() || options.files.empty()))
        return bad("--history-import needs --history=FILE and the results files to bring in");
    if (options.historyImport && options.compare) return bad("--history-import and --compare cannot be combined");
    const bool reads = !options.historyReportPath.empty();
    if (reads && (options.compare || options.historyImport))
        return bad("--history-report reads a history: it takes no --compare or --history-import");
    if (!options.htmlPath.empty() && !reads) return bad("--html writes the page of --history-report=FILE: it needs it");
    if (options.historyCheck && !reads && options.historyPath.empty())
        return bad("--history-check needs a history: --history-report=FILE, or --history=FILE in a run");
    if ((options.significance || options.minChangePercent) && !reads && !options.historyCheck)
        return bad("--history-significance and --history-min-change set how a history is read: they need "
                   "--history-report or --history-check");
    if (!options.compare && !options.chartPath.empty() && options.files.size() > 1)
        return bad("--chart draws one results file (--compare draws several)");
    if (options.validateDir && !options.referencesDir.empty())
        return bad("--validate and --make-references cannot be combined");
    if (plan.validation) {
        const char* name = options.validateDir ? "--validate" : "--make-references";
        if (!options.videoPath.empty()) {
            error = std::string(name) + " draws its own capture: it takes no --video";
            return false;
        }
        if (options.capturePath || !options.atTimes.empty() || !options.contactSheetPath.empty() ||
            options.loopCycles != 1 || options.runs != 1 || options.flyMode || options.fps != kDefaultFps) {
            error = std::string(name) + " draws its own capture: it takes no --capture, --at, --contact-sheet, "
                                        "--fps, --loop, --runs or /fly";
            return false;
        }
        if (options.modeGiven && (options.width != 640 || options.height != 480 || options.colourBits != 32)) {
            error = std::string(name) + " draws at 640x480x32, the mode of the reference pictures";
            return false;
        }
    }
    return true;
}

// --ab beside what it cannot go with; its runs' own options are checked
// when it makes each run's command line.
bool CheckAb(const Options& options, std::string& error) {
    if (options.compare) error = "--ab compares its two sets itself: it takes no --compare";
    else if (!options.files.empty())
        error = options.files.front() + ": --ab plays its two configurations and reads no file; options of its runs "
                "go inside a configuration or beside --ab";
    return error.empty();
}

// --list-scenes lists and ends: a note names the other options given.
void NoteIgnoredBesideListing(const std::vector<std::string_view>& given, Options& options) {
    // Each name once, in the order of first appearance, although the given list repeats an option
    // typed twice: "--list-scenes --fps=10 --fps=20 --vsync" leaves "--fps, --vsync" and the
    // plural wording.
    std::vector<std::string_view> ignored;
    for (std::string_view name : given)
        if (name != "--list-scenes" && std::find(ignored.begin(), ignored.end(), name) == ignored.end())
            ignored.push_back(name);
    if (ignored.empty()) return;
    std::string names;
    for (std::string_view name : ignored) names += (names.empty() ? "" : ", ") + std::string(name);
    options.notes.push_back("--list-scenes lists the timeline and ends: " + names +
                            (ignored.size() == 1 ? " has" : " have") + " no effect");
}

// Why a run ignores a word that is neither an option nor the first
// argument's switch: only the first argument is compared with the switches.
std::string StrayWordNote(std::string_view word, int position) {
    if (position > 1 && (word == "/fly" || word == "/basstime"))
        return std::string(word) + " is read only as the first argument: ignored";
    if (position == 1)
        return std::string(word) + ": ignored: the first argument selects a switch only as /basstime or /fly, exactly";
    return std::string(word) + ": ignored: no option; results files are read by --compare, --chart and --history-import";
}

// Where people look for help besides --help: -h anywhere, and "help" as the
// first argument (and on Windows "/?", its own way of asking).
bool IsHelpRequest(std::string_view arg, int position) {
    if (arg == "-h") return true;
    // The position is the index in argv, where 1 is the first argument. Further on, "help" is an
    // ordinary word and is taken as a file name.
    if (position != 1) return false;
#ifdef _WIN32
    if (arg == "/?") return true;
#endif
    return arg == "help";
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    options = Options{};
    // Only the first argument is compared, byte for byte.
    if (argc > 1) {
        const std::string_view first = argv[1];
        options.streamClock = first == "/basstime";
        options.flyMode = first == "/fly";
    }
    std::vector<std::string> words(argv, argv + argc);
    // A database's password stays out of results files and histories.
    for (std::string& word : words)
        if (const size_t eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos)
            word = word.substr(0, eq + 1) + platform::ShownDatabaseName(word.substr(eq + 1));
    options.commandLine = core::QuotedCommandLine(words);
    // A long option given twice keeps its last value.
    std::vector<std::string_view> given;
    std::vector<std::string> strayNotes;  // for the words a run ignores
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, 2) == "--") {
            if (!ParseLongOption(arg, options, given, error)) return false;
            if (FindOption(arg.substr(0, arg.find('=')))->takes != Takes::kNextTwoWords) continue;
            if (i + 2 >= argc) {
                error = std::string(arg) + ": needs two configurations after it, e.g. " + std::string(arg) +
                        " \"--mode=640x480x32\" \"--mode=1024x768x32\"";
                return false;
            }
            options.abConfigurations = {argv[i + 1], argv[i + 2]};
            i += 2;
        } else if (IsHelpRequest(arg, i)) {
            options.help = true;
        } else if (arg.substr(0, 1) == "-") {
            // A mistyped option would otherwise run as if it were not there.
            error = std::string(arg) + ": " + kUnknownOption;
            return false;
        } else if (i > 1 || (!options.streamClock && !options.flyMode)) {
            options.files.emplace_back(arg);
            strayNotes.push_back(StrayWordNote(arg, i));
        }
    }
    options.given = given;
    if (options.help || options.version) return true;
    if (options.listScenes) {
        NoteIgnoredBesideListing(given, options);
        return true;
    }
    const RunPlan plan = PlanRun(options);
    // --ab's options are its runs': each run's are checked as that run's.
    if (!options.abConfigurations.empty()) return CheckAb(options, error) && CheckCombinations(options, plan, error);
    if (!CheckContradictions(options, plan, GivenOptions{given}, error) || !CheckCombinations(options, plan, error))
        return false;
    // Only --compare, --chart and --history-import read the words as results files.
    if (plan.resultsFilesRead.empty()) options.notes.insert(options.notes.end(), strayNotes.begin(), strayNotes.end());
    NoteWhatDoesNotCount(plan, options);
    return true;
}

RunPlan PlanRun(const Options& options) {
    RunPlan plan;
    plan.validation = options.validateDir.has_value() || !options.referencesDir.empty();
    const bool video = !options.videoPath.empty();
    const bool fixedStep =
        options.capturePath.has_value() || !options.contactSheetPath.empty() || plan.validation || video;
    // A mode or window choice skips the dialog; headless runs and captures
    // do without one.
    plan.setupDialog = !options.modeGiven && !options.fullScreen && !options.headless && !fixedStep;
    plan.screen = {.modeGiven = options.modeGiven,
                   .width = options.width,
                   .height = options.height,
                   .colourBits = options.colourBits,
                   .fullScreen = options.fullScreen,
                   .desktopFullScreen = options.desktopFullScreen,
                   .pacedSwaps = options.vsync,
                   .headless = options.headless};
    // A contact sheet alone needs only its moments, each drawn at its exact
    // time: the frames on the way there take a coarse step unless the
    // user chose one (a scripted mouse moves once per frame, so its path
    // keeps the step it was written for).
    const bool sheetAlone = !options.contactSheetPath.empty() && !options.capturePath && options.mousePath.empty();
    plan.clock.fps = sheetAlone && !options.fpsGiven ? kContactSheetFps : options.fps;
    if (video && !options.fpsGiven) plan.clock.fps = kDefaultVideoFps;
    plan.clock.kind = fixedStep             ? ClockKind::kFixedStep
                      : options.streamClock ? ClockKind::kStreamPosition
                                            : ClockKind::kSystemTimer;
    plan.streamClockSwitch = options.streamClock;
    plan.silentSound = options.headless || options.noSound || fixedStep;
    plan.flyMode = options.flyMode;
    plan.mousePath = options.mousePath;
    plan.repeatedRuns = options.runs > 1 || options.runsUntilSteady;
    plan.cycles = plan.repeatedRuns ? 1 : options.loopCycles;
    plan.runsRule = {options.runs, options.runsUntilSteady, options.rsdPercent};
    // What is written at the end needs the end; so do more runs or cycles.
    const GivenOptions given{options.given};
    plan.wholeTimeline = given.FirstWith([](const OptionTraits& t) { return t.wholeTimeline; }).has_value() ||
                         plan.repeatedRuns || options.loopCycles != 1;
    plan.outputs = {.resultsPath = options.resultsPath,
                    .historyPath = options.historyPath,
                    .chartPath = options.chartPath,
                    .captureDir = options.capturePath.value_or(""),
                    .atTimes = options.atTimes,
                    .contactSheetPath = options.contactSheetPath,
                    .referencesDir = options.referencesDir,
                    .differencesDir = options.validateDir.value_or(""),
                    .overwrite = options.overwrite,
                    .video = {.path = options.videoPath,
                              .container = options.videoContainer,
                              .codec = VideoCodecOf(options),
                              .fps = plan.clock.fps,
                              .crf = options.videoCrf,
                              .width = options.videoWidth,
                              .height = options.videoHeight}};
    if (options.compare || ChartsResultsFile(options) || options.historyImport) plan.resultsFilesRead = options.files;
    plan.commandLine = options.commandLine;
    return plan;
}

std::string NotInThisBuild(const Options& options, bool withCharts, bool withVideos) {
    const auto missing = GivenOptions{options.given}.FirstWith([&](const OptionTraits& t) {
        return (t.needs == Needs::kCharts && !withCharts) || (t.needs == Needs::kVideos && !withVideos);
    });
    if (!missing) return "";
    const bool chart = FindOption(*missing)->traits.needs == Needs::kCharts;
    return std::string(*missing) + (chart ? ": charts" : ": videos") + " are not in this build";
}

// Meaningful only after the whole line is read, since the file may come before or after --chart.
// It is also true beside --compare, so main asks for the comparison first.
bool ChartsResultsFile(const Options& options) { return !options.chartPath.empty() && !options.files.empty(); }

// Carries its own newline, because main prints it with fputs, which adds none.
std::string VersionText() { return "quorvel 1.0\n"; }

namespace {

// A help text with the figures it names put in from where they are
// defined: "{step time}" (a fixed step's demo time of frame k) and
// "{most runs}".
std::string WithFigures(std::string text) {
    char step[40];
    std::snprintf(step, sizeof step, "T = %g*k/FPS", core::kDemoUnitsPerSecond);
    for (const auto& [mark, figure] : {std::pair<std::string_view, std::string>{"{step time}", step},
                                       {"{most runs}", std::to_string(kMaxRuns)}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), figure);
    return text;
}

}  // namespace

std::string HelpText(bool withCharts, bool withVideos, bool withPostgres) {
    // Descriptions start in this column; a longer synopsis stands on a line of its own.
    constexpr size_t kDescriptionColumn = 25;
    std::string text = std::string("Usage: ") + kProgramName + R"( [/basstime | /fly] [options]

Switches (only the first argument is read, compared exactly):
  /basstime              take the demo clock from the music's play position
                         instead of the millisecond timer
  /fly                   fly over the landscape with the mouse instead of
                         playing the timeline

Options (in any position):
)";
    for (const OptionRow& row : kOptionTable) {
        // A build offers only what it has.
        if (row.traits.needs == Needs::kCharts && !withCharts) continue;
        if (row.traits.needs == Needs::kVideos && !withVideos) continue;
        for (const HelpEntry& entry : row.help) {
            if (!entry.synopsis) continue;
            if (!withPostgres && std::string_view(entry.synopsis).find("postgresql://") != std::string_view::npos)
                continue;
            std::string line = std::string("  ") + entry.synopsis;
            line = line.size() + 2 <= kDescriptionColumn ? line + std::string(kDescriptionColumn - line.size(), ' ')
                                                         : line + "\n" + std::string(kDescriptionColumn, ' ');
            const std::string description = WithFigures(entry.description);
            for (size_t c = 0; c < description.size(); ++c) {
                line += description[c];
                if (description[c] == '\n' && c + 1 < description.size()) line += std::string(kDescriptionColumn, ' ');
            }
            text += line;
        }
    }
    text += R"(
Keys and mouse:
  Escape                 ends the run; closing the window does too
  mouse                  in /fly, steers: left and right turn, up and down
                         climb and dive

Exit status:
  0                      the timeline ended with its report; the setup
                         dialog was left with Exit, or could not be shown
                         (without a display: "Failed: CreateDialog()."); Escape
                         was pressed or the window closed; or --help,
                         --version or --list-scenes was given
  1                      a bad option; the window or the sound device could
                         not be opened; an output could not be written; a
                         results file could not be read; --validate found a
                         moment below its threshold; a history could not be
                         read, or the run not added to it
  3                      --history-check: a figure of the newest run moved
  128+N                  stopped by signal N (130 for Ctrl-C)
)";
    return text;
}

}  // namespace shell
