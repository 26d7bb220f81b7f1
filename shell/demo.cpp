#include "shell/demo.h"

#include "archive/archive.h"
#include "assets/raw_texture.h"
#include "audio/music.h"
#include "core/data_files.h"
#include "core/shared.h"
#include "display/loading_screen.h"
#include "display/window.h"
#include "effects/fly_mode.h"
#include "effects/frame_strips.h"
#include "effects/overlays.h"
#include "effects/scene_table.h"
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
#include <cstring>
#include <optional>
#include <string>

namespace shell {

namespace {

constexpr double kFramesPerUnit = 7.405612244897959;  // 2903 / 392

constexpr const char* kArchiveName = "Quorvel.yip";
constexpr const char* kMusicName = "Quorvel.mp3";

bool FlyMode = false;
std::vector<RunRecord> Runs;  // the runs of --runs so far, the current one last

// One line when the pack cannot be used as a whole: the loaders then report
// each missing asset, and the run goes on without them.
void ReportArchive(const archive::ZipArchive* opened, const std::string& path) {
    const int code = archive::ArchiveError;
    if (opened && code == 0) return;
    std::string problem;
    if (!opened && code == archive::kErrNotRegularFile) problem = "cannot open (not a regular file)";
    else if (!opened) problem = std::string("cannot open (") + std::strerror(code) + ")";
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
                  archive::MemberName(*opened, count - 1) + "); the members before it are whole";
    } else if (code == archive::kErrBadSignature)
        problem = "damaged: a record is not a ZIP local header (or the sizes are kept in data descriptors); "
                  "only the members before it are used";
    else if (code == archive::kErrFieldTooLong)
        problem = "damaged: a member name or extra field is longer than 255 bytes; only the members before it are used";
    else problem = std::string("cannot be read (") + std::strerror(code) + "); only the members found are used";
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

// The frame overlay, then in demo mode the frame pictures, the closing
// picture and every scene's assets in the scene table's order; fly mode
// loads only the landscape.
void LoadAssets() {
    assets::LoadRawTexture512x384("keret.raw", effects::FrameOverlayTexture);
    if (!FlyMode) {
        for (int i = 0; i < effects::kAnimFrameCount; ++i) {
            const std::string name = std::to_string(i) + ".raw";
            assets::LoadRawTextureRgb(name.c_str(), effects::AnimFrameTextures[static_cast<size_t>(i)], 32, 32);
        }
        effects::LoadClosingPicture();
    }
    for (const effects::SceneRow& scene : effects::kScenes)
        if (!FlyMode || scene.flyMode) scene.load();
}

// The end of a loop cycle: the resident memory, and the heap blocks in use
// (the part a leak would grow; the rest is the GL driver's own pools).
void PrintResidentMemory(int cycle) {
    glFinish();  // llvmpipe's threads drop the frame's bins first
    // What the cycle freed goes back to the system, so a long loop keeps the
    // resident size of one cycle, not the allocator's growing high-water mark.
    platform::ReturnFreedMemory();
    const long heapKb = static_cast<long>(platform::HeapBytesInUse() / 1024);
    ConsoleLine("cycle " + std::to_string(cycle) + ": resident memory " + std::to_string(ResidentKilobytes()) +
                " kB, heap in use " + std::to_string(heapKb) + " kB");
}

void Shutdown() {
    audio::StopMusic();
    display::DestroyDisplayWindow();
}

// The end of the timeline: the report, what the instruments make of the
// runs (the summary of --runs, the results file, the chart), teardown.
int EndOfTimeline(const Options& options, int cycle, RunSink& sink) {
    PrintBenchmarkReport();
    if (options.loopCycles != 1)
        PrintResidentMemory(cycle);
    Runs.back().counters = effects::SceneFrameCounters;
    const bool written = sink.EndOfTimeline(Runs);
    Shutdown();
    return sink.Finish(written ? 0 : 1);
}

// --loop and --runs: the end of one cycle. Prints the report (and for
// --loop the resident memory), then starts the timeline over from the state
// start-up left (scenes, counters, random source, GL state): a capture from
// its first frame, otherwise the music and the clock from the start.
void StartNextCycle(const Options& options, int cycle, RunState& runStart, RunSink& sink) {
    PrintBenchmarkReport();
    if (options.runs > 1) {
        Runs.back().counters = effects::SceneFrameCounters;
        Runs.emplace_back();
    } else {
        PrintResidentMemory(cycle);
        Runs.back() = RunRecord{};  // --loop keeps only the cycle it is in
    }
    RestoreRunState(runStart);
    runStart = SaveRunState();
    if (sink.Capturing()) {
        sink.Restart();
        return;
    }
    audio::StopMusic();
    audio::StartMusic(-1, 44100);
    audio::PlayMusic();
    RestartDemoClock();
}

// --mouse-path: frame k puts the mouse at point k of the path, cycling.
void MoveScriptedMouse(const Options& options, int64_t frame) {
    if (options.mousePath.empty()) return;
    const auto& point = options.mousePath[static_cast<size_t>(frame) % options.mousePath.size()];
    display::MouseX = point.first;
    display::MouseY = point.second;
}

void DrawFrameContent(float t) {
    if (FlyMode) {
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

int FrameLoop(const Options& options, RunSink& sink) {
    sink.Start();
    Runs.assign(1, RunRecord{});
    const int cycles = options.runs > 1 ? options.runs : options.loopCycles;
    using Clock = std::chrono::steady_clock;
    RunState runStart = SaveRunState();
    int cycle = 1;
    int64_t step = 0;  // frames along the timeline; a frame drawn aside is not one
    while (!display::QuitRequested) {
        // A quit ends the run here, before the clock is read.
        if (!display::PumpMessages()) {
            Shutdown();
            return sink.Finish(display::QuitExitCode());
        }
        const Clock::time_point frameStart = Clock::now();
        // An --at moment between two grid frames is drawn aside: whatever it
        // changes is put back afterwards, so the run goes on as without it.
        std::optional<RunState> beforeAside;
        if (sink.FrameAside()) beforeAside = SaveRunState();
        const float t = DemoTime();
        effects::AnimFrameIndex = AnimFrameIndexFor(DemoTime());
        const effects::FrameCounters before = effects::SceneFrameCounters;
        MoveScriptedMouse(options, step);
        DrawFrameContent(t);
        if (t > kTimelineEnd && beforeAside) {
            RestoreRunState(*beforeAside);  // nothing past the end is drawn or counted
            beforeAside.reset();
        }
        if (t > kTimelineEnd && (cycles == 0 || cycle < cycles)) {
            StartNextCycle(options, cycle++, runStart, sink);
            step = 0;
            ClearBuffers();
            continue;
        }
        if (t > kTimelineEnd) return EndOfTimeline(options, cycle, sink);
        effects::DrawFrameOverlay();
        if (!sink.TakeFrame(t)) {
            Shutdown();
            sink.Finish(1);
            return 1;
        }
        display::PresentFrame();
        if (beforeAside) {
            RestoreRunState(*beforeAside);
        } else {
            RecordFrame(Runs.back().frames, t, before, effects::SceneFrameCounters,
                        std::chrono::duration<double>(Clock::now() - frameStart).count());
            ++step;
        }
        // Cleared under the state the last frame along the timeline left.
        ClearBuffers();
        if (sink.FrameDone()) {
            // Every requested moment is written: no need to play on.
            Shutdown();
            return sink.Finish(0);
        }
    }
    return sink.Finish(display::QuitExitCode());
}

void ChooseDisplaySettings(const Options& options) {
    if (options.modeGiven) {
        DisplaySettings.width = options.width;
        DisplaySettings.height = options.height;
        DisplaySettings.colourBits = options.colourBits;
    }
    // Captures stay in a window unless full screen is asked for; headless
    // runs have no screen to fill.
    if (options.fullScreen) DisplaySettings.fullScreen = *options.fullScreen;
    else if (IsFixedStepRun(options)) DisplaySettings.fullScreen = false;
    if (options.headless) DisplaySettings.fullScreen = false;
}

// The window of the chosen mode, with what the options add for today's
// screens. A window asked for can be resized, but a capture's frames keep
// one size.
void OpenWindow(const Options& options) {
    display::WindowChoices choices;
    choices.desktopFullScreen = options.desktopFullScreen;
    choices.resizable = options.fullScreen == false && !IsFixedStepRun(options);
    choices.pacedSwaps = options.vsync;
    choices.offscreen = options.headless;
    choices.wholePicture = IsFixedStepRun(options);
    display::CreateDisplayWindow(DisplaySettings.width, DisplaySettings.height, DisplaySettings.colourBits,
                                 DisplaySettings.fullScreen, choices);
    if (display::SwapsPaced())
        std::fprintf(stderr, "quorvel: benchmark: swaps are paced to the display (--vsync): the score is not "
                             "comparable with unpaced runs\n");
}

}  // namespace

int32_t AnimFrameIndexFor(float t) {
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(t) / kFramesPerUnit));
}

int RunDemo(const Options& options, RunSink& sink) {
    effects::SceneFrameCounters = effects::FrameCounters{};
    UseStreamClock = false;
    ConsoleLine("Quorvel - ombra!gearloft");
    ConsoleLine("");
    UseStreamClock = options.streamClock;
    ConsoleLine(UseStreamClock ? "Using Bass StreamPos for timing" : "Using SystemTimer for timing");
    ConsoleLine("");
    FlyMode = options.flyMode;

    if (SkipsSetupDialog(options)) ChooseDisplaySettings(options);
    else if (!RunSetupDialog()) return 0;
    if (IsFixedStepRun(options)) core::FixedRandomSeed = true;

    OpenWindow(options);
    ReportNotFound("archive", kArchiveName);
    const std::string packPath = core::DataFilePath(kArchiveName);
    ReportArchive(archive::OpenArchive(packPath.c_str()), packPath);
    audio::UseSilentDevice = options.headless || options.noSound || IsFixedStepRun(options);
    ReportNotFound("audio", kMusicName);
    audio::StartMusic(-1, 44100);
    display::InitRenderState();
    LoadAssets();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    if (!sink.Prepare()) {
        Shutdown();
        return 1;
    }
    audio::PlayMusic();
    ResetDemoClock();
    ConsoleLine("launching demo");
    return FrameLoop(options, sink);
}

}  // namespace shell
