// --compare on files a user is handed: many files, many runs, many scenes,
// text that is not text, and marks a reader can check against the lines
// above them.
#include "core/printable.h"
#include "instruments/compare.h"
#include "instruments/results.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using instruments::ComparedFile;

const std::vector<std::string> kSceneNames = {"star", "lens", "rotatingText", "tunnel", "platform", "android", "city"};

// A file of runs: run k scores scores[k] and draws every scene at
// 50 + k frames per second, or at what `fps` gives for its name.
ComparedFile Runs(const std::string& name, const std::vector<int32_t>& scores,
                  const std::vector<std::string>& scenes = kSceneNames) {
    ComparedFile f{name, {}};
    f.results.run.width = 640;
    f.results.run.height = 480;
    f.results.run.colourBits = 32;
    f.results.run.clockSource = "system millisecond timer";
    for (size_t k = 0; k < scores.size(); ++k) {
        instruments::RunResults run;
        run.score = scores[k];
        for (const std::string& scene : scenes) {
            instruments::SceneResult s;
            s.name = scene;
            s.frames = 100;
            s.fps = 50 + static_cast<double>(k);
            s.p99Ms = 30;
            run.scenes.push_back(s);
        }
        f.results.runs.push_back(run);
    }
    instruments::SummariseResults(f.results);
    return f;
}

// The line of `text` that begins with `start`, or "" without one.
std::string LineStarting(const std::string& text, const std::string& start) {
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, start.size(), start) == 0) return text.substr(at, end - at);
        at = end + 1;
    }
    return "";
}

// A hundred files and more: the heading "[101] against [1]" is wider than
// the names' column of ten files, and the column widens so that the runs,
// ratio and verdict columns of the heading stand over those of the rows.
TEST(Compare, AHundredFilesAndMoreLineUp) {
    std::vector<ComparedFile> files;
    for (int f = 0; f < 101; ++f) files.push_back(Runs("r" + std::to_string(f) + ".json", {2000 + f}));
    const std::string runs = instruments::FormatRunComparison(files);
    for (const char* heading : {"[2] against [1]", "[100] against [1]", "[101] against [1]"}) {
        SCOPED_TRACE(heading);
        const size_t at = runs.find(std::string("\n") + heading);
        ASSERT_NE(at, std::string::npos) << runs.substr(0, 2000);
        const std::string head = LineStarting(runs.substr(at + 1), heading);
        const std::string row = LineStarting(runs.substr(at + 1), "star ");
        const std::string score = LineStarting(runs.substr(at + 1), "score ");
        EXPECT_EQ(head.find("runs") + 4, row.find("1/1") + 3) << head << "\n" << row;
        EXPECT_EQ(head.find("ratio") + 5, row.find("1.0") + 5) << head << "\n" << row;
        EXPECT_EQ(row.find("1/1"), score.find("1/1")) << row << "\n" << score;
    }
    // Ten files keep the narrower column of before.
    EXPECT_NE(runs.find("\n[2] against [1]    runs   ratio"), std::string::npos);
    const std::string table = instruments::FormatComparison(files);
    EXPECT_NE(table.find("[101] fps"), std::string::npos);
}

// Scenes are looked up by name: a file of many unknown scenes has its
// first few named and the rest counted, and a run that repeats a name
// counts its first only, in the table and in the runs' verdicts.
TEST(Compare, ScenesAreFoundByNameOnceARun) {
    std::vector<std::string> scenes = kSceneNames;
    for (int i = 0; i < 12; ++i) scenes.push_back("extra" + std::to_string(i));
    ComparedFile a = Runs("a.json", {2000, 2010, 1990}, scenes);
    ComparedFile b = Runs("b.json", {2000, 2010, 1990});
    // The median run (the first, by its score) says "star" again at 900 fps.
    instruments::SceneResult again = a.results.runs[0].scenes[0];
    again.fps = 900;
    a.results.runs[0].scenes.push_back(again);
    const std::string table = instruments::FormatComparison({a, b});
    EXPECT_NE(table.find("\nstar                50.0     30.0      50.0   1.000     30.0\n"), std::string::npos) << table;
    const std::string runs = instruments::FormatRunComparison({a, b});
    EXPECT_NE(runs.find("\nstar                3/3   1.000"), std::string::npos) << runs;
    EXPECT_NE(runs.find("\nextra11         not compared: only [1] has this scene\n"), std::string::npos) << runs;
    std::vector<std::string> warnings;
    for (const std::string& w : instruments::ComparisonWarnings({a, b}))
        if (w.find("unknown scene") != std::string::npos) warnings.push_back(w);
    ASSERT_EQ(warnings.size(), 6u);
    EXPECT_EQ(warnings[0], "warning: [1] a.json: an unknown scene \"extra0\", not one of this program's");
    EXPECT_EQ(warnings[4], "warning: [1] a.json: an unknown scene \"extra4\", not one of this program's");
    EXPECT_EQ(warnings[5], "warning: [1] a.json: and 7 more unknown scenes");
}

