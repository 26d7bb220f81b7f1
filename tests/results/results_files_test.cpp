// Results files as the formats keep them: every field of the tables in
// JSON and CSV alike, the CSV as one table that reads like the JSON file,
// files of earlier versions, and the files a reader refuses in one line.
#include "core/path_text.h"
#include "instruments/compare.h"
#include "instruments/results.h"
#include "instruments/results_fields.h"
#include "shell/benchmark.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

namespace {

using instruments::FieldKind;
using instruments::FieldValue;
using instruments::Results;

// A value of the field's kind that no default has, within its limits; text
// with the characters CSV quotes, a field of fixed words one of its words.
template <typename Record>
FieldValue Unusual(const instruments::Field<Record>& field) {
    switch (field.spec.kind) {
    case FieldKind::kText: {
        Record probe{};
        field.set(probe, std::string("fixedStep"));
        if (field.get(probe) == FieldValue(std::string("fixedStep"))) {
            field.set(probe, std::string("free text"));
            if (field.get(probe) != FieldValue(std::string("free text"))) return std::string("fixedStep");
        }
        return std::string(field.spec.name) + " \"quoted\", with a comma\nand a second line";
    }
    case FieldKind::kWhole: return std::clamp<int64_t>(7, field.spec.least, field.spec.most);
    case FieldKind::kFigure: return 12.5;
    case FieldKind::kFlag: return true;
    case FieldKind::kFiles:
        return std::vector<instruments::LooseFile>{{"keret.raw", 786432, std::string(64, 'e')},
                                                   {"a, \"b\"\n.raw", 3, std::string(64, 'f')}};
    }
    return {};
}

template <typename Record, size_t N>
void SetUnusual(const instruments::Field<Record> (&fields)[N], Record& record) {
    for (const auto& field : fields) field.set(record, Unusual(field));
}

template <typename Record, size_t N>
void ExpectUnusual(const instruments::Field<Record> (&fields)[N], const Record& record) {
    for (const auto& field : fields)
        EXPECT_TRUE(field.get(record) == Unusual(field)) << field.spec.name << ": " << FieldText(field.spec, field.get(record));
}

// Every field of every table, set to a value of its own on the second run's
// second scene, comes back from a JSON and a CSV file: a field added to a
// table is written and read by every format.
TEST(ResultsFields, EveryFieldOfTheTablesReachesEveryFormat) {
    testsupport::ScratchDir dir;
    Results written;
    SetUnusual(instruments::kDescriptionFields, written.run);
    SetUnusual(instruments::kRunsRuleFields, written);
    written.runs.resize(2);
    for (instruments::RunResults& run : written.runs) {
        run.scenes.resize(2);
        run.scenes[0].name = "star";
        run.demoTimes = {1.5f, 2.25f};
        run.frameMs = {16.5f, 33.25f};
    }
    SetUnusual(instruments::kRunFields, written.runs[1]);
    SetUnusual(instruments::kSceneFields, written.runs[1].scenes[1]);
    for (const char* name : {"r.json", "r.csv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(instruments::WriteResultsFile(name, written));
        Results read;
        std::string error;
        ASSERT_TRUE(instruments::ReadResultsFile(name, read, error)) << error;
        ExpectUnusual(instruments::kDescriptionFields, read.run);
        ExpectUnusual(instruments::kRunsRuleFields, read);
        ASSERT_EQ(read.runs.size(), 2u);
        ExpectUnusual(instruments::kRunFields, read.runs[1]);
        ASSERT_EQ(read.runs[1].scenes.size(), 2u);
        ExpectUnusual(instruments::kSceneFields, read.runs[1].scenes[1]);
        EXPECT_EQ(read.runs[0].scenes[0].name, "star");
        EXPECT_EQ(read.runs[1].frameMs, written.runs[1].frameMs);
        EXPECT_EQ(read.runs[1].demoTimes, written.runs[1].demoTimes);
    }
}

// A CSV file's columns, and a database's, are the fields' names: each once.
TEST(ResultsFields, NamesAreColumnsEachOnce) {
    std::set<std::string_view> names = {"run", "frameTimes"};  // the CSV table's own columns
    size_t count = names.size();
    auto add = [&](const auto& fields) {
        for (const auto& field : fields) {
            EXPECT_TRUE(names.insert(field.spec.name).second) << field.spec.name;
            ++count;
        }
    };
    add(instruments::kDescriptionFields);
    add(instruments::kRunsRuleFields);
    add(instruments::kRunFields);
    add(instruments::kSceneFields);
    EXPECT_EQ(names.size(), count);
}

// Five runs as the frame loop leaves them, the second scene of each faster
// run by run, every frame 4 ms and more; the description as a run makes it.
Results FiveRuns(bool capture) {
    std::vector<shell::RunRecord> records(5);
    for (size_t r = 0; r < records.size(); ++r) {
        effects::FrameCounters counters{};
        for (int f = 0; f < 40; ++f) {
            const effects::FrameCounters before = counters;
            ++counters[f % 2 == 0 ? effects::kStar : effects::kLens];
            const float ms = 4.0f + static_cast<float>((f * 7 + static_cast<int>(r) * 3) % 11);
            shell::RecordFrame(records[r].frames, static_cast<float>(f) * 3.7f, before, counters, ms / 1000);
        }
        records[r].counters = counters;
    }
    instruments::RunDescription run;
    run.commandLine = "quorvel --headless --results=\"r, 1\".csv\n--mode=640x480x32";
    run.glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    run.width = 640, run.height = 480, run.colourBits = 32;
    run.clockSource = capture ? shell::FixedStepClock(30) : std::string(shell::kSystemTimerClock);
    run.clockKind = capture ? shell::ClockKind::kFixedStep : shell::ClockKind::kSystemTimer;
    run.fixedStepFps = capture ? 30 : 0;
    run.packSha256 = std::string(64, 'a');
    run.musicSha256 = std::string(64, 'b');
    run.drawnWidth = 640, run.drawnHeight = 480;
    Results results = instruments::CollectResults(run, records);
    for (size_t r = 0; r < results.runs.size(); ++r) {
        const auto minute = static_cast<int>(r);
        results.runs[r].before = {1.25 + 0.5 * minute, 10.0 + minute, "2026-12-17T02:0" + std::to_string(minute) + ":00Z"};
        results.runs[r].after = {1.5 + 0.5 * minute, 10.5 + minute, "2026-12-17T02:0" + std::to_string(minute) + ":50Z"};
    }
    results.rule = {5, false, 2.5};
    results.stopReason = "5 runs, as asked";
    return results;
}

// Everything --compare says of two files.
std::string Comparison(const instruments::ComparedFile& a, const instruments::ComparedFile& b) {
    std::string text = instruments::FormatComparison({a, b}) + instruments::FormatRunComparison({a, b});
    for (const std::string& warning : instruments::ComparisonWarnings({a, b})) text += warning + "\n";
    return text;
}

// The CSV file of a set of runs says to --compare what its JSON file says,
// and the two compare as equal: no warning, a ratio of 1.000 on every row,
// every run's load and hours kept.
TEST(ResultsFiles, ACsvFileComparesWithItsJsonTwinAsEqual) {
    for (bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "a capture" : "real time");
        testsupport::ScratchDir dir;
        const Results written = FiveRuns(capture);
        ASSERT_TRUE(instruments::WriteResultsFile("r.json", written));
        ASSERT_TRUE(instruments::WriteResultsFile("r.csv", written));
        instruments::ComparedFile json{"r.json", {}}, csv{"r.csv", {}}, again{"r.csv", {}};
        std::string error;
        ASSERT_TRUE(instruments::ReadResultsFile("r.json", json.results, error)) << error;
        ASSERT_TRUE(instruments::ReadResultsFile("r.csv", csv.results, error)) << error;
        ASSERT_TRUE(instruments::ReadResultsFile("r.json", again.results, error)) << error;
        const std::string text = Comparison(json, csv);
        EXPECT_EQ(text, Comparison(json, again));
        EXPECT_EQ(text.find("warning"), std::string::npos) << text;
        EXPECT_EQ(text.find("not recorded"), std::string::npos) << text;
        EXPECT_NE(text.find(capture ? "\nall frames          5/5   1.000 " : "\nscore               5/5   1.000 "),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("\nlens                5/5   1.000 "), std::string::npos) << text;
        for (size_t r = 0; r < written.runs.size(); ++r) {
            EXPECT_EQ(csv.results.runs[r].before.utc, written.runs[r].before.utc);
            EXPECT_EQ(csv.results.runs[r].after.stealSeconds, written.runs[r].after.stealSeconds);
            EXPECT_EQ(csv.results.runs[r].frameMs, json.results.runs[r].frameMs);
        }
        EXPECT_EQ(csv.results.run.commandLine, written.run.commandLine);
        EXPECT_EQ(csv.results.medianRun, json.results.medianRun);
    }
}

// The clock's kind and step are fields of their own; a file that holds only
// the clock's words, as earlier versions wrote it, gets them from the words,
// and where the two disagree the field decides whether the runs were a capture's.
TEST(ResultsFiles, TheClocksKindIsAFieldAndFilesOfWordsOnlyStillTellIt) {
    testsupport::ScratchDir dir;
    const std::string mode = R"("mode": {"width": 1, "height": 1, "colourBits": 32, "fullScreen": false}, )";
    const std::string run = R"("score": 1, "scenes": [{"name": "star", "frames": 1, "fps": 1}])";
    struct Case {
        const char* clock;  // the file's words and fields after the mode
        shell::ClockKind kind;
        int fps;
        bool capture;
    };
    const Case cases[] = {
        {R"("clock": "fixed step, 24 frames per second", )", shell::ClockKind::kFixedStep, 24, true},
        {R"("clock": "music stream position", )", shell::ClockKind::kStreamPosition, 0, false},
        {R"("clock": "system millisecond timer", )", shell::ClockKind::kSystemTimer, 0, false},
        {R"("clock": "fixed step, 24 frames per second", "clockKind": "systemTimer", )", shell::ClockKind::kSystemTimer,
         0, false},
        {R"("clock": "anything", "clockKind": "fixedStep", "fixedStepFps": 5, )", shell::ClockKind::kFixedStep, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        testsupport::WriteFile("c.json", "{" + mode + c.clock + run + "}");
        Results r;
        std::string error;
        ASSERT_TRUE(instruments::ReadResultsFile("c.json", r, error)) << error;
        EXPECT_EQ(r.run.clockKind, c.kind);
        EXPECT_EQ(r.run.fixedStepFps, c.fps);
        EXPECT_EQ(instruments::IsCapture(r.run), c.capture);
    }
    // The plan's clock in the words the run records beside its kind.
    EXPECT_EQ(shell::ClockWords({shell::ClockKind::kStreamPosition, 30}), "music stream position");
    EXPECT_EQ(shell::ClockWords({shell::ClockKind::kSystemTimer, 30}), "system millisecond timer");
    EXPECT_EQ(shell::ClockWords({shell::ClockKind::kFixedStep, 25}), "fixed step, 25 frames per second");
}

// The drivers stand under a key that names no platform; files that hold
// them under "sdl" still read, and the file keeps "sdl" too for the
// version before this one.
TEST(ResultsFiles, TheDriversReadUnderTheirNeutralKeyAndTheFormerOne) {
    testsupport::ScratchDir dir;
    const std::string head = R"({"mode": {"width": 1, "height": 1, "colourBits": 32, "fullScreen": false}, )";
    const std::string tail = R"("score": 1, "scenes": [{"name": "star", "frames": 1, "fps": 1}]})";
    for (const char* drivers : {R"("drivers": {"video": "x11", "audio": "pulse"}, )",
                                R"("sdl": {"videoDriver": "x11", "audioDriver": "pulse"}, )"}) {
        testsupport::WriteFile("d.json", head + drivers + tail);
        Results r;
        std::string error;
        ASSERT_TRUE(instruments::ReadResultsFile("d.json", r, error)) << error;
        EXPECT_EQ(r.run.videoDriver, "x11") << drivers;
        EXPECT_EQ(r.run.audioDriver, "pulse") << drivers;
    }
    Results r;
    r.run.videoDriver = "windows";
    r.runs.resize(1);
    r.runs[0].scenes.resize(1);
    const std::string text = instruments::FormatResultsJson(r);
    EXPECT_NE(text.find("\"drivers\": {\n    \"video\": \"windows\","), std::string::npos) << text;
    EXPECT_NE(text.find("\"sdl\": {\n    \"videoDriver\": \"windows\","), std::string::npos) << text;
}

// Endings in any case name the format, as Windows reads names: R.CSV is a
// CSV file, its frame times beside it in R.frames.CSV.
TEST(ResultsFiles, EndingsAreReadWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* ending;
        bool has;
    };
    const Case cases[] = {{"R.JSON", ".json", true}, {"r.Csv", ".csv", true}, {"c.SVG", ".svg", true},
                          {"r.json", ".json", true}, {"r.jsonl", ".json", false}, {"json", ".json", false},
                          {"r.csv.json", ".csv", false}};
    for (const Case& c : cases) EXPECT_EQ(core::HasEnding(c.name, c.ending), c.has) << c.name;
    testsupport::ScratchDir dir;
    ASSERT_TRUE(instruments::WriteResultsFile("R.CSV", FiveRuns(true)));
    const auto bytes = testsupport::ReadFile("R.CSV");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind("run,score,", 0), 0u);
    EXPECT_FALSE(testsupport::ReadFile("R.frames.CSV").empty());
    Results r;
    std::string error;
    ASSERT_TRUE(instruments::ReadResultsFile("R.CSV", r, error)) << error;
    EXPECT_EQ(r.runs.size(), 5u);
    EXPECT_EQ(instruments::FrameTimesPath("dir.v2/r"), "dir.v2/r.frames.csv");
}

