// The history's figures (wall-clock time, this machine as it is):
//   history_bench [--postgres=URI] [--quick]
// an append of one run to SQLite (into an empty history and one of 10,000
// runs; goal under 50 ms) and to PostgreSQL when a URI is given, the check
// before a run, an import of 1000 results files, a report over 10,000 runs
// in 7 scenes and 20 series (the change-point search and the page; goal
// under 10 s on two cores), and how often the change-point search finds a
// change in pure noise over many seeds. bench/history/postgres.sh runs it
// against a server of its own.
#include "instruments/history.h"
#include "instruments/history_html.h"
#include "instruments/history_report.h"
#include "instruments/history_store.h"

#include "effects/scene_table.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Takes its values by copy, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: of 100 times, index 50, the 51st smallest. An empty list gives
// 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
// The nearest sample at or above the rank, with no interpolation: 100 values give index 95, 50
// give index 47, and 10 give index 9, the largest.
double Percentile95(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * 95 / 100)];
}

// One run of `fps` on machine `machine` and mode `width`, at hour `hour`,
// with `frames` frame times when asked.
instruments::Results OneRun(double fps, int machine, int width, long hour, size_t frames = 0) {
    // Everything set here is constant except the mode and the CPU model, so those two are what
    // tell one made-up series from another.
    instruments::Results results;
    instruments::RunDescription& d = results.run;
    d.commandLine = "quorvel --headless --results=r.json";
    d.glVendor = "Mesa";
    d.glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    d.glVersion = "4.5 (Compatibility Profile) Mesa 22.3.6";
    d.width = width;
    d.height = width * 3 / 4;
    d.colourBits = 32;
    d.clockSource = "system millisecond timer";
    d.programVersion = "1.0 (abc1234)";
    d.cpuModel = "machine " + std::to_string(machine);
    d.logicalCores = 8;
    d.memoryMiB = 16000;
    d.kernel = "6.1.0";
    d.distribution = "Debian GNU/Linux 12";
    d.videoDriver = "offscreen";
    d.audioDriver = "dummy";
    d.packSha256 = std::string(64, 'a');
    d.musicSha256 = std::string(64, 'b');
    instruments::RunResults run;
    run.score = static_cast<int32_t>(fps * 10);
    for (size_t k = 0; k < effects::kSceneCount; ++k) {
        instruments::SceneResult s;
        s.name = std::string(effects::kScenes[k].name);
        // Each scene runs a tenth of the base rate faster than the one before: 100, 110, 120 for a
        // base of 100. All scale with fps, as the score does, so a step in fps shows in every
        // figure by the same ratio.
        s.fps = fps * (1 + 0.1 * static_cast<double>(k));
        s.seconds = 25;
        // The frame figures agree with each other: 100 fps over 25 s gives 2500 frames with a mean
        // of 10 ms, a least of 5 and a most of 20.
        s.frames = static_cast<int32_t>(s.fps * 25);
        s.meanMs = 1000 / s.fps;
        s.minMs = s.meanMs / 2;
        s.maxMs = s.p99Ms = s.meanMs * 2;
        s.points = s.frames / 7.0;
        s.onePercentLowFps = s.fps / 2;
        run.scenes.push_back(s);
    }
    char utc[32];
    // Months are cut to 28 days so that every date exists. Hour 100000 becomes 2026-05-23T16. The
    // stamps repeat after 12 * 28 * 24 = 8064 hours, so hours that must sort in order have to stay
    // within one such span.
    std::snprintf(utc, sizeof utc, "2026-%02ld-%02ldT%02ld:00:00Z", 1 + hour / (24 * 28) % 12, 1 + hour / 24 % 28,
                  hour % 24);
    run.before.utc = run.after.utc = utc;
    for (size_t f = 0; f < frames; ++f) {
        run.demoTimes.push_back(static_cast<float>(f) * 0.2f);
        run.frameMs.push_back(static_cast<float>(1000 / fps));
    }
    results.runs.push_back(std::move(run));
    instruments::SummariseResults(results);
    return results;
}

// Appends `count` runs one at a time as the program does; each append's time.
std::vector<double> TimeAppends(const std::string& name, int count, long firstHour) {
    std::vector<double> times;
    // A fixed seed, so each call appends the same sequence of rates and the histories are timed on
    // equal data.
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise(0, 0.01);
    for (int i = 0; i < count; ++i) {
        const instruments::Results results = OneRun(100 * (1 + noise(random)), 0, 640, firstHour + i);
        // The clock starts after the results are built. The append is given a name and not an open
        // history, so its time includes reaching the history as well as writing to it.
        const auto start = Clock::now();
        if (!instruments::AppendToHistory(name, results)) std::exit(1);
        times.push_back(Seconds(start) * 1000);
    }
    return times;
}

