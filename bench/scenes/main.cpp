// quorvel-scene-bench: runs each timeline scene alone for a fixed number of
// frames on a 640 x 480 offscreen window, sweeping the demo time through the
// scene's window, and an empty frame (clear, frame overlay, swap) for
// comparison. Prints one table: frames per second and the ratio to the
// empty frame.
//
//   quorvel-scene-bench [--scenes star,lens,...] [--frames N] [--warmup N]
//                       [--max-seconds S] [--no-empty]
#include "bench/scenes/scene_table.h"
#include "effects/frame_strips.h"

#include "archive/archive.h"
#include "assets/raw_texture.h"
#include "assets/tri_mesh.h"
#include "core/shared.h"
#include "display/loading_screen.h"
#include "effects/overlays.h"
#include "effects/scene_renderer.h"
#include "shell/demo.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Options {
    std::vector<std::string> scenes;
    int frames = 60;
    int warmupFrames = 3;    // untimed: the driver builds its shaders for the scene's states
    double maxSeconds = 8;
    bool withEmpty = true;
};

struct Result {
    std::string name;
    int frames = 0;
    double seconds = 0;
    double FramesPerSecond() const { return seconds > 0 ? frames / seconds : 0; }
};

SDL_Window* BenchWindow = nullptr;

void PrintUsage() {
    std::printf("usage: quorvel-scene-bench [--scenes NAME,...] [--frames N] [--warmup N]\n"
                "                           [--max-seconds S] [--no-empty]\n"
                "scenes:");
    for (const bench::BenchScene& scene : bench::BenchScenes()) std::printf(" %s", scene.name.c_str());
    std::printf("\n");
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--scenes" && hasValue) {
            std::stringstream list(argv[++i]);
            for (std::string name; std::getline(list, name, ',');)
                if (!name.empty()) options.scenes.push_back(name);
        } else if (arg == "--frames" && hasValue) {
            options.frames = std::atoi(argv[++i]);
        } else if (arg == "--warmup" && hasValue) {
            options.warmupFrames = std::atoi(argv[++i]);
        } else if (arg == "--no-empty") {
            options.withEmpty = false;
        } else if (arg == "--max-seconds" && hasValue) {
            options.maxSeconds = std::atof(argv[++i]);
        } else {
            return false;
        }
    }
    if (options.scenes.empty())
        for (const bench::BenchScene& scene : bench::BenchScenes()) options.scenes.push_back(scene.name);
    return options.frames > 0 && options.warmupFrames >= 0 && options.maxSeconds > 0;
}

const bench::BenchScene* FindScene(const std::string& name) {
    for (const bench::BenchScene& scene : bench::BenchScenes())
        if (scene.name == name) return &scene;
    return nullptr;
}

bool Selected(const Options& options, const std::string& name) {
    for (const std::string& s : options.scenes)
        if (s == name) return true;
    return false;
}

bool OpenBenchWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    BenchWindow = SDL_CreateWindow("quorvel-scene-bench", 0, 0, kWidth, kHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!BenchWindow) return false;
    SDL_GLContext context = SDL_GL_CreateContext(BenchWindow);
    if (!context) return false;
    SDL_GL_MakeCurrent(BenchWindow, context);
    SDL_GL_SetSwapInterval(0);
    glViewport(0, 0, kWidth, kHeight);
    return true;
}

