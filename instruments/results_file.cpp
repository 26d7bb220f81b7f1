// Results files on disk: written and read whole, in the format their name's
// ending says (results_json.cpp, results_csv.cpp), a file read only when it
// is a regular file of a size a results file can have.
#include "instruments/results.h"

#include "core/path_text.h"
#include "core/regular_file.h"
#include "instruments/output_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace instruments {

namespace {

// The most a results file may hold: a run keeps some 15 bytes a frame, so an
// hour-long timeline of 30 runs at a thousand frames per second stays far below.
constexpr uint64_t kMaxResultsBytes = 256ull << 20;

// The whole file, from a regular file of at most kMaxResultsBytes; false
// with the reason (after "PATH: ") otherwise.
bool ReadBounded(const std::string& path, std::string& bytes, std::string& problem) {
    const core::WholeFileRead read = core::ReadWholeRegularFile(path, kMaxResultsBytes, bytes);
    if (read.read) return true;
    if (read.tooLarge)
        problem = "is larger than " + std::to_string(kMaxResultsBytes >> 20) + " MiB, more than any results file holds";
    else if (read.error != 0) problem = std::strerror(read.error);
    else problem = std::string("is ") + core::FileKindText(read.kind) + ", not a results file";
    return false;
}

}  // namespace

bool WriteResultsFile(const std::string& path, const Results& results) {
    if (!core::HasEnding(path, ".csv")) return WriteWholeFile(path, FormatResultsJson(results), "results");
    // The frame times first: the main table, which says how many there are,
    // is renamed into place once they are there.
    const std::string table = FormatResultsCsv(results);
    if (!HoldsFrameTimes(results)) return WriteWholeFile(path, table, "results");
    const std::string frames = FormatFrameTimesCsv(results);
    return WriteWholeFiles({{FrameTimesPath(path), frames}, {path, table}}, "results");
}

bool ReadResultsFile(const std::string& path, Results& results, std::string& error) {
    results = Results{};
    std::string bytes, problem;
    if (!ReadBounded(path, bytes, problem)) {
        error = path + ": " + problem;
        return false;
    }
    const FrameTimesSource frameTimes = [&path](std::string& frames, std::string& why) {
        const std::string beside = FrameTimesPath(path);
        if (ReadBounded(beside, frames, why)) return true;
        why = beside + ": " + why;
        return false;
    };
    try {
        if (core::HasEnding(path, ".csv")) ParseResultsCsv(bytes, results, frameTimes);
        else ParseResultsJson(bytes, results);
    } catch (const std::exception& e) {
        // nlohmann's messages start with "[json.exception....] "; the rest says what and where.
        std::string what = e.what();
        if (what.rfind("[json.exception.", 0) == 0 && what.find("] ") != std::string::npos)
            what = what.substr(what.find("] ") + 2);
        error = path + ": not a results file (" + what + ")";
        results = Results{};
        return false;
    }
    ClockFromWords(results.run);
    SummariseResults(results);
    return true;
}

}  // namespace instruments