void PrintTimes(const char* what, const std::vector<double>& times, const char* counted = "appends") {
    std::printf("%-52s median %7.2f ms, 95th percentile %7.2f ms (%zu %s)\n", what, Median(times),
                Percentile95(times), times.size(), counted);
}

// 20 series (5 machines, 4 modes), `perSeries` runs each, each series with
// a step of 10 % at a third and of -15 % at two thirds of its runs, noise of
// 1 %; added in one transaction per run, as appends would.
void MakeLargeHistory(const std::string& name, int perSeries, int& planted) {
    // One handle stays open for all the runs, unlike in TimeAppends; this history is only being
    // prepared and its appends are not the ones measured.
    instruments::History history;
    std::string error;
    if (!instruments::OpenHistory(name, true, history, error)) {
        std::fprintf(stderr, "history_bench: %s\n", error.c_str());
        std::exit(1);
    }
    std::mt19937_64 random(11);
    std::normal_distribution<double> noise(0, 0.01);
    const int widths[] = {320, 640, 800, 1024};
    planted = 0;
    // The run index is the outer loop, so the series grow side by side and the hour rises by one
    // from run to run within each.
    for (int i = 0; i < perSeries; ++i)
        for (int machine = 0; machine < 5; ++machine)
            for (int width : widths) {
                // The second step applies to the already raised level. With 500 runs a series,
                // runs 0 to 165 sit at 100, 166 to 332 at 110, and from 333 on at 93.5.
                const double level = 100 * (i >= perSeries / 3 ? 1.10 : 1) * (i >= 2 * perSeries / 3 ? 0.85 : 1);
                int64_t id = 0;
                if (!instruments::AddEntry(history, OneRun(level * (1 + noise(random)), machine, width, i), "", "", id,
                                           error)) {
                    std::fprintf(stderr, "history_bench: %s\n", error.c_str());
                    std::exit(1);
                }
            }
    // Two steps in each of 20 series, counted once per scene and once more for the score, which
    // follows the same rate: with 7 scenes, 320.
    planted = 20 * 2 * static_cast<int>(effects::kSceneCount + 1);
    instruments::CloseHistory(history);
}

void Report(const std::string& name, int planted) {
    auto start = Clock::now();
    instruments::History history;
    std::string error;
    std::vector<instruments::HistoryEntry> entries;
    // The entries are read only if the opening succeeded, so error holds the message of whichever
    // step failed.
    if (!instruments::OpenHistory(name, false, history, error) || !instruments::ReadEntries(history, entries, error)) {
        std::fprintf(stderr, "history_bench: %s\n", error.c_str());
        std::exit(1);
    }
    // Closed before the time is taken, so closing counts as reading; from here on the search and
    // the page work from the entries in memory.
    instruments::CloseHistory(history);
    const double read = Seconds(start);
    start = Clock::now();
    // The same default settings go to the search and to the page, so the page is made with the
    // thresholds that gave its changes.
    const instruments::ChangeSettings settings;
    const std::vector<instruments::Series> series = instruments::BuildSeries(entries, &settings);
    const double search = Seconds(start);
    start = Clock::now();
    const std::string page = instruments::FormatHistoryPage(name, entries, series, settings);
    const double html = Seconds(start);
    size_t runs = 0, found = 0;
    for (const instruments::Series& s : series) {
        runs += s.runs.size();
        // Counts change points over all figures of all series, for comparison with the planted
        // number. Only the totals are set side by side; where the changes were found is not
        // checked.
        for (const instruments::SeriesFigure& f : s.figures) found += f.changes.points.size();
    }
    std::printf("report of %zu runs in %zu series, %zu figures each:\n", runs, series.size(),
                series.empty() ? 0 : series[0].figures.size());
    std::printf("  reading the history   %7.2f s\n", read);
    std::printf("  change-point search   %7.2f s (%zu changes found, %d planted)\n", search, found, planted);
    std::printf("  the page              %7.2f s (%.1f MiB)\n", html, page.size() / 1048576.0);
    std::printf("  in all                %7.2f s (goal: under 10 s on two cores)\n", read + search + html);
}