// A file of the most runs the program plays reads; one more is refused, in
// each format, as a figure no run makes.
TEST(ResultsFiles, NoMoreRunsThanTheProgramPlays) {
    testsupport::ScratchDir dir;
    const std::string mode = R"({"mode": {"width": 1, "height": 1, "colourBits": 32, "fullScreen": false}, "runs": [)";
    const std::string run = R"({"score": 1, "scenes": [{"name": "star", "frames": 1, "fps": 1}]})";
    const std::string csvHead = "mode,1x1x32 windowed\nscene,frames,fps\nstar,1,1\nscore,1\nrun,score\n";
    std::string csvTidy = "run,score,scene,frames,fps,width,height,colourBits,fullScreen\n";
    for (int most : {shell::kMaxRuns, shell::kMaxRuns + 1}) {
        std::string json = mode, csv = csvHead, tidy = csvTidy;
        for (int r = 1; r <= most; ++r) {
            json += (r > 1 ? "," : "") + run;
            csv += std::to_string(r) + ",1\n";
            tidy += std::to_string(r) + ",1,star,1,1,1,1,32,false\n";
        }
        for (int r = 1; r <= most; ++r) csv += "run,scene,frames,fps\n" + std::to_string(r) + ",star,1,1\n";
        testsupport::WriteFile("many.json", json + "]}");
        testsupport::WriteFile("many.csv", csv);
        testsupport::WriteFile("tidy.csv", tidy);
        const std::string more = std::to_string(shell::kMaxRuns + 1);
        const std::pair<const char*, std::string> files[] = {
            {"many.json", "(\"runs\" holds " + more + " runs, more than the program plays (1000))"},
            {"many.csv", "(line " + std::to_string(5 + shell::kMaxRuns + 1) + ": more runs than the program plays (1000))"},
            {"tidy.csv", "(line " + std::to_string(1 + shell::kMaxRuns + 1) + ", run " + more +
                             ": more runs than the program plays (1000))"},
        };
        for (const auto& [name, refusal] : files) {
            Results r;
            std::string error;
            const bool read = instruments::ReadResultsFile(name, r, error);
            EXPECT_EQ(read, most == shell::kMaxRuns) << name << ": " << error;
            if (!read) EXPECT_EQ(error, std::string(name) + ": not a results file " + refusal);
            else EXPECT_EQ(r.runs.size(), static_cast<size_t>(shell::kMaxRuns));
        }
    }
}

