// --ab as it is planned, before any run: the configurations split into
// words as a shell user writes them, environment assignments apart from
// options, what goes to every run, where each side's results go, and the
// configurations refused with a reason.
#include "core/command_line.h"
#include "instruments/ab.h"
#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each text is split by core::SplitWords and compared word for word, so the order, the number of
// words and any empty word all count.
TEST(AbPlan, ConfigurationsSplitAsAShellUserWritesThem) {
    struct Case {
        // The text as SplitWords gets it, once C++ has resolved its own escapes: \\\" in the
        // source below is a backslash and a quote here.
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"  LIBGL_ALWAYS_SOFTWARE=1\t--mode=640x480x32 ", {"LIBGL_ALWAYS_SOFTWARE=1", "--mode=640x480x32"}},
        {"'--results=my runs.json' \"--capture=a \\\"b\\\" \\\\c\"", {"--results=my runs.json", "--capture=a \"b\" \\c"}},
        {"a\\ b 'it'\\''s' ''", {"a b", "it's", ""}},
        // A backslash before anything else stays: Windows paths keep theirs.
        {"--results=C:\\runs\\a.json \"--capture=D:\\my frames\\x\"", {"--results=C:\\runs\\a.json", "--capture=D:\\my frames\\x"}},
        {"", {}},
    };
    // Words and error are new for each text, so no case can pass on what an earlier one left
    // behind.
    for (const Case& c : cases) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_TRUE(core::SplitWords(c.text, words, error)) << c.text;
        EXPECT_EQ(words, c.words) << c.text;
    }
    std::vector<std::string> words;
    std::string error;
    // The first word is complete, but the quote opened in the second never closes, and that
    // refuses the whole text. Only the reason is checked, not what words holds afterwards.
    EXPECT_FALSE(core::SplitWords("--mode=640x480x32 '--results=a.json", words, error));
    EXPECT_EQ(error, "a single quote is left open");
    EXPECT_FALSE(core::SplitWords("\"a", words, error));
    EXPECT_EQ(error, "a double quote is left open");
}

// The command line's words through the option parser and the plan; the
// parser's or the plan's reason when either refuses.
bool Plan(const std::vector<std::string>& words, instruments::AbPlan& plan, std::string& error) {
    // The pointers lead into the strings of words, so words must stay alive and unchanged while
    // argv is in use.
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    shell::Options options;
    // The parser's refusal returns before PlanAb is called, so plan keeps whatever it held; both
    // steps report through the same error.
    if (!shell::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) return false;
    return instruments::PlanAb(options, words, plan, error);
}

TEST(AbPlan, RunsGetTheCommonOptionsThenTheirOwnAndResultsFilesOfTheirOwn) {
    instruments::AbPlan plan;
    std::string error;
    // Each configuration is one word here, as the shell would pass it after removing the outer
    // quotes. The words before --ab and those after the second configuration are common to both
    // sides. A failure ends the test, since the checks below read the plan.
    ASSERT_TRUE(Plan({"quorvel", "--headless", "--runs=auto:6", "--rsd=1.5", "--ab",
                      "X_1=1 LIBGL_ALWAYS_SOFTWARE=true --mode=640x480x32 --results=a.json", "--mode=320x240x32",
                      "--mode=1024x768x32", "--results=out/r.csv", "--chart=c.png", "--capture=-", "--quiet"},
                     plan, error))
        << error;
    // These refer into plan, which the later calls of Plan fill again, so they are read only
    // before the next call.
    const instruments::AbSide& a = plan.sides[0];
    const instruments::AbSide& b = plan.sides[1];
    // A digit and an underscore are accepted after the first letter, as X_1 shows, and the
    // assignments keep their order.
    EXPECT_EQ(a.environment, (std::vector<std::string>{"X_1=1", "LIBGL_ALWAYS_SOFTWARE=true"}));
    EXPECT_TRUE(b.environment.empty());
    // --ab keeps --runs, --rsd, --results, --chart and --quiet; a side's mode comes after the common one, and wins.
    EXPECT_EQ(a.arguments, (std::vector<std::string>{"--headless", "--mode=1024x768x32", "--capture=-", "--mode=640x480x32"}));
    EXPECT_EQ(b.arguments, (std::vector<std::string>{"--headless", "--mode=1024x768x32", "--capture=-", "--mode=320x240x32"}));
    // A names its own file, which wins over the common --results=out/r.csv. B names none, so it
    // gets the common path with -b put before the extension: out/r-b.csv.
    EXPECT_EQ(a.resultsPath, "a.json");
    EXPECT_EQ(b.resultsPath, "out/r-b.csv");
    // The option comes from the common --capture=-, not from A's own configuration.
    EXPECT_TRUE(a.capture);
    // --runs=auto:6 sets two things: 6 as the most runs, and stopping earlier once the results are
    // steady.
    EXPECT_EQ(plan.rule.maxRuns, 6);
    EXPECT_TRUE(plan.rule.untilSteady);
    EXPECT_EQ(plan.rule.rsdPercent, 1.5);
    EXPECT_EQ(plan.chartPath, "c.png");

    // Without names the files are ab-a.json and ab-b.json; a switch stays the first argument.
    ASSERT_TRUE(Plan({"quorvel", "/fly", "--ab", "--headless", "--headless --mode=320x240x32"}, plan, error)) << error;
    EXPECT_EQ(plan.sides[0].resultsPath, "ab-a.json");
    EXPECT_EQ(plan.sides[1].resultsPath, "ab-b.json");
    EXPECT_EQ(plan.sides[1].arguments, (std::vector<std::string>{"/fly", "--headless", "--mode=320x240x32"}));
    // The same plan had this true after the first call, so the flag has to be set anew for each
    // plan.
    EXPECT_FALSE(plan.sides[0].capture);
    // Here the switch stands in A's own configuration and there are no common options to come
    // before it.
    ASSERT_TRUE(Plan({"quorvel", "--ab", "/basstime --headless", "--headless"}, plan, error)) << error;
    EXPECT_EQ(plan.sides[0].arguments, (std::vector<std::string>{"/basstime", "--headless"}));
}

