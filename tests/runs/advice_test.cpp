// The advice the program prints names what a user of the installed program
// has: its own options, never a script of the source tree.
#include "instruments/compare.h"
#include "instruments/runs_rule.h"
#include "platform/reference_hint.h"
#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every --option the text names is one --help lists, and it names no file
// of the source tree.
void ExpectOnlyTheProgramsOwn(const std::string& advice) {
    const std::string help = shell::HelpText();
    for (size_t at = advice.find("--"); at != std::string::npos; at = advice.find("--", at + 2)) {
        const std::string option = advice.substr(at, advice.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2) - at);
        EXPECT_NE(help.find("  " + option), std::string::npos) << option << " in: " << advice;
    }
    for (const char* tree : {".sh", "bench/", "scripts/", "BUILD_DIR"})
        EXPECT_EQ(advice.find(tree), std::string::npos) << tree << " in: " << advice;
}

instruments::ComparedFile PlayedAt(const std::string& name, const std::string& start, const std::string& end) {
    instruments::ComparedFile file{name, {}};
    instruments::RunResults run;
    run.before = {1.0, std::nullopt, start};
    run.after = {1.0, std::nullopt, end};
    file.results.runs = {run};
    return file;
}

TEST(Advice, NamesTheProgramsOwnOptions) {
    const std::string unsteady = instruments::UnsteadyAdvice(instruments::RunsRule{10, true, 2.5});
    EXPECT_NE(unsteady.find("(--ab)"), std::string::npos) << unsteady;
    ExpectOnlyTheProgramsOwn(unsteady);
    const std::string apart = instruments::FormatMachineLoad(
        {PlayedAt("a.json", "2026-12-17T02:00:00Z", "2026-12-17T02:10:00Z"),
         PlayedAt("b.json", "2026-12-17T03:00:00Z", "2026-12-17T03:10:00Z")});
    EXPECT_NE(apart.find("not interleaved with it"), std::string::npos) << apart;
    ExpectOnlyTheProgramsOwn(apart);
    ExpectOnlyTheProgramsOwn(platform::ReferencesHint());
}

}  // namespace
