#include "shell/demo.h"

#include "archive/archive.h"
#include "audio/music.h"
#include "core/data_files.h"
#include "core/printable.h"
#include "core/shared.h"
#include "display/loading_screen.h"
#include "display/window.h"
#include "effects/fly_mode.h"
#include "effects/frame_strips.h"
#include "effects/overlays.h"
#include "effects/scene_table.h"
#include "effects/startup_loads.h"
#include "platform/process.h"
#include "shell/benchmark.h"
#include "shell/clock.h"
#include "shell/console.h"
#include "shell/run_sink.h"
#include "shell/run_state.h"
#include "shell/setup_dialog.h"
#include "shell/timeline.h"

#include <GL/gl.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace shell {

namespace {

constexpr double kFramesPerUnit = 7.405612244897959;  // 2903 / 392

// What the frame loop carries from frame to frame, besides the scenes'
// state and the clock: one value, owned by RunDemo.
struct DemoRun {
    const RunPlan& plan;
    RunSink& sink;                // the instruments the frames and runs go to
    std::vector<RunRecord> runs;  // the runs of --runs so far, the current one last
    RunState runStart;            // the state each cycle starts from
    int cycle = 1;
    int64_t step = 0;             // frames along the timeline; a frame drawn aside is not one
};

// One frame as the loop draws it: its one demo time, from which everything
// else is derived.
struct Frame {
    float t;
    std::optional<RunState> beforeAside;  // set for a frame drawn aside, to take it back
    effects::FrameCounters countersBefore;
    std::chrono::steady_clock::time_point start;
};

// One line when the pack cannot be used as a whole: the loaders then report
// each missing asset, and the run goes on without them.
void ReportArchive(const archive::ZipArchive* opened, const std::string& path) {
    const int code = archive::ArchiveError;
    if (opened && code == 0) return;
    std::string problem;
    if (!opened) problem = "cannot open (" + archive::ArchiveErrorText(code) + ")";
    else if (archive::HowScanEnded(*opened) == archive::ScanEnd::FileEnd) {
        // Every member is whole; only the central directory after them is gone.
        const std::string members = std::to_string(archive::MemberCount(*opened));
        problem = "damaged: the file ends after member " + members +
                  " where the central directory should begin; all " + members + " members are used";
    } else if (archive::HowScanEnded(*opened) == archive::ScanEnd::DataPastFileEnd) {
        // The file was cut inside a member, or the member's size is damaged:
        // the members before it are whole.
        const size_t count = archive::MemberCount(*opened);
        problem = "damaged: the file ends inside the data of member " + std::to_string(count) + " (" +
                  core::Printable(archive::MemberName(*opened, count - 1)) + "); the members before it are whole";
    } else if (code == archive::kErrBadSignature)
        problem = "damaged: a record is not a ZIP local header (or the sizes are kept in data descriptors); "
                  "only the members before it are used";
    else if (code == archive::kErrFieldTooLong)
        problem = "damaged: a member name or extra field is longer than 255 bytes; only the members before it are used";
    else problem = "cannot be read (" + archive::ArchiveErrorText(code) + "); only the members found are used";
    std::fprintf(stderr, "quorvel: archive: %s: %s\n", path.c_str(), problem.c_str());
}

// One line for a data file found nowhere, naming every place looked in; the
// opener's own message follows it.
void ReportNotFound(const char* subsystem, const char* name) {
    const core::DataFileLookup lookup = core::FindDataFile(name);
    if (lookup.path.empty())
        std::fprintf(stderr, "quorvel: %s: %s: %s\n", subsystem, name, core::NotFoundText(lookup).c_str());
}

long ResidentKilobytes() { return static_cast<long>(platform::ResidentKiB()); }

// The end of a loop cycle: the resident memory, and the heap blocks in use
// (the part a leak would grow; the rest is the GL driver's own pools).
void PrintResidentMemory(int cycle) {
    glFinish();  // llvmpipe's threads drop the frame's bins first
    // What the cycle freed goes back to the system, so a long loop keeps the
    // resident size of one cycle, not the allocator's growing high-water mark.
    platform::ReturnFreedMemory();
    if (Quiet()) return;
    const long heapKb = static_cast<long>(platform::HeapBytesInUse() / 1024);
    ConsoleLine("cycle " + std::to_string(cycle) + ": resident memory " + std::to_string(ResidentKilobytes()) +
                " kB, heap in use " + std::to_string(heapKb) + " kB");
}

void Shutdown() {
    audio::StopMusic();
    display::DestroyDisplayWindow();
}

// Every way out of the frame loop but the quit flag: teardown, then what
// the instruments leave behind.
int EndRun(DemoRun& run, int exitCode) {
    run.sink.FinishFrames();
    Shutdown();
    return run.sink.Finish(exitCode, run.runs);
}

// The end of the timeline, after the report: what the instruments make of the
// runs (the summary of --runs, the results file, the chart), teardown.
int EndOfTimeline(DemoRun& run) {
    if (run.plan.cycles != 1)
        PrintResidentMemory(run.cycle);
    run.runs.back().counters = effects::SceneFrameCounters;
    const bool written = run.sink.EndOfTimeline(run.runs);
    return EndRun(run, written ? 0 : 1);
}

// --loop and --runs: the end of one cycle, after its report. Prints for
// --loop the resident memory, then starts the timeline over from the state
// start-up left (scenes, counters, random source, GL state): a capture from
// its first frame, otherwise the music and the clock from the start.
void StartNextCycle(DemoRun& run) {
    if (run.plan.repeatedRuns) {
        run.runs.emplace_back();
    } else {
        PrintResidentMemory(run.cycle);
        run.runs.back() = RunRecord{};  // --loop keeps only the cycle it is in
    }
    ++run.cycle;
    run.step = 0;
    RestoreRunState(run.runStart);
    run.runStart = SaveRunState();
    if (run.sink.Capturing()) {
        run.sink.Restart();
        return;
    }
    audio::StopMusic();
    audio::StartMusic(-1, 44100);
    audio::PlayMusic();
    RestartDemoClock();
}

// The end of the timeline: with --runs the instruments decide whether to
// play another run, with --loop the count of cycles does.
bool PlayAnotherCycle(DemoRun& run) {
    if (!run.plan.repeatedRuns) return run.plan.cycles == 0 || run.cycle < run.plan.cycles;
    run.runs.back().counters = effects::SceneFrameCounters;
    return run.sink.AnotherRun(run.runs);
}

// --mouse-path: frame k puts the mouse at point k of the path, cycling.
void MoveScriptedMouse(const RunPlan& plan, int64_t frame) {
    if (plan.mousePath.empty()) return;
    const auto& point = plan.mousePath[static_cast<size_t>(frame) % plan.mousePath.size()];
    display::MouseX = point.first;
    display::MouseY = point.second;
}

// The frame's one demo time, from one schedule: a capture's grid when the
// instruments run one, otherwise the clock, read once. An --at moment
// between two grid frames is drawn aside: whatever it changes is put back
// afterwards, so the run goes on as without it.
Frame BeginFrame(DemoRun& run) {
    Frame frame{0.0f, std::nullopt, effects::SceneFrameCounters, std::chrono::steady_clock::now()};
    const std::optional<ScheduledFrame> scheduled = run.sink.ScheduleFrame();
    if (scheduled && scheduled->aside) frame.beforeAside = SaveRunState();
    frame.t = scheduled ? scheduled->t : DemoTime();
    // The strips' frame number comes from a second reading of the clock,
    // taken right after the first; on a fixed step the schedule is the
    // clock, and both readings are the frame's time.
    const float again = scheduled ? frame.t : DemoTime();
    effects::AnimFrameIndex = AnimFrameIndexFor(again);
    MoveScriptedMouse(run.plan, run.step);
    return frame;
}

void DrawFrameContent(const RunPlan& plan, float t) {
    if (plan.flyMode) {
        // The mouse mapped onto an 800 x 600 virtual screen.
        const double steer = 800.0 * display::MouseX / DisplaySettings.width;
        const double climb = 600.0 * display::MouseY / DisplaySettings.height;
        effects::DrawFlyMode(static_cast<float>(steer), static_cast<float>(climb),
                             static_cast<float>(static_cast<double>(t) / 80));
    } else {
        RunTimeline(t);
    }
}

void ClearBuffers() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

// After the frame is presented: a frame drawn aside is taken back, a frame
// along the timeline is recorded for the results.
void FinishFrame(DemoRun& run, Frame& frame) {
    if (frame.beforeAside) {
        RestoreRunState(*frame.beforeAside);
        return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - frame.start).count();
    RecordFrame(run.runs.back().frames, frame.t, frame.countersBefore, effects::SceneFrameCounters, seconds);
    ++run.step;
}

int FrameLoop(DemoRun& run) {
    while (!display::QuitRequested) {
        // A quit ends the run here, before the frame's time is taken.
        if (!display::PumpMessages()) return EndRun(run, display::QuitExitCode());
        Frame frame = BeginFrame(run);
        DrawFrameContent(run.plan, frame.t);
        if (frame.t > kTimelineEnd) {
            // Nothing past the end is drawn or counted.
            if (frame.beforeAside) RestoreRunState(*frame.beforeAside);
            const bool another = PlayAnotherCycle(run);
            run.sink.BeforeReport();
            PrintBenchmarkReport();
            PrintSceneTable(run.runs.back().frames);
            if (!another) return EndOfTimeline(run);
            StartNextCycle(run);
            ClearBuffers();
            continue;
        }
        effects::DrawFrameOverlay();
        if (!run.sink.TakeFrame(frame.t)) {
            EndRun(run, 1);
            return 1;
        }
        display::PresentFrame();
        FinishFrame(run, frame);
        // Cleared under the state the last frame along the timeline left.
        ClearBuffers();
        // Every requested moment is written: no need to play on.
        if (run.sink.FrameDone()) return EndRun(run, 0);
    }
    run.sink.FinishFrames();
    return run.sink.Finish(display::QuitExitCode(), run.runs);
}

void ChooseDisplaySettings(const RunPlan& plan) {
    const RunScreen& screen = plan.screen;
    if (screen.modeGiven) {
        DisplaySettings.width = screen.width;
        DisplaySettings.height = screen.height;
        DisplaySettings.colourBits = screen.colourBits;
    }
    // Captures stay in a window unless full screen is asked for; headless
    // runs have no screen to fill.
    if (screen.fullScreen) DisplaySettings.fullScreen = *screen.fullScreen;
    else if (plan.clock.FixedStep()) DisplaySettings.fullScreen = false;
    if (screen.headless) DisplaySettings.fullScreen = false;
}

// The window of the chosen mode, with what the plan adds for today's
// screens. A window asked for can be resized, but a capture's frames keep
// one size.
void OpenWindow(const RunPlan& plan) {
    const RunScreen& screen = plan.screen;
    display::WindowChoices choices;
    choices.desktopFullScreen = screen.desktopFullScreen;
    choices.resizable = screen.fullScreen == false && !plan.clock.FixedStep();
    choices.pacedSwaps = screen.pacedSwaps;
    choices.offscreen = screen.headless;
    choices.wholePicture = plan.clock.FixedStep();
    choices.frameWidth = plan.outputs.video.width;
    choices.frameHeight = plan.outputs.video.height;
    display::CreateDisplayWindow(DisplaySettings.width, DisplaySettings.height, DisplaySettings.colourBits,
                                 DisplaySettings.fullScreen, choices);
    if (display::SwapsPaced() && !Quiet())
        std::fprintf(stderr, "quorvel: benchmark: swaps are paced to the display (--vsync): the score is not "
                             "comparable with unpaced runs\n");
}

// The module switches that carry the run's choices to the rooms below (the
// clock's source, the silent sound device, the fixed random seed), set in
// this one place from the plan.
void SetRunSwitches(const RunPlan& plan) {
    UseStreamClock = plan.streamClockSwitch;
    audio::UseSilentDevice = plan.silentSound;
    core::FixedRandomSeed = plan.clock.FixedStep();
}

}  // namespace

