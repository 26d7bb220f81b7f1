#include "shell/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace shell {

namespace {

constexpr int kMaxDimension = 16384;
constexpr int kMaxRuns = 1000;

bool ParseInt(std::string_view text, int& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseFloat(std::string_view text, float& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ParseMode(std::string_view text, Options& options) {
    const size_t x1 = text.find('x');
    const size_t x2 = x1 == std::string_view::npos ? x1 : text.find('x', x1 + 1);
    if (x2 == std::string_view::npos) return false;
    int w = 0, h = 0, bits = 0;
    if (!ParseInt(text.substr(0, x1), w) || !ParseInt(text.substr(x1 + 1, x2 - x1 - 1), h) ||
        !ParseInt(text.substr(x2 + 1), bits))
        return false;
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension || (bits != 16 && bits != 32)) return false;
    options.modeGiven = true;
    options.width = w;
    options.height = h;
    options.colourBits = bits;
    return true;
}

bool ParseTimes(std::string_view text, std::vector<float>& times) {
    times.clear();
    while (true) {
        const size_t comma = text.find(',');
        float t = 0;
        if (!ParseFloat(text.substr(0, comma), t)) return false;
        times.push_back(t);
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

// "X1,Y1;X2,Y2;..." in window pixels (0 to 65535 each).
bool ParseMousePath(std::string_view text, std::vector<std::pair<uint32_t, uint32_t>>& path) {
    path.clear();
    while (true) {
        const size_t semicolon = text.find(';');
        const std::string_view point = text.substr(0, semicolon);
        const size_t comma = point.find(',');
        int x = 0, y = 0;
        if (comma == std::string_view::npos || !ParseInt(point.substr(0, comma), x) ||
            !ParseInt(point.substr(comma + 1), y) || x < 0 || y < 0 || x > 65535 || y > 65535)
            return false;
        path.emplace_back(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        if (semicolon == std::string_view::npos) return true;
        text.remove_prefix(semicolon + 1);
    }
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// One long option; false with a reason when it is unknown or malformed.
bool ParseLongOption(std::string_view arg, Options& options, std::string& error) {
    const size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : arg.substr(eq + 1);
    const bool hasValue = eq != std::string_view::npos;
    auto bad = [&](const char* what) {
        error = std::string(arg) + ": " + what;
        return false;
    };
    auto flag = [&](bool& target) {
        if (hasValue) return bad("takes no value");
        target = true;
        return true;
    };
    if (name == "--help") return flag(options.help);
    if (name == "--version") return flag(options.version);
    if (name == "--list-scenes") return flag(options.listScenes);
    if (name == "--headless") return flag(options.headless);
    if (name == "--no-sound") return flag(options.noSound);
    if (name == "--windowed") {
        if (hasValue) return bad("takes no value");
        options.fullScreen = false;
        options.desktopFullScreen = false;
        return true;
    }
    if (name == "--fullscreen") {
        // Without a value: the mode's own full screen, with a mode change.
        if (hasValue && value != "desktop") return bad("expected --fullscreen or --fullscreen=desktop");
        options.fullScreen = true;
        options.desktopFullScreen = hasValue;
        return true;
    }
    if (name == "--vsync") return flag(options.vsync);
    if (name == "--loop" && !hasValue) {
        options.loopCycles = 0;
        return true;
    }
    if (name == "--compare") return flag(options.compare);
    if (name == "--validate" && !hasValue) {
        options.validateDir = "";
        return true;
    }
    if (!hasValue || value.empty()) return bad(name == "--mode" || name == "--results" || name == "--capture" ||
                                                       name == "--fps" || name == "--at" || name == "--contact-sheet" ||
                                                       name == "--loop" || name == "--mouse-path" || name == "--runs" ||
                                                       name == "--chart" || name == "--validate" ||
                                                       name == "--make-references"
                                                   ? "needs a value"
                                                   : "unknown option (see --help)");
    if (name == "--runs") {
        return (ParseInt(value, options.runs) && options.runs >= 1 && options.runs <= kMaxRuns) ||
               bad("expected a whole number of runs, 1 to 1000");
    }
    if (name == "--chart") {
        if (!EndsWith(value, ".png") && !EndsWith(value, ".svg")) return bad("the file name must end in .png or .svg");
        options.chartPath = value;
        return true;
    }
    if (name == "--validate") {
        options.validateDir = std::string(value);
        return true;
    }
    if (name == "--make-references") {
        options.referencesDir = value;
        return true;
    }
    if (name == "--mode") return ParseMode(value, options) || bad("expected WIDTHxHEIGHTxBITS, BITS 16 or 32");
    if (name == "--results") {
        if (!EndsWith(value, ".json") && !EndsWith(value, ".csv")) return bad("the file name must end in .json or .csv");
        options.resultsPath = value;
        return true;
    }
    if (name == "--capture") {
        options.capturePath = std::string(value);
        return true;
    }
    if (name == "--fps") {
        return (ParseInt(value, options.fps) && options.fps >= 1 && options.fps <= 1000) ||
               bad("expected a whole number of frames per second, 1 to 1000");
    }
    if (name == "--loop") {
        return (ParseInt(value, options.loopCycles) && options.loopCycles >= 1) ||
               bad("expected a whole number of cycles, 1 or more");
    }
    if (name == "--mouse-path") return ParseMousePath(value, options.mousePath) || bad("expected points like 320,240;100,50");
    if (name == "--at") return ParseTimes(value, options.atTimes) || bad("expected demo times like 436,900.5");
    if (name == "--contact-sheet") {
        if (!EndsWith(value, ".png")) return bad("the file name must end in .png");
        options.contactSheetPath = value;
        return true;
    }
    return bad("unknown option (see --help)");
}

// Options that cannot go together; false with a reason.
bool CheckCombinations(const Options& options, std::string& error) {
    auto bad = [&](const char* what) {
        error = what;
        return false;
    };
    if (options.runs > 1 && options.loopCycles != 1) return bad("--runs and --loop cannot be combined");
    if (options.compare && options.files.size() < 2) return bad("--compare needs two or more results files");
    if (!options.compare && !options.chartPath.empty() && options.files.size() > 1)
        return bad("--chart draws one results file (--compare draws several)");
    if (options.validateDir && !options.referencesDir.empty())
        return bad("--validate and --make-references cannot be combined");
    if (IsValidationRun(options)) {
        const char* name = options.validateDir ? "--validate" : "--make-references";
        if (options.capturePath || !options.atTimes.empty() || !options.contactSheetPath.empty() ||
            options.loopCycles != 1 || options.runs != 1 || options.flyMode || options.fps != 30) {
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

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    options = Options{};
    // Only the first argument is compared, byte for byte.
    if (argc > 1) {
        const std::string_view first = argv[1];
        options.streamClock = first == "/basstime";
        options.flyMode = first == "/fly";
    }
    for (int i = 0; i < argc; ++i) {
        if (i > 0) options.commandLine += ' ';
        options.commandLine += argv[i];
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, 2) != "--") {
            if (i > 1 || (!options.streamClock && !options.flyMode)) options.files.emplace_back(arg);
            continue;
        }
        if (!ParseLongOption(arg, options, error)) return false;
    }
    if (!options.atTimes.empty() && !options.capturePath && options.contactSheetPath.empty()) {
        error = "--at needs --capture=DIR or --contact-sheet=FILE.png";
        return false;
    }
    return CheckCombinations(options, error);
}

bool SkipsSetupDialog(const Options& options) {
    return options.modeGiven || options.fullScreen.has_value() || options.headless || IsFixedStepRun(options);
}

bool IsFixedStepRun(const Options& options) {
    return options.capturePath.has_value() || !options.contactSheetPath.empty() || IsValidationRun(options);
}

bool IsValidationRun(const Options& options) { return options.validateDir.has_value() || !options.referencesDir.empty(); }

bool ChartsResultsFile(const Options& options) { return !options.chartPath.empty() && !options.files.empty(); }

std::string VersionText() { return "quorvel 1.0\n"; }

std::string HelpText() {
    return R"(Usage: quorvel [/basstime | /fly] [options]

Switches (only the first argument is read, compared exactly):
  /basstime              take the demo clock from the music's play position
                         instead of the millisecond timer
  /fly                   fly over the landscape with the mouse instead of
                         playing the timeline

Options (in any position):
  --mode=WxHxBITS        screen mode, e.g. 640x480x32 (BITS 16 or 32)
  --windowed             run in a window; it can be resized, the picture
                         keeping its shape with black bars (a capture's
                         window keeps its size)
  --fullscreen           run full screen, switching to the mode
  --fullscreen=desktop   run full screen at the desktop's resolution without
                         a mode change: the picture fills the largest
                         centred 4:3 area, black bars around it
                         (any of these skips the setup dialog; what is not
                         given keeps the dialog's default, 640x480x32 full
                         screen)
  --vsync                swaps wait for the display's refresh (no tearing);
                         the results file records it, and the score is not
                         comparable with unpaced runs
  --headless             no dialog, no window, no sound device: render off
                         screen at the chosen mode (default 640x480x32) and
                         play into a silent device that keeps real time
  --no-sound             play into the silent device
  --results=FILE         at the end of the timeline write the results as
                         .json or .csv (by the name's ending); an Escape
                         writes nothing
  --capture=DIR          deterministic run: frame k shows T = 14.7*k/FPS,
                         every frame is written as DIR/frame-NNNNNN.png;
                         --capture=- writes raw RGB frames (width*height*3
                         bytes each, top row first) to standard output and
                         the console lines to standard error.
                         The random source is seeded with a constant, so
                         two captures are identical.
  --fps=N                frames per demo second of a capture (default 30)
  --at=T1,T2,...         with --capture: write only these demo times (as
                         DIR/at-TTTT.TTT.png); earlier frames are still drawn
                         on the fixed step. The run ends after the last one.
  --contact-sheet=FILE.png
                         one picture with a labelled thumbnail for each time
                         of --at (default: the middle of every scene, or
                         moments of the flight with /fly); a fixed-step run
  --loop[=N]              play the timeline again and again (N times); the
                         clock and the music start over each time, and at
                         the end of each cycle the report and a line with
                         the resident memory are printed. A capture writes
                         each cycle over the frames of the one before
  --mouse-path=X1,Y1;X2,Y2;...
                         a scripted mouse: frame k puts the mouse at point
                         k of the list (in window pixels), cycling through
                         it; for fly-mode captures. Quote the ';' in a shell
  --runs=N               play the timeline N times (1 to 1000), each run
                         from the state start-up leaves and with its own
                         report; then one line on standard error with the
                         median score, the lowest, the highest and the
                         spread. A results file holds every run
  --chart=FILE           at the end of the timeline draw the frame times
                         over demo time as .png or .svg (by the name's
                         ending), one line per run, every scene's window
                         with its frames per second and 99th percentile
  --chart=FILE RESULTS.json
                         draw the chart of a results file instead of a run
  --compare A.json B.json ...
                         compare results files: per scene the frames per
                         second, the ratio to the first file and the 99th
                         percentile, the scores, and a warning for every
                         difference that makes the comparison unfair; with
                         --chart, the per-scene figures side by side
  --validate[=DIR]       draw the reference moments at 640x480 in a
                         deterministic capture and compare each with its
                         reference picture (PSNR); a difference picture goes
                         into DIR for every moment below the threshold, and
                         the exit status is 1 if any is
  --make-references=DIR  draw the same moments into DIR as new references
  --list-scenes          list the timeline's rows and end
  --help                 this text
  --version              the program's version
)";
}

}  // namespace shell
