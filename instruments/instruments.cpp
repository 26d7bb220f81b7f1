#include "instruments/instruments.h"

#include "display/window.h"
#include "instruments/chart.h"
#include "instruments/contact_sheet.h"
#include "instruments/machine.h"
#include "instruments/output_file.h"
#include "instruments/validate.h"
#include "shell/run_state.h"
#include "shell/setup_dialog.h"

#include <GL/gl.h>

#include <cstdio>

namespace instruments {

namespace {

std::string GlString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// The run as the window and the machine show it, once the window is open.
RunDescription DescribeRun(const InstrumentSettings& settings) {
    RunDescription run;
    run.commandLine = settings.commandLine;
    run.glVendor = GlString(GL_VENDOR);
    run.glRenderer = GlString(GL_RENDERER);
    run.glVersion = GlString(GL_VERSION);
    // The size the picture is drawn at: the mode's, or its area of a desktop.
    run.width = display::PictureArea().width;
    run.height = display::PictureArea().height;
    run.colourBits = shell::DisplaySettings.colourBits;
    run.fullScreen = shell::DisplaySettings.fullScreen;
    run.pacedSwaps = display::SwapsPaced();
    run.clockSource = settings.clockSource;
    DescribeMachine(run);
    return run;
}

constexpr const char* kContactSheet = "contact sheet";

}  // namespace

bool CheckOutputs(const InstrumentSettings& settings) {
    if (!settings.resultsPath.empty() && !CanMakeFile(settings.resultsPath, "results")) return false;
    if (!settings.chartPath.empty() && !CanMakeFile(settings.chartPath, "chart")) return false;
    if (!settings.contactSheetPath.empty() && !CanMakeFile(settings.contactSheetPath, kContactSheet)) return false;
    if (!settings.differencesDir.empty() && !CanMakeDirectory(settings.differencesDir, "validate")) return false;
    if (!settings.referencesDir.empty() && !CanMakeDirectory(settings.referencesDir, "validate")) return false;
    const std::string& frames = settings.captureOutput.directory;
    if (!frames.empty() && frames != "-") return ClearForCapture(frames, settings.overwrite);
    return true;
}

bool Instruments::Prepare() {
    if (!settings_.capture) return true;
    CaptureSettings capture = settings_.captureOutput;
    capture.keepThumbnails = !settings_.contactSheetPath.empty();
    if (capture.keepThumbnails && capture.atTimes.empty()) capture.atTimes = DefaultContactSheetTimes(settings_.flyMode);
    if (capture.keepThumbnails && capture.directory.empty()) capture.progressLabel = kContactSheet;
    if (settings_.validation) {
        capture.progressLabel = "validate";
        capture.fps = kValidationFps;
        capture.atTimes = ValidationTimes();
        capture.keepThumbnails = true;
        // Drawn aside: the timeline starts from the state loading left.
        const shell::RunState loaded = shell::SaveRunState();
        loadingScreen_ = DrawValidationLoadingStep();
        shell::RestoreRunState(loaded);
    }
    captureOutput_ = capture;
    return BeginCapture(capture_, captureOutput_);
}

void Instruments::Start() { run_ = DescribeRun(settings_); }

bool Instruments::Capturing() const { return capture_.active; }

std::optional<shell::ScheduledFrame> Instruments::ScheduleFrame() {
    if (!capture_.active) return std::nullopt;
    const bool aside = PrepareCaptureFrame(capture_);
    return shell::ScheduledFrame{shell::GridFrameTime(capture_.grid), aside};
}

bool Instruments::TakeFrame(float t) { return !capture_.active || CaptureFrame(capture_, t); }

bool Instruments::FrameDone() { return capture_.active && FinishCaptureFrame(capture_); }

void Instruments::Restart() {
    if (!capture_.active) return;
    EndCapture(capture_);
    BeginCapture(capture_, captureOutput_);
}

bool Instruments::EndOfTimeline(const std::vector<shell::RunRecord>& runs) {
    const Results results = CollectResults(run_, runs);
    if (runs.size() > 1) std::fprintf(stderr, "%s\n", FormatRunsLine(results.summary).c_str());
    bool written = true;
    if (!settings_.resultsPath.empty()) written = WriteResultsFile(settings_.resultsPath, results);
    if (!settings_.chartPath.empty()) written = DrawFrameTimeChart(results, settings_.chartPath) && written;
    return written;
}

int Instruments::Finish(int exitCode) {
    if (!capture_.active) return exitCode;
    if (!EndCapture(capture_)) exitCode = 1;
    if (settings_.validation)
        return exitCode != 0 ? exitCode
                             : FinishValidation(settings_.referencesDir, settings_.differencesDir, run_, loadingScreen_,
                                                capture_.moments);
    if (settings_.contactSheetPath.empty()) return exitCode;
    // A run stopped early (a signal, Escape, a failed frame) leaves an
    // earlier sheet as it was rather than one with moments missing.
    const size_t wanted = capture_.settings.atTimes.size();
    if (capture_.moments.size() < wanted) {
        std::fprintf(stderr, "quorvel: %s: %s: not written: the run stopped after %zu of %zu moments\n", kContactSheet,
                     settings_.contactSheetPath.c_str(), capture_.moments.size(), wanted);
        return exitCode;
    }
    if (!WritePng(settings_.contactSheetPath, BuildContactSheet(capture_.moments, settings_.flyMode), kContactSheet))
        return 1;
    return exitCode;
}

}  // namespace instruments