int32_t AnimFrameIndexFor(float t) {
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(t) / kFramesPerUnit));
}

int RunDemo(const RunPlan& plan, RunSink& sink) {
    effects::SceneFrameCounters = effects::FrameCounters{};
    UseStreamClock = false;
    ConsoleLine("Quorvel - ombra!gearloft");
    ConsoleLine("");
    SetRunSwitches(plan);
    ConsoleLine(UseStreamClock ? "Using Bass StreamPos for timing" : "Using SystemTimer for timing");
    ConsoleLine("");

    // Exit in the dialog, or a signal while it waits: nothing was played.
    if (!plan.setupDialog) ChooseDisplaySettings(plan);
    else if (!RunSetupDialog()) return sink.Finish(display::QuitExitCode(), {});

    OpenWindow(plan);
    ReportNotFound("archive", core::kPackFileName);
    const std::string packPath = core::DataFilePath(core::kPackFileName);
    ReportArchive(archive::OpenArchive(packPath.c_str()), packPath);
    ReportNotFound("audio", core::kMusicFileName);
    audio::StartMusic(-1, 44100);
    display::InitRenderState();
    effects::LoadStartupAssets(plan.flyMode);
    // A signal while the assets load ends the run once the load under way
    // is done.
    if (display::SignalPending()) {
        Shutdown();
        return sink.Finish(display::QuitExitCode(), {});
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    if (!sink.Prepare()) {
        Shutdown();
        return 1;
    }
    // The state every cycle starts from is taken before the music starts:
    // nothing may come between the clock's reset and the first frame.
    sink.Start();
    DemoRun run{plan, sink, {RunRecord{}}, SaveRunState(), 1, 0};
    audio::PlayMusic();
    ResetDemoClock();
    ConsoleLine("launching demo");
    return FrameLoop(run);
}

}  // namespace shell