// Control characters and what is not UTF-8 show as escapes; text, in any
// script, and Windows paths stay as they are.
TEST(Printable, ControlCharactersShowAsEscapes) {
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "llvmpipe (LLVM 15.0.6, 256 bits)"},
        {"a\x1b[2J\x1b[Hb", "a\\x1b[2J\\x1b[Hb"},          // clear the screen, cursor home
        {"one\ntwo\r\tthree", "one\\ntwo\\r\\tthree"},
        {std::string("nul\0bel\x07", 8), "nul\\x00bel\\x07"},
        {"del\x7f", "del\\x7f"},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},                 // U+009B, the C1 control sequence introducer
        {"\x9b" "31m", "\\x9b31m"},                          // the same as a lone byte, not UTF-8
        {"Ger\xc3\xa4t \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 \xc2\xa0", "Ger\xc3\xa4t \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 \xc2\xa0"},
        {"cut \xe6\x97", "cut \\xe6\\x97"},                  // a sequence the text ends in
        {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xff", "\\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80 \\xff"},  // overlong, surrogate, past U+10FFFF
        {"C:\\runs\\r.json", "C:\\runs\\r.json"},
    };
    for (const Case& c : cases) EXPECT_EQ(core::Printable(c.text), c.shown) << c.shown;
    EXPECT_EQ(core::Printable("line\nnext\x1b", true), "line\nnext\\x1b");
}

// Text a results file holds reaches the comparison's lines escaped: its
// renderer, version, clock, machine, digests, loose files, hours and scene
// names. No control character but the lines' own ends is left, and a name
// holding a line break still makes one row: the lines are those of the
// same files with every control character replaced by a letter.
TEST(Compare, TextFromTheFilesShowsItsControlCharactersEscaped) {
    const std::string hostile = "\x1b[2J\x1b[H\r\n\x07\xc2\x9b";
    auto withText = [](const std::string& text) {
        ComparedFile a = Runs("a.json", {2000, 2010, 1990}, {"star", "lens", "city" + text});
        ComparedFile b = Runs("b" + text + ".json", {2100, 2110, 2090}, {"star", "lens", "city" + text});
        instruments::RunDescription& r = b.results.run;
        r.glRenderer = "llvmpipe" + text;
        r.glVersion = "4.5" + text;
        r.clockSource = "system millisecond timer" + text;
        r.cpuModel = "CPU" + text;
        r.programVersion = "1.0" + text;
        r.packSha256 = "ab" + text + std::string(64, 'a');
        r.musicSha256 = text;
        r.looseFiles = {{"keret" + text + ".raw", 3, std::string(64, 'e')}};
        a.results.run.packSha256 = std::string(64, 'a');
        a.results.run.programVersion = "1.0";
        for (instruments::RunResults& run : b.results.runs) {
            run.before = {1.0, 0.0, "2026-12-17T02:00:00Z" + text};
            run.after = {1.0, 0.0, "2026-12-17T02:03:00Z" + text};
        }
        const std::vector<ComparedFile> files = {a, b};
        std::string text2 = instruments::FormatComparison(files) + instruments::FormatMachineLoad(files) +
                            instruments::FormatRunComparison(files);
        for (const std::string& w : instruments::ComparisonWarnings(files)) text2 += w + "\n";
        return text2;
    };
    const std::string shown = withText(hostile);
    for (char c : shown)
        EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) << static_cast<int>(c);
    EXPECT_EQ(shown.find("\xc2\x9b"), std::string::npos);
    EXPECT_NE(shown.find("llvmpipe\\x1b[2J\\x1b[H\\r\\n\\x07\\xc2\\x9b"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[2] b\\x1b[2J"), std::string::npos) << shown;
    const std::string plain = withText(std::string(hostile.size(), 'x'));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), std::count(plain.begin(), plain.end(), '\n'));
}