// Import of `count` results files of one run with `frames` frame times each.
void Import(const std::filesystem::path& dir, int count, size_t frames) {
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        const std::string path = (dir / ("run-" + std::to_string(i) + ".json")).string();
        // Rates cycle through 100 to 106 and each file has its own hour, so no two files hold the
        // same run. All are written before the clock starts.
        if (!instruments::WriteResultsFile(path, OneRun(100 + i % 7, 0, 640, i, frames))) std::exit(1);
        files.push_back(path);
    }
    const std::string name = (dir / "imported.db").string();
    const auto start = Clock::now();
    // Puts out the lines buffered so far, so they come ahead of anything the import itself writes.
    std::fflush(stdout);
    if (instruments::ImportIntoHistory(name, files) != 0) std::exit(1);
    const double seconds = Seconds(start);
    std::printf("import of %d results files of %zu frames (%.0f KiB each): %.2f s, %.2f ms a file\n", count, frames,
                std::filesystem::file_size(files.front()) / 1024.0, seconds, seconds * 1000 / count);
}

// How often pure noise gives a change, over many seeds.
void FalsePositives(int seeds) {
    for (double level : {0.05, 0.01})
        for (double minimum : {0.0, instruments::kDefaultMinChangePercent}) {
            int any = 0;
            for (int seed = 0; seed < seeds; ++seed) {
                // Seeded by the series number alone, so all four settings judge the same noise and
                // their rates differ only through the settings.
                std::mt19937_64 random(500000 + seed);
                std::normal_distribution<double> noise(0, 0.02);
                std::vector<double> values(100);
                for (double& v : values) v = 100 * (1 + noise(random));
                // Adds one for a series with any change, however many it has: 100 such series of
                // 2000 print as 0.050.
                any += !instruments::FindChanges(values, {.significance = level, .minChangePercent = minimum}).points.empty();
            }
            std::printf("noise of 2 %%, 100 runs, %d seeds, p below %.2f, minimum %.0f %%: a change in %.3f of the series\n",
                        seeds, level, minimum, static_cast<double>(any) / seeds);
        }
}

}  // namespace

int main(int argc, char** argv) {
    std::string postgres;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Matches only at the start of the argument; 11 is the length of the prefix. An empty URI
        // leaves the string empty, which skips the PostgreSQL part just as leaving out the option
        // does.
        if (arg.rfind("--postgres=", 0) == 0) postgres = arg.substr(11);
        else if (arg == "--quick") quick = true;
        else {
            std::fprintf(stderr, "usage: history_bench [--postgres=URI] [--quick]\n");
            return 2;
        }
    }
    namespace fs = std::filesystem;
    // The process number keeps benches running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("quorvel-history-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const int perSeries = quick ? 50 : 500;

    PrintTimes("append of one run to a new SQLite history", TimeAppends((dir / "small.db").string(), 100, 0));
    int planted = 0;
    const std::string large = (dir / "large.db").string();
    auto start = Clock::now();
    MakeLargeHistory(large, perSeries, planted);
    std::printf("%-52s %.2f s\n", ("(made a history of " + std::to_string(perSeries * 20) + " runs)").c_str(),
                Seconds(start));
    // Comes before the timed appends below: they add 50 runs near 100 to the series of machine 0
    // at 640, whose last level is 93.5, and would add a change that was not planted.
    Report(large, planted);
    // Hour 100000 falls in May, after the January stamps of the large history, so these runs
    // extend their series at its end.
    PrintTimes(("append of one run to a history of " + std::to_string(perSeries * 20) + " runs").c_str(),
               TimeAppends(large, 50, 100000));
    std::vector<double> checks;
    for (int i = 0; i < 10; ++i) {
        start = Clock::now();
        instruments::CheckHistory(large);
        checks.push_back(Seconds(start) * 1000);
    }
    PrintTimes("the check before a run (open, quick_check, lock)", checks, "checks");
    if (!postgres.empty()) PrintTimes("append of one run to PostgreSQL", TimeAppends(postgres, 100, 200000));
    // The quick form cuts both the files and the frames in each to a tenth, so a hundredth of the
    // frame times is imported.
    Import(dir, quick ? 100 : 1000, quick ? 1000 : 10000);
    FalsePositives(quick ? 200 : 2000);
    std::error_code ec;
    // With an error code the removal does not throw, so a failed clean-up does not spoil a
    // finished bench.
    fs::remove_all(dir, ec);
    return 0;
}
