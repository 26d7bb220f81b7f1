// Child processes as --ab starts its runs: the environment set over this
// process's own (a variable added, another replaced, not doubled), the
// words reaching the child whole, its standard error in a file, and its
// exit status, as the system's own shell shows them (sh here, cmd.exe on
// Windows, where the runs' words are tested with the program under Wine).
#include "platform/child_process.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string ErrorText(const std::string& path) {
    const auto bytes = testsupport::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

#ifdef _WIN32
const std::string kShell = "C:\\windows\\system32\\cmd.exe";
platform::ChildRun ShowEnvironment() { return {kShell, {"/c", "set QV_AB_>&2"}, {}, "child.err"}; }
platform::ChildRun ExitWith(int status) { return {kShell, {"/c", "exit " + std::to_string(status)}, {}, "child.err"}; }
void SetOwn(const char* assignment) { _putenv(assignment); }
#else
const std::string kShell = "/bin/sh";
platform::ChildRun ShowEnvironment() { return {kShell, {"-c", "env | grep ^QV_AB_ | sort >&2"}, {}, "child.err"}; }
platform::ChildRun ExitWith(int status) { return {kShell, {"-c", "exit " + std::to_string(status)}, {}, "child.err"}; }
void SetOwn(const char* assignment) { putenv(const_cast<char*>(assignment)); }
#endif

TEST(ChildProcess, TheEnvironmentIsThisProcesssWithTheAssignmentsOverIt) {
    testsupport::ScratchDir dir;
    SetOwn("QV_AB_KEPT=own");
    SetOwn("QV_AB_REPLACED=own");
    platform::ChildRun child = ShowEnvironment();
    child.environment = {"QV_AB_ADDED=a b=c", "QV_AB_REPLACED=new"};
    std::string error;
    ASSERT_EQ(platform::RunChild(child, error), 0) << error;
    std::string shown = ErrorText("child.err");
    std::erase(shown, '\r');
    EXPECT_EQ(shown, "QV_AB_ADDED=a b=c\nQV_AB_KEPT=own\nQV_AB_REPLACED=new\n");
}

TEST(ChildProcess, ItsExitStatusOrWhyItCouldNotStart) {
    testsupport::ScratchDir dir;
    std::string error;
    EXPECT_EQ(platform::RunChild(ExitWith(3), error), 3) << error;
    EXPECT_EQ(platform::RunChild(ExitWith(0), error), 0) << error;
    platform::ChildRun missing = ExitWith(0);
    missing.program = "no-such-program-here";
    error.clear();
    EXPECT_EQ(platform::RunChild(missing, error), -1);
    EXPECT_FALSE(error.empty());
}

#ifndef _WIN32
// No shell splits the words on the way: each reaches the child as given.
TEST(ChildProcess, WordsReachTheChildWhole) {
    testsupport::ScratchDir dir;
    const platform::ChildRun child{kShell,
                                   {"-c", "printf '[%s]' \"$@\" >&2", "sh", "two words", "it's \"quoted\" $HOME", "", "a\\"},
                                   {},
                                   "child.err"};
    std::string error;
    ASSERT_EQ(platform::RunChild(child, error), 0) << error;
    EXPECT_EQ(ErrorText("child.err"), "[two words][it's \"quoted\" $HOME][][a\\]");
    // A signal ends it: 128 + the signal's number.
    EXPECT_EQ(platform::RunChild({kShell, {"-c", "kill -TERM $$"}, {}, "child.err"}, error), 128 + 15);
}
#endif

}  // namespace