// Tables list the scenes in the order the timeline plays them (android
// before platform), whatever order the files hold them in, and then the
// scenes only a file knows.
TEST(Compare, ScenesStandInTheTimelinesOrder) {
    const ComparedFile a = Runs("a.json", {2000, 2010, 1990}, {"town", "city", "platform", "android", "star"});
    const ComparedFile b = Runs("b.json", {2000, 2010, 1990}, kSceneNames);
    const std::vector<std::string> order = {"star", "lens", "rotatingText", "tunnel", "android", "platform", "city",
                                            "town"};
    for (const std::string& text : {instruments::FormatComparison({a, b}), instruments::FormatRunComparison({a, b})}) {
        size_t last = 0;
        for (const std::string& scene : order) {
            const size_t at = text.find("\n" + scene + " ");
            ASSERT_NE(at, std::string::npos) << scene << "\n" << text;
            EXPECT_GT(at, last) << scene << "\n" << text;
            last = at;
        }
    }
}

// A run's load: the load average before and after, and the steal time it
// took over its minutes (none recorded where stolen is below 0).
struct RunLoad {
    std::optional<double> before, after;
    double stolen = -1;
    int minutes = 3;
};

ComparedFile Loaded(const std::string& name, const std::vector<RunLoad>& loads, int logicalCores = 1) {
    ComparedFile f = Runs(name, std::vector<int32_t>(loads.size(), 2000));
    f.results.run.logicalCores = logicalCores;
    int minute = 0;
    for (size_t k = 0; k < loads.size(); ++k) {
        instruments::RunResults& run = f.results.runs[k];
        char start[32], end[32];
        std::snprintf(start, sizeof start, "2026-12-17T03:%02d:00Z", minute);
        minute += loads[k].minutes;
        std::snprintf(end, sizeof end, "2026-12-17T03:%02d:00Z", minute);
        run.before = {loads[k].before, std::nullopt, start};
        run.after = {loads[k].after, std::nullopt, end};
        if (loads[k].stolen >= 0) run.before.stealSeconds = 100, run.after.stealSeconds = 100 + loads[k].stolen;
    }
    return f;
}

// The figures a busier mark quotes, "busier during [2]: load 19.24 against
// 17.72" or "... steal 0.50 % against 0.10 %": whose, and the two figures.
struct MarkFigures {
    bool found = false;
    std::string who, busier, other;
};
MarkFigures FiguresOf(const std::string& mark) {
    MarkFigures figures;
    const size_t at = mark.find("busier during [");
    if (at == std::string::npos) return figures;
    figures.who = mark.substr(at + 15, 1);
    std::istringstream words(mark.substr(mark.find("]: ", at) + 3));
    std::string kind, word;
    words >> kind >> figures.busier;
    while (words >> word && word != "against") {}
    words >> figures.other;
    while (!figures.other.empty() && (figures.other.back() == ')' || figures.other.back() == ':')) figures.other.pop_back();
    figures.found = (kind == "load" || kind == "steal") && !figures.busier.empty() && !figures.other.empty();
    return figures;
}