// The same loads the demo makes before its frame loop, limited to what the
// chosen scenes draw.
void LoadAssets(const Options& options) {
    if (!archive::OpenArchive("Quorvel.yip"))
        std::fprintf(stderr, "quorvel-scene-bench: no Quorvel.yip here; placeholders are drawn\n");
    display::InitRenderState();
    assets::LoadRawTexture512x384("keret.raw", effects::FrameOverlayTexture);
    for (int i = 0; i < effects::kAnimFrameCount; ++i)
        assets::LoadRawTextureRgb((std::to_string(i) + ".raw").c_str(), effects::AnimFrameTextures[i], 32, 32);
    // In start-up order, which fixes the random draws each loader makes;
    // the landscape once, for the city scene and fly mode alike.
    std::vector<void (*)()> loaded;
    for (const bench::BenchScene& scene : bench::BenchScenes()) {
        if (!Selected(options, scene.name) || std::find(loaded.begin(), loaded.end(), scene.load) != loaded.end()) continue;
        scene.load();
        loaded.push_back(scene.load);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The end of every frame of the demo's loop: overlay, swap, clear.
void FinishFrame() {
    effects::DrawFrameOverlay();
    SDL_GL_SwapWindow(BenchWindow);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// One frame of the demo's loop at demo time T.
void DrawBenchFrame(const std::function<void(float)>& draw, float T) {
    effects::AnimFrameIndex = shell::AnimFrameIndexFor(T);
    if (draw) draw(T);
    FinishFrame();
}

// `frames` frames with demo times spread evenly inside (low, high); stops
// early once maxSeconds have passed. (Profile runs collect this function only.)
[[gnu::noinline]] Result TimeFrames(const std::string& name, double low, double high,
                                    const std::function<void(float)>& draw, const Options& options) {
    using Clock = std::chrono::steady_clock;
    Result result{name};
    const Clock::time_point start = Clock::now();
    for (int f = 0; f < options.frames; ++f) {
        DrawBenchFrame(draw, static_cast<float>(low + (high - low) * (f + 0.5) / options.frames));
        ++result.frames;
        // The driver may queue frames behind the swap: let it catch up
        // now and then, so the time limit holds.
        if (result.frames % 10 == 0) glFinish();
        if (std::chrono::duration<double>(Clock::now() - start).count() > options.maxSeconds) break;
    }
    glFinish();
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

// A few untimed frames at the start of the window first: the driver builds
// its shaders for the scene's states.
Result RunFrames(const std::string& name, double low, double high, const std::function<void(float)>& draw,
                 const Options& options) {
    // The state a run enters its first scene with.
    effects::Scenes.sceneFile.clearOnDraw = true;
    assets::KeepCallerMatrices = false;
    for (int f = 0; f < options.warmupFrames; ++f)
        DrawBenchFrame(draw, static_cast<float>(low + (high - low) * 0.5 / options.frames));
    glFinish();
    return TimeFrames(name, low, high, draw, options);
}

void PrintTable(const Result& empty, const std::vector<Result>& results) {
    std::printf("\n%-14s %8s %9s %11s %10s\n", "scene", "frames", "seconds", "frames/s", "vs empty");
    if (empty.frames > 0)
        std::printf("%-14s %8d %9.3f %11.1f %10s\n", empty.name.c_str(), empty.frames, empty.seconds,
                    empty.FramesPerSecond(), "1.000");
    for (const Result& r : results) {
        const double ratio = empty.FramesPerSecond() > 0 ? r.FramesPerSecond() / empty.FramesPerSecond() : 0;
        std::printf("%-14s %8d %9.3f %11.1f %10.3f\n", r.name.c_str(), r.frames, r.seconds,
                    r.FramesPerSecond(), ratio);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        PrintUsage();
        return 2;
    }
    for (const std::string& name : options.scenes) {
        if (!FindScene(name)) {
            std::fprintf(stderr, "quorvel-scene-bench: unknown scene \"%s\"\n", name.c_str());
            PrintUsage();
            return 2;
        }
    }
    if (!OpenBenchWindow()) {
        std::fprintf(stderr, "quorvel-scene-bench: no offscreen GL window: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("renderer: %s, %dx%d, %d frames per scene (at most %.0f s each)\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), kWidth, kHeight,
                options.frames, options.maxSeconds);
    LoadAssets(options);

    Result empty{"empty"};
    if (options.withEmpty) empty = RunFrames("empty", 0, 2900, nullptr, options);
    std::vector<Result> results;
    for (const std::string& name : options.scenes) {
        const bench::BenchScene& scene = *FindScene(name);
        results.push_back(RunFrames(scene.name, scene.windowLow, scene.windowHigh, scene.draw, options));
    }
    PrintTable(empty, results);
    archive::CloseAllArchives();
    SDL_Quit();
    return 0;
}