// Each case goes through Plan, so the reason may come from the option parser or from PlanAb; a
// fault within one configuration is reported with its side, A or B.
TEST(AbPlan, ConfigurationsThatCannotBePlayedAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> words;
        const char* error;
    };
    // The other words of a case are kept acceptable, so that the reason can only be the one fault:
    // an empty configuration, as B has beside --loop=2, is no fault when the common --headless
    // settles the mode. The --vsync case leaves out that common option on purpose. Two equal
    // --results are fine for each side alone and clash only when the sides are compared.
    const Case cases[] = {
        {{"quorvel", "--ab", "--headless"}, "--ab: needs two configurations after it, e.g. --ab \"--mode=640x480x32\" "
                                            "\"--mode=1024x768x32\""},
        {{"quorvel", "--ab=x", "a", "b"}, "--ab=x: takes no value: give its two configurations as the two words after it"},
        {{"quorvel", "--ab", "--headless", "--headless", "--compare"}, "--ab compares its two sets itself: it takes no --compare"},
        {{"quorvel", "--ab", "1X=2 --headless", "--headless"},
         "--ab: A: 1X=2: not an environment assignment (NAME=value, the name of letters, digits and _, not starting "
         "with a digit)"},
        {{"quorvel", "--ab", "--headless", "A-B=1 --headless"},
         "--ab: B: A-B=1: not an environment assignment (NAME=value, the name of letters, digits and _, not starting "
         "with a digit)"},
        {{"quorvel", "--ab", "--headless X=1", "--headless"}, "--ab: A: X=1: environment assignments come first, before the options"},
        {{"quorvel", "--ab", "--headless '--mode=640x480x32", "--headless"}, "--ab: A: a single quote is left open"},
        {{"quorvel", "--ab", "--headless --runs=3", "--headless"}, "--ab: A: --runs is --ab's own, for both sides: give it beside --ab"},
        {{"quorvel", "--ab", "--headless", "--headless --chart=c.png"}, "--ab: B: --chart is --ab's own, for both sides: give it beside --ab"},
        {{"quorvel", "--ab", "--mode=abc", "--headless"}, "--ab: A: --mode=abc: expected WIDTHxHEIGHTxBITS, BITS 16 or 32"},
        {{"quorvel", "--ab", "--vsync", "--headless"},
         "--ab: A: every run would ask for its mode in the setup dialog: give --mode, --windowed, --fullscreen or "
         "--headless (in the configuration or beside --ab)"},
        {{"quorvel", "--headless", "--ab", "--loop=2", ""},
         "--ab: A: a run of --ab plays the timeline once: it takes no --help, --version, --list-scenes, --compare, "
         "--ab or --loop"},
        {{"quorvel", "--headless", "--ab", "--results=r.json", "--results=r.json"},
         "--ab: both sides' results would go to r.json: give each its own --results=FILE"},
        // What a run refuses with a results file, --ab refuses before any is played.
        {{"quorvel", "--headless", "--ab", "--contact-sheet=s.png", ""},
         "--ab: A: --contact-sheet draws its moments on a fixed step, not in real time: --results would measure that "
         "instead of the benchmark; make the sheet in a run of its own"},
    };
    // A new plan and an empty error for each case keep an earlier reason from standing in for a
    // missing one.
    for (const Case& c : cases) {
        instruments::AbPlan plan;
        std::string error;
        EXPECT_FALSE(Plan(c.words, plan, error)) << c.error;
        // The whole message is compared, so rewording a reason in the program means changing it
        // here too.
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