// Every mark quotes figures that the load lines above it show: the first
// figure is on the busier set's line, the second on the other's. The sets
// are those where a median of the runs' means is not the mean of the
// medians, where only one side of the runs is known, and where steal is
// set against runs of another count and another machine.
TEST(Compare, MarksQuoteTheFiguresOfTheLoadLines) {
    struct Case {
        const char* what;
        ComparedFile a, b;
    };
    const Case cases[] = {
        {"means of the runs",
         Loaded("a.json", {{15.19, 15.19}, {15.0, 16.0}, {15.5, 15.19}}),
         Loaded("b.json", {{18.52, 21.0}, {18.0, 19.09}, {19.5, 22.0}})},
        {"after only", Loaded("a.json", {{std::nullopt, 2.0}, {std::nullopt, 2.2}}), Loaded("b.json", {{0.9, 1.1}})},
        {"steal over more runs",
         Loaded("a.json", {{1.0, 1.0, 0.1}, {1.0, 1.0, 0.1}, {1.0, 1.0, 0.1}, {1.0, 1.0, 0.1}, {1.0, 1.0, 0.1}}),
         Loaded("b.json", {{1.0, 1.0, 9.0, 5}}, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string lines = instruments::FormatMachineLoad({c.a, c.b});
        const std::string mark = instruments::BusierMark(instruments::SummariseLoad(c.a.results),
                                                         instruments::SummariseLoad(c.b.results), "[1]", "[2]");
        const MarkFigures figures = FiguresOf(mark);
        ASSERT_TRUE(figures.found) << mark << "\n" << lines;
        const std::string busier = "[" + figures.who + "] load", other = figures.who == "1" ? "[2] load" : "[1] load";
        EXPECT_NE(LineStarting(lines, busier).find(" " + figures.busier + " "), std::string::npos) << mark << "\n" << lines;
        EXPECT_NE(LineStarting(lines, other).find(" " + figures.other + " "), std::string::npos) << mark << "\n" << lines;
        EXPECT_NE(lines.find(mark.substr(1, mark.size() - 2)), std::string::npos) << mark << "\n" << lines;
    }
    // Steal at one rate over five runs and over one marks nothing.
    const ComparedFile five = Loaded("a.json", {{1, 1, 0.9}, {1, 1, 0.9}, {1, 1, 0.9}, {1, 1, 0.9}, {1, 1, 0.9}});
    const ComparedFile one = Loaded("b.json", {{1, 1, 0.9}});
    EXPECT_EQ(instruments::BusierMark(instruments::SummariseLoad(five.results), instruments::SummariseLoad(one.results),
                                      "[1]", "[2]"),
              "");
}

// A file whose set was stopped before its end ("stopped after 2 of 5
// runs") gets a warning naming it, on either side; other reasons none.
TEST(Compare, AStoppedSetGetsAWarning) {
    struct Case {
        std::string reason;
        std::string warning;  // "" for none
    };
    const Case cases[] = {
        {"stopped after 2 of 5 runs",
         "warning: [2] b.json: stopped after 2 of 5 runs: the set holds only the runs it finished, fewer than it was "
         "asked to play, and its verdicts rest on them alone"},
        {"stopped\x1b[2J", "warning: [2] b.json: stopped\\x1b[2J: the set holds only"},
        {"5 runs, as asked", ""},
        {"not steady: RSD 4.71 % after 10 runs, the most allowed", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ComparedFile a = Runs("a.json", {2000}), b = Runs("b.json", {2000});
        a.results.run.packSha256 = b.results.run.packSha256 = std::string(64, 'a');
        b.results.stopReason = c.reason;
        std::vector<std::string> warnings = instruments::ComparisonWarnings({a, b});
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
        }
        // The first file's too.
        warnings = instruments::ComparisonWarnings({b, a});
        ASSERT_EQ(warnings.size(), c.warning.empty() ? 0u : 1u);
        if (!c.warning.empty()) {
            EXPECT_EQ(warnings[0].rfind("warning: [1] b.json: " + c.reason.substr(0, 7), 0), 0u) << warnings[0];
        }
    }
}

}  // namespace

namespace {

// Runs that --runs=auto set aside as disturbed count in no figure of a
// comparison, as in none of their file's: the score's row compares the
// counted runs alone, and a warning says how many were left out.
TEST(Compare, RunsSetAsideAreLeftOut) {
    testsupport::ScratchDir dir;
    ComparedFile a = Runs("a.json", {2000, 2010, 3990, 1990, 2005});
    a.results.runs[2].setAside = "3990: 98.5 % above the median 2005, 20.1 MADs from it";
    instruments::SummariseResults(a.results);
    const ComparedFile b = Runs("b.json", {2000, 2010, 1990, 2005});
    ASSERT_TRUE(instruments::WriteResultsFile("a.json", a.results));
    ASSERT_TRUE(instruments::WriteResultsFile("b.json", b.results));
    testing::internal::CaptureStdout();
    EXPECT_EQ(instruments::RunComparison({"a.json", "b.json"}, ""), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("warning: [1] a.json: 1 run that --runs=auto set aside as disturbed is left out of the "
                       "comparison\n"),
              std::string::npos)
        << out;
    // The runs' own table, the last row that names the score.
    const size_t row = out.rfind("\nscore ");
    ASSERT_NE(row, std::string::npos) << out;
    EXPECT_EQ(out.substr(row, out.find('\n', row + 1) - row).find(" 4/4 ") != std::string::npos, true) << out;
}

}  // namespace
