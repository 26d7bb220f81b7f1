// --compare's text on files a user may be handed: two files of many runs
// (8,000 a side by default) and two of many scene names (80,000), made in
// memory. Prints the time each comparison takes (the table, the runs'
// verdicts and the warnings) and the process's peak resident memory; the
// figures grow as (m + n) log(m + n) in the runs and linearly in the scenes.
//
//   build/bench/compare/compare_bench [RUNS [SCENES]]
#include "instruments/compare.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// run k of `runs` scores about 2000 and draws every scene at about `fps`;
// a fixed generator, so that every run of the bench times the same files.
instruments::ComparedFile File(const std::string& name, size_t runs, const std::vector<std::string>& scenes,
                               double fps, uint64_t seed) {
    instruments::ComparedFile f{name, {}};
    f.results.run.width = 640;
    f.results.run.height = 480;
    f.results.run.colourBits = 32;
    f.results.run.clockSource = "system millisecond timer";
    uint64_t state = seed;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 40) / static_cast<double>(1ull << 24);
    };
    for (size_t k = 0; k < runs; ++k) {
        instruments::RunResults run;
        run.score = 1950 + static_cast<int32_t>(next() * 100);
        for (const std::string& scene : scenes) {
            instruments::SceneResult s;
            s.name = scene;
            s.frames = 100;
            s.fps = fps + next();
            run.scenes.push_back(s);
        }
        f.results.runs.push_back(std::move(run));
    }
    instruments::SummariseResults(f.results);
    return f;
}

double Compare(const std::vector<instruments::ComparedFile>& files, size_t& bytes) {
    const auto start = std::chrono::steady_clock::now();
    std::string text = instruments::FormatComparison(files) + instruments::FormatMachineLoad(files) +
                       instruments::FormatRunComparison(files);
    for (const std::string& w : instruments::ComparisonWarnings(files)) text += w + "\n";
    bytes = text.size();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t runs = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 8000;
    const size_t sceneCount = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 80000;
    const std::vector<std::string> program = {"star", "lens", "rotatingText", "tunnel", "android", "platform", "city"};
    size_t bytes = 0;

    const std::vector<instruments::ComparedFile> manyRuns = {File("a.json", runs, program, 100, 1),
                                                             File("b.json", runs, program, 100.5, 2)};
    const double runsSeconds = Compare(manyRuns, bytes);
    std::printf("%zu runs a side, 7 scenes: %.3f s, %zu bytes of text, peak %ld MiB\n", runs, runsSeconds, bytes,
                PeakMiB());

    std::vector<std::string> names;
    for (size_t i = 0; i < sceneCount; ++i) names.push_back("scene" + std::to_string(i));
    const std::vector<instruments::ComparedFile> manyScenes = {File("a.json", 1, names, 50, 3),
                                                               File("b.json", 1, names, 50, 4)};
    const double scenesSeconds = Compare(manyScenes, bytes);
    std::printf("%zu scene names, 1 run a side: %.3f s, %zu bytes of text, peak %ld MiB\n", sceneCount, scenesSeconds,
                bytes, PeakMiB());
    return 0;
}
