#include "instruments/instruments.h"

#include "display/window.h"
#include "instruments/chart.h"
#include "instruments/contact_sheet.h"
#include "instruments/machine.h"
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

}  // namespace

bool Instruments::Prepare() {
    if (!settings_.capture) return true;
    CaptureSettings capture = settings_.captureOutput;
    capture.keepThumbnails = !settings_.contactSheetPath.empty();
    if (capture.keepThumbnails && capture.atTimes.empty()) capture.atTimes = DefaultContactSheetTimes(settings_.flyMode);
    if (settings_.validation) {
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
    if (!WritePng(settings_.contactSheetPath, BuildContactSheet(capture_.moments, settings_.flyMode), "contact sheet"))
        return 1;
    return exitCode;
}

}  // namespace instruments
