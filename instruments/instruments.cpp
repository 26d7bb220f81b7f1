#include "instruments/instruments.h"

#include "archive/archive.h"
#include "core/data_files.h"
#include "core/path_text.h"
#include "display/window.h"
#include "instruments/back_buffer.h"
#include "instruments/chart.h"
#include "instruments/contact_sheet.h"
#include "instruments/history.h"
#include "instruments/machine.h"
#include "instruments/output_file.h"
#include "instruments/pack_files.h"
#include "instruments/references.h"
#include "instruments/validate.h"
#include "platform/console.h"
#include "platform/database.h"
#include "shell/console.h"
#include "shell/run_state.h"
#include "shell/setup_dialog.h"
#include "shell/timeline.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace instruments {

namespace {

std::string GlString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// The run as the window and the machine show it, once the window is open
// and the sound started; the pack's digests were taken before.
void DescribeRun(const shell::RunPlan& plan, RunDescription& run) {
    run.commandLine = plan.commandLine;
    run.glVendor = GlString(GL_VENDOR);
    run.glRenderer = GlString(GL_RENDERER);
    run.glVersion = GlString(GL_VERSION);
    // The size the picture is drawn at: the mode's, or its area of a desktop.
    run.width = display::PictureArea().width;
    run.height = display::PictureArea().height;
    run.drawnWidth = display::DrawnArea().width;
    run.drawnHeight = display::DrawnArea().height;
    run.colourBits = shell::DisplaySettings.colourBits;
    run.fullScreen = shell::DisplaySettings.fullScreen;
    run.pacedSwaps = display::SwapsPaced();
    run.clockSource = shell::ClockWords(plan.clock);
    run.clockKind = plan.clock.kind;
    run.fixedStepFps = plan.clock.FixedStep() ? plan.clock.fps : 0;
    DescribeMachine(run);
    // The loose files loading read in place of the pack's members.
    run.looseFiles = DescribeLooseFiles(archive::LooseFilesOpened());
}

double WatchedFigure(const shell::RunRecord& record, bool capture) {
    return instruments::WatchedFigure(shell::BenchmarkScore(record.counters), record.frames.frameMs, capture);
}

std::string RunLine(size_t index, const shell::RunRecord& record, bool capture) {
    return "quorvel: run " + std::to_string(index) + ": " +
           WatchedFigureText(shell::BenchmarkScore(record.counters), record.frames.frameMs, capture);
}

std::string Minutes(double seconds) {
    const auto whole = static_cast<long>(std::max(0.0, seconds) + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// The line a terminal shows in place: spaces to its width rub out a longer one before it.
constexpr size_t kProgressWidth = 78;

void WriteInPlace(const std::string& text) {
    std::string line = "\r" + text;
    if (text.size() < kProgressWidth) line += std::string(kProgressWidth - text.size(), ' ');
    std::fputs((line + "\r").c_str(), stderr);
    std::fflush(stderr);
}
constexpr const char* kContactSheet = "contact sheet";

// Whether a file of that name is there to be replaced.
bool HoldsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(core::PathOf(path), ec);
}

// The line that closes an output: "results: r.json written", or "replaced"
// where an earlier file of that name was there (and is gone), and what it
// holds when that is not the whole set asked for (`note`).
void ClosingLine(const char* subsystem, const std::string& path, bool replaced, const std::string& note) {
    if (shell::Quiet()) return;
    std::fprintf(stderr, "%s: %s %s%s\n", subsystem, path.c_str(), replaced ? "replaced" : "written", note.c_str());
}

// The video's frame: the picture's own size, or the one asked for with the
// picture where the window placed it.
VideoFrameLayout VideoLayout(const shell::VideoOutput& output) {
    const display::PictureRect area = display::PictureArea();
    if (output.width == 0) return {area.width, area.height, 0, 0};
    return {output.width, output.height, area.x, output.height - area.y - area.height};
}

bool IsReferencePicture(const std::string& name) {
    const std::vector<std::string> names = ValidationPictureNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsDifferencePicture(const std::string& name) {
    const std::string prefix = kDifferencePrefix;
    return name.rfind(prefix, 0) == 0 && IsReferencePicture(name.substr(prefix.size()));
}

// Every file and directory the run writes, with the option that names it.
std::vector<Output> OutputsOf(const shell::RunPlan& plan) {
    const shell::RunOutputs& outputs = plan.outputs;
    std::vector<Output> all;
    if (!outputs.resultsPath.empty()) all.push_back({"--results", "results", outputs.resultsPath});
    // A CSV file's frame times go into a file of their own beside it.
    if (core::HasEnding(outputs.resultsPath, ".csv"))
        all.push_back({"--results", "results", FrameTimesPath(outputs.resultsPath)});
    if (!outputs.historyPath.empty() && !platform::IsPostgresUri(outputs.historyPath))
        all.push_back({"--history", "history", outputs.historyPath});
    if (!outputs.chartPath.empty()) all.push_back({"--chart", "chart", outputs.chartPath});
    if (!outputs.contactSheetPath.empty()) all.push_back({"--contact-sheet", kContactSheet, outputs.contactSheetPath});
    if (!outputs.video.path.empty()) all.push_back({"--video", "video", outputs.video.path});
    if (!outputs.captureDir.empty() && outputs.captureDir != "-")
        all.push_back({"--capture", "capture", outputs.captureDir, IsCaptureFrameName});
    if (!outputs.referencesDir.empty())
        all.push_back({"--make-references", "validate", outputs.referencesDir, IsReferencePicture});
    if (!outputs.differencesDir.empty())
        all.push_back({"--validate", "validate", outputs.differencesDir, IsDifferencePicture});
    return all;
}

// What no output may replace: the results files read in place of a run, or
// the run's pack and soundtrack and the reference pictures it compares with.
std::vector<Input> InputsOf(const shell::RunPlan& plan) {
    std::vector<Input> inputs;
    for (const std::string& file : plan.resultsFilesRead) inputs.push_back({file, "a results file that is read"});
    if (!inputs.empty()) return inputs;
    inputs.push_back({core::DataFilePath(core::kPackFileName), "the pack the run reads"});
    inputs.push_back({core::DataFilePath(core::kMusicFileName), "the soundtrack the run reads"});
    if (plan.validation && plan.outputs.referencesDir.empty()) {
        for (const std::string& name : ValidationPictureNames())
            inputs.push_back({ReferencePath(ReferenceDirectory(), name), "a reference picture validation reads"});
    }
    return inputs;
}

}  // namespace

bool CheckOutputs(const shell::RunPlan& plan) {
    const shell::RunOutputs& outputs = plan.outputs;
    if (!outputs.resultsPath.empty() && !CanMakeFile(outputs.resultsPath, "results")) return false;
    if (core::HasEnding(outputs.resultsPath, ".csv") && !CanMakeFile(FrameTimesPath(outputs.resultsPath), "results"))
        return false;
    if (!outputs.chartPath.empty() && !CanMakeFile(outputs.chartPath, "chart")) return false;
    if (!outputs.contactSheetPath.empty() && !CanMakeFile(outputs.contactSheetPath, kContactSheet)) return false;
    if (!outputs.differencesDir.empty() && !CanMakeDirectory(outputs.differencesDir, "validate")) return false;
    if (!outputs.referencesDir.empty() && !CanMakeDirectory(outputs.referencesDir, "validate")) return false;
    if (!outputs.video.path.empty() && !CheckVideo(outputs.video, core::DataFilePath(core::kMusicFileName)))
        return false;
    // Before an earlier capture's frames are removed, or a history opened.
    if (!OutputsKeepApart(OutputsOf(plan), InputsOf(plan))) return false;
    if (!outputs.historyPath.empty() && !CheckHistory(outputs.historyPath)) return false;
    const std::string& frames = outputs.captureDir;
    // Raw frames are binary, hundreds of megabytes of it: not for a terminal.
    if (frames == "-" && platform::StandardOutputIsTerminal()) {
        std::fprintf(stderr, "quorvel: capture: standard output is a terminal, and raw frames are binary: "
                             "send them to a file or a program (--capture=- > frames.rgb, --capture=- | ffmpeg ...)\n");
        return false;
    }
    if (!frames.empty() && frames != "-") return ClearForCapture(frames, outputs.overwrite);
    return true;
}

bool VideosAvailable() { return platform::VideosAvailable(); }

bool WriteResults(const std::string& path, const Results& results, const std::string& note) {
    const bool replaced = HoldsFile(path);
    if (!WriteResultsFile(path, results)) return false;
    ClosingLine("results", path, replaced, note);
    return true;
}

Instruments::Instruments(shell::RunPlan plan) : plan_(std::move(plan)) {
    // Read before the window opens, so that the archive alone opens the pack
    // once the window is there.
    DescribePack(run_);
}

// Every way out passes Finish, which ends the video; this is the backstop.
Instruments::~Instruments() { EndVideo(video_, false); }

// The run is described, and the machine's load read, here: after loading,
// before the music starts, so that nothing stands between the clock's reset
// and the first frame.
bool Instruments::Prepare() {
    DescribeRun(plan_, run_);
    loadBefore_.push_back(MachineLoadNow());
    if (!plan_.clock.FixedStep()) return true;
    CaptureSettings capture;
    capture.directory = plan_.outputs.captureDir;
    capture.fps = plan_.clock.fps;
    capture.atTimes = plan_.outputs.atTimes;
    capture.keepThumbnails = !plan_.outputs.contactSheetPath.empty();
    if (capture.keepThumbnails && capture.atTimes.empty()) capture.atTimes = DefaultContactSheetTimes(plan_.flyMode);
    if (capture.keepThumbnails && capture.directory.empty()) capture.progressLabel = kContactSheet;
    const shell::VideoOutput& video = plan_.outputs.video;
    if (!video.path.empty() && capture.directory.empty()) capture.progressLabel = capture.closingLabel = "video";
    if (plan_.validation) {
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
    if (!BeginCapture(capture_, captureOutput_)) return false;
    return video.path.empty() ||
           BeginVideo(video_, video, VideoLayout(video), core::DataFilePath(core::kMusicFileName));
}

void Instruments::Start() {
    runsStart_ = std::chrono::steady_clock::now();
    // A capture shows its own progress line; a real-time run shows this one.
    progressOnTerminal_ =
        plan_.runsRule.maxRuns > 1 && !plan_.clock.FixedStep() && platform::StandardErrorIsTerminal() && !shell::Quiet();
}

bool Instruments::Capturing() const { return capture_.active; }

std::optional<shell::ScheduledFrame> Instruments::ScheduleFrame() {
    if (!capture_.active) return std::nullopt;
    const bool aside = PrepareCaptureFrame(capture_);
    return shell::ScheduledFrame{shell::GridFrameTime(capture_.grid), aside};
}

bool Instruments::TakeFrame(float t) {
    if (progressOnTerminal_) ShowProgress(t);
    TakenFrame frame;
    if (capture_.active) frame.capture = PlanCaptureFrame(capture_, t);
    // A moment drawn aside for --at is no frame of the video; a frame that
    // both the video and the capture take is read back once.
    frame.video = video_.active && !capture_.grid.pinned;
    if (!frame.capture.keep && !frame.video) return true;
    const display::PictureRect area = display::PictureArea();
    StartBackBufferRead(reads_, area.x, area.y, area.width, area.height);
    taken_.push_back(std::move(frame));
    // The frame before this one is written now, while this one is read back.
    return taken_.size() < BackBufferReads::kInFlight || WriteOldestFrame();
}

// The oldest frame being read back, written where it goes. On a failure
// (reported in one line) the frames after it are dropped: the run ends.
bool Instruments::WriteOldestFrame() {
    const TakenFrame frame = std::move(taken_.front());
    taken_.pop_front();
    RgbImage picture = FinishBackBufferRead(reads_);
    bool written = !picture.pixels.empty();
    if (!written)
        std::fprintf(stderr, "quorvel: capture: the frame at %.3f could not be read back\n",
                     static_cast<double>(frame.capture.t));
    if (written && frame.capture.keep)
        written = WriteCaptureFrame(capture_, frame.capture, frame.video ? picture : std::move(picture));
    // A video a stop has abandoned takes no more frames.
    if (written && frame.video && video_.active) written = QueueVideoFrame(video_, std::move(picture));
    if (written) return true;
    taken_.clear();
    ReleaseBackBufferReads(reads_);
    return false;
}

// However the run ends, before the context goes: the frames still being
// read back are written, the last one of the capture with them.
void Instruments::FinishFrames() {
    while (!taken_.empty())
        if (!WriteOldestFrame()) frameLost_ = true;
    ReleaseBackBufferReads(reads_);
}

// "run k of N, elapsed, about this long left", at most four times a second.
void Instruments::ShowProgress(float t) {
    const auto now = std::chrono::steady_clock::now();
    if (progressLine_ && now - progressShown_ < std::chrono::milliseconds(250)) return;
    progressShown_ = now;
    progressLine_ = true;
    const RunsRule& rule = plan_.runsRule;
    const double elapsed = std::chrono::duration<double>(now - runsStart_).count();
    const double done = static_cast<double>(loadAfter_.size()) + std::clamp(t / shell::kTimelineEnd, 0.0f, 1.0f);
    std::string text = "quorvel: run " + std::to_string(loadAfter_.size() + 1) + " of " +
                       (rule.untilSteady ? "at most " : "") + std::to_string(rule.maxRuns) + ", " + Minutes(elapsed) +
                       " elapsed";
    if (done > 0.02) text += ", about " + Minutes(elapsed / done * (rule.maxRuns - done)) + " left";
    WriteInPlace(text);
}

bool Instruments::AnotherRun(const std::vector<shell::RunRecord>& runs) {
    loadAfter_.push_back(MachineLoadNow());
    if (progressLine_) WriteInPlace("");
    progressLine_ = false;
    const bool capture = plan_.clock.FixedStep();
    if (!shell::Quiet()) std::fprintf(stderr, "%s\n", RunLine(runs.size(), runs.back(), capture).c_str());
    std::vector<double> figures;
    for (const shell::RunRecord& record : runs) figures.push_back(WatchedFigure(record, capture));
    const RunsDecision decision = DecideRuns(plan_.runsRule, figures);
    if (decision.another) {
        loadBefore_.push_back(MachineLoadNow());
        return true;
    }
    stopReason_ = decision.reason;
    setAside_ = decision.setAside;
    if (!shell::Quiet())
        std::fputs(DecisionLines(plan_.runsRule, decision, "quorvel: ", WatchedFigureName(capture)).c_str(), stderr);
    return false;
}

bool Instruments::FrameDone() {
    const bool everyMomentWritten = capture_.active && FinishCaptureFrame(capture_);
    return everyMomentWritten && !plan_.wholeTimeline;
}

void Instruments::Restart() {
    if (!capture_.active) return;
    FinishFrames();
    EndCapture(capture_);
    BeginCapture(capture_, captureOutput_);
}

void Instruments::BeforeReport() {
    EndProgressLine();
    EndCaptureProgress(capture_);
}

// The runs' progress shown in place ends on a line of its own, its last
// state left standing.
void Instruments::EndProgressLine() {
    if (!progressLine_) return;
    std::fputc('\n', stderr);
    progressLine_ = false;
}

bool Instruments::EndOfTimeline(const std::vector<shell::RunRecord>& runs) {
    reachedEnd_ = true;
    if (loadAfter_.size() < runs.size()) loadAfter_.push_back(MachineLoadNow());
    const std::string reason = stopReason_.empty() ? StopReason(RunsRule{}, {0.0}).value_or("") : stopReason_;
    return WriteRuns(runs, reason);
}

bool Instruments::WriteRuns(const std::vector<shell::RunRecord>& runs, const std::string& stopReason,
                            const std::string& note) {
    Results results = CollectResults(run_, runs);
    for (size_t r = 0; r < results.runs.size() && r < loadBefore_.size() && r < loadAfter_.size(); ++r) {
        results.runs[r].before = loadBefore_[r];
        results.runs[r].after = loadAfter_[r];
    }
    results.rule = plan_.runsRule;
    results.stopReason = stopReason;
    for (const SetAsideRun& run : setAside_)
        if (run.run < results.runs.size()) results.runs[run.run].setAside = run.why;
    SummariseResults(results);
    if (runs.size() > 1 && !shell::Quiet()) std::fprintf(stderr, "%s\n", RunsLine(results).c_str());
    bool written = true;
    if (!plan_.outputs.resultsPath.empty()) written = WriteResults(plan_.outputs.resultsPath, results, note);
    // After the results file: a history that fails leaves that written.
    if (!plan_.outputs.historyPath.empty()) written = AppendToHistory(plan_.outputs.historyPath, results) && written;
    const std::string& chartPath = plan_.outputs.chartPath;
    if (!chartPath.empty()) {
        const bool replaced = HoldsFile(chartPath);
        const bool drawn = DrawFrameTimeChart(results, chartPath);
        if (drawn) ClosingLine("chart", chartPath, replaced, note);
        written = drawn && written;
    }
    return written;
}

// A stop before the end of the timeline (Escape, a closed window, a
// signal, a failed frame). With --runs the runs finished before it are
// written (and added to the history), marked as stopped; otherwise, or
// inside the first run, nothing is, and one line says so for each output.
bool Instruments::WriteStoppedRuns(const std::vector<shell::RunRecord>& runs) {
    const shell::RunOutputs& outputs = plan_.outputs;
    // A run is finished once the instruments were asked whether another follows.
    const size_t finished = std::min(loadAfter_.size(), runs.size());
    if (plan_.repeatedRuns && finished > 0 &&
        (!outputs.resultsPath.empty() || !outputs.chartPath.empty() || !outputs.historyPath.empty())) {
        const std::vector<shell::RunRecord> kept(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(finished));
        const std::string reason = StoppedReason(plan_.runsRule, static_cast<int>(finished));
        const std::string what = "the " + std::to_string(finished) + (finished == 1 ? " run" : " runs") +
                                 " finished (" + reason + ")";
        if (!WriteRuns(kept, reason, ", with " + what)) return false;
        if (!outputs.historyPath.empty())
            std::fprintf(stderr, "quorvel: history: %s: added with %s\n",
                         platform::ShownDatabaseName(outputs.historyPath).c_str(), what.c_str());
        return true;
    }
    if (!outputs.resultsPath.empty())
        std::fprintf(stderr, "quorvel: results: %s: results not written: the run was stopped before the end\n",
                     outputs.resultsPath.c_str());
    if (!outputs.chartPath.empty())
        std::fprintf(stderr, "quorvel: chart: %s: chart not written: the run was stopped before the end\n",
                     outputs.chartPath.c_str());
    if (!outputs.historyPath.empty())
        std::fprintf(stderr, "quorvel: history: %s: the run was not added: it was stopped before the end\n",
                     platform::ShownDatabaseName(outputs.historyPath).c_str());
    return true;
}

int Instruments::Finish(int exitCode, const std::vector<shell::RunRecord>& runs) {
    if (frameLost_) exitCode = 1;
    // However the run ended, the lines below start on a line of their own.
    EndProgressLine();
    // Results and the chart are written at the end of the timeline; a stop
    // before it says what it kept rather than ending without a word.
    if (!reachedEnd_ && !WriteStoppedRuns(runs)) exitCode = 1;
    if (!EndVideo(video_, reachedEnd_)) exitCode = 1;
    if (!capture_.active) return exitCode;
    if (!EndCapture(capture_)) exitCode = 1;
    if (plan_.validation)
        return exitCode != 0 ? exitCode
                             : FinishValidation(plan_.outputs.referencesDir, plan_.outputs.differencesDir, run_, loadingScreen_,
                                                capture_.moments);
    if (plan_.outputs.contactSheetPath.empty()) return exitCode;
    // A run stopped early (a signal, Escape, a failed frame) leaves an
    // earlier sheet as it was rather than one with moments missing.
    const size_t wanted = capture_.settings.atTimes.size();
    if (capture_.moments.size() < wanted) {
        std::fprintf(stderr, "quorvel: %s: %s: not written: the run stopped after %zu of %zu moments\n", kContactSheet,
                     plan_.outputs.contactSheetPath.c_str(), capture_.moments.size(), wanted);
        return exitCode;
    }
    if (!WritePng(plan_.outputs.contactSheetPath, BuildContactSheet(capture_.moments, plan_.flyMode), kContactSheet))
        return 1;
    return exitCode;
}

}  // namespace instruments