// Whatever a results file holds, one line says what is wrong with it: the
// file's own place of the fault, in bounded time and memory.
TEST(ResultsFiles, DamagedFilesAreRefusedInOneLine) {
    testsupport::ScratchDir dir;
    const std::string mode = R"("mode": {"width": 1, "height": 1, "colourBits": 32, "fullScreen": false})";
    auto scenesJson = [&](const std::vector<std::string>& names) {
        std::string text = "{" + mode + R"(, "runs": [{"score": 1, "scenes": [)";
        for (size_t i = 0; i < names.size(); ++i)
            text += (i ? ", " : "") + std::string(R"({"name": ")") + names[i] + R"(", "frames": 1, "fps": 1})";
        return text + "]}]}";
    };
    // Names that are no scene of the program's: one more than a run may hold, and 80,000.
    auto names = [](size_t count) {
        std::vector<std::string> list(count, "s");
        for (size_t i = 0; i < count; ++i) list[i] += std::to_string(i);
        return list;
    };
    const std::vector<std::string> unknown = names(instruments::kMostUnknownScenes + 1), swarm = names(80000);
    const std::string valid = "{" + mode + R"(, "score": 1, "scenes": [{"name": "star", "frames": 1, "fps": 1}]})";
    const std::string tidy = "run,score,scene,frames,fps,width,height,colourBits,fullScreen,commandLine\n";
    const std::string earlier = "mode,1x1x32 windowed\nscene,frames,fps\nstar,1,1\nscore,1\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string line;  // after "NAME: not a results file "
    };
    const Case cases[] = {
        {"deep.json", std::string(100000, '['), "(lists and objects nested more than 32 deep)"},
        {"nulbyte.json", valid + std::string("\0GARBAGE{{{", 11),
         "(a NUL byte at byte " + std::to_string(valid.size()) + ": JSON text holds none)"},
        {"trailing.json", valid + "{}", "(parse error at line 1, column "},
        {"twice.json", scenesJson({"star", "lens", "star"}),
         "(\"runs\"[0].\"scenes\"[2] names \"star\" a second time)"},
        {"unknown.json", scenesJson(unknown),
         "(\"runs\"[0].\"scenes\"[7] is one scene more than the 7 this program does not know that a run may hold)"},
        {"swarm.json", scenesJson(swarm), "(\"runs\"[0].\"scenes\"[7] is one scene more than the 7 "},
        {"unquoted.csv", tidy + "1,1,star,1,1,1,1,32,false,\"quorvel\n", "(line 2: a quoted field never ends)"},
        {"afterquote.csv", tidy + "1,1,star,1,1,1,1,32,false,\"quorvel\"x\n",
         "(line 2: text after the closing quote of a field)"},
        {"short.csv", tidy + "1,1,star,1,1,1,1,32\n", "(line 2 holds 8 fields, the header 10)"},
        {"order.csv", tidy + "1,1,star,1,1,1,1,32,false,q\n2,1,star,1,1,1,1,32,false,q\n1,1,lens,1,1,1,1,32,false,q\n",
         "(line 4, run 1 after run 2: the rows of a run stand together, the runs in order)"},
        {"mixed.csv", tidy + "1,1,star,1,1,1,1,32,false,q\n1,1,lens,1,1,1,1,32,false,\"q\nother\"\n",
         "(line 3 describes other runs than line 2: a results file holds one set of runs)"},
        {"score.csv", tidy + "1,1,star,1,1,1,1,32,false,q\n1,2,lens,1,1,1,1,32,false,q\n",
         "(line 3, run 1's fields differ from line 2)"},
        {"twice.csv", tidy + "1,1,star,1,1,1,1,32,false,q\n1,1,star,1,1,1,1,32,false,q\n",
         "(line 3, the scene names \"star\" a second time)"},
        {"nofps.csv", "run,score,scene,frames,width,height,colourBits,fullScreen\n1,1,star,1,1,1,32,false\n",
         "(no column \"fps\")"},
        {"wide.csv", tidy + std::string(2000, ','), "(line 2 holds more than 1024 fields)"},
        {"frames.csv", "run,score,frameTimes,scene,frames,fps,width,height,colourBits,fullScreen\n1,1,2,star,1,1,1,1,32,false\n",
         "(its frame times: frames.frames.csv: No such file or directory)"},
        {"scoresonly.csv", earlier + "runs,2\nrun,score\n1,5\n2,6\n", "(run 1 has a score but no scene rows)"},
        {"halfscenes.csv", earlier + "run,score\n1,5\n2,6\nrun,scene,frames,fps\n1,star,1,1\n",
         "(run 2 has a score but no scene rows)"},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile(c.name, c.bytes);
        Results r;
        std::string error;
        EXPECT_FALSE(instruments::ReadResultsFile(c.name, r, error)) << c.name;
        EXPECT_EQ(error.rfind(std::string(c.name) + ": not a results file " + c.line, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Frame times that do not match what the main table says of them are
// refused; a table beside it that matches is read.
TEST(ResultsFiles, AFramesTableMustHoldWhatTheResultsSay) {
    testsupport::ScratchDir dir;
    ASSERT_TRUE(instruments::WriteResultsFile("r.csv", FiveRuns(false)));
    const auto frames = testsupport::ReadFile("r.frames.csv");
    const std::string whole(frames.begin(), frames.end());
    const std::string lastRow = whole.substr(whole.rfind('\n', whole.size() - 2) + 1);
    struct Case {
        std::string frames;
        std::string line;
    };
    const Case cases[] = {
        {whole.substr(0, whole.size() - lastRow.size()), "(its frame times hold 39 of run 5, the results file 40)"},
        {whole + lastRow, "(its frame times line 202, run 5: more frame times than the results file lists for it"},
        {whole + "1,1,1\n", "(its frame times line 202, run 1: more frame times than the results file lists"},
        {"run,demoTime\n", "(its frame times have no header \"run,demoTime,ms\")"},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile("r.frames.csv", c.frames);
        Results r;
        std::string error;
        EXPECT_FALSE(instruments::ReadResultsFile("r.csv", r, error));
        EXPECT_EQ(error.rfind("r.csv: not a results file " + c.line, 0), 0u) << error;
    }
    testsupport::WriteFile("r.frames.csv", whole);
    Results r;
    std::string error;
    EXPECT_TRUE(instruments::ReadResultsFile("r.csv", r, error)) << error;
}

// A CSV file as a spreadsheet saves it again: a byte-order mark, CR LF line
// ends, TRUE and FALSE; it reads as the file the program wrote.
TEST(ResultsFiles, ACsvFileSavedByASpreadsheetStillReads) {
    testsupport::ScratchDir dir;
    Results written = FiveRuns(false);
    written.run.pacedSwaps = true;
    ASSERT_TRUE(instruments::WriteResultsFile("r.csv", written));
    const auto bytes = testsupport::ReadFile("r.csv");
    std::string saved = "\xEF\xBB\xBF";
    bool quoted = false;  // a line end inside a field stays as it is
    for (char c : std::string(bytes.begin(), bytes.end())) {
        quoted = quoted != (c == '"');
        saved += c == '\n' && !quoted ? std::string("\r\n") : std::string(1, c);
    }
    for (const std::string word : {",true,", ",false,"})
        for (size_t at = saved.find(word); at != std::string::npos; at = saved.find(word, at + 1))
            for (size_t i = 1; i + 1 < word.size(); ++i) saved[at + i] = static_cast<char>(std::toupper(word[i]));
    testsupport::WriteFile("r.csv", saved);
    Results read;
    std::string error;
    ASSERT_TRUE(instruments::ReadResultsFile("r.csv", read, error)) << error;
    EXPECT_EQ(read.run.commandLine, written.run.commandLine);
    EXPECT_TRUE(read.run.pacedSwaps);
    EXPECT_FALSE(read.run.fullScreen);
    ASSERT_EQ(read.runs.size(), written.runs.size());
    EXPECT_NEAR(read.runs[4].scenes[1].fps, written.runs[4].scenes[1].fps, 1e-3);  // kept to six digits
}

// A CSV file and its frame times are replaced together: when one cannot
// be written, the earlier pair stays as it was and nothing is left beside it.
TEST(ResultsFiles, ATableAndItsFrameTimesAreReplacedTogether) {
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("r.csv");  // the table cannot be written
    testsupport::WriteFile("r.frames.csv", "the frame times of an earlier run");
    EXPECT_FALSE(instruments::WriteResultsFile("r.csv", FiveRuns(false)));
    const auto kept = testsupport::ReadFile("r.frames.csv");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the frame times of an earlier run");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, 2u);
}

}  // namespace
