// Feeds arbitrary bytes to the readers of results files. What a reader
// accepts must also come back from its own writer: a file written from
// what was read reads again, in JSON and in CSV, or the input is a finding.
#include <cstdlib>
#include <exception>
#include <string>

#include "fuzz/fuzz_entries.h"
#include "instruments/results.h"

namespace fuzz {
namespace {

// Writes the results in the format and reads them back; a refusal of the
// program's own file ends the process, which libFuzzer reports.
void ExpectReadBack(const instruments::Results& results, bool csv) {
    instruments::Results again;
    try {
        if (csv) {
            const std::string frames = instruments::FormatFrameTimesCsv(results);
            instruments::ParseResultsCsv(instruments::FormatResultsCsv(results), again,
                                         [&](std::string& bytes, std::string&) { return bytes = frames, true; });
        } else {
            instruments::ParseResultsJson(instruments::FormatResultsJson(results), again);
        }
    } catch (const std::exception&) {
        std::abort();
    }
    if (again.runs.size() != results.runs.size()) std::abort();
}

// The reader's checks on the values read, as ReadResultsFile makes them.
bool Read(const std::string& bytes, const std::string& frames, bool csv, instruments::Results& results) {
    try {
        if (csv)
            instruments::ParseResultsCsv(bytes, results, [&](std::string& into, std::string&) { return into = frames, true; });
        else instruments::ParseResultsJson(bytes, results);
    } catch (const std::exception&) {
        return false;
    }
    instruments::ClockFromWords(results.run);
    instruments::SummariseResults(results);
    return true;
}

}  // namespace

void FeedResultsJson(const uint8_t* data, size_t size) {
    instruments::Results results;
    if (!Read(std::string(reinterpret_cast<const char*>(data), size), "", false, results)) return;
    ExpectReadBack(results, false);
    ExpectReadBack(results, true);
}

void FeedResultsCsv(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    instruments::Results results;
    if (!Read(input.substr(0, split), split == std::string::npos ? "" : input.substr(split + 1), true, results)) return;
    ExpectReadBack(results, true);
}

}  // namespace fuzz
