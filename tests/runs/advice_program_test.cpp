// Advice followed as printed: references that are missing are made again
// with the command --validate's line gives, and validation then passes.
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testsupport::RunQuorvel;

TEST(Advice, TheReferencesLineGivesACommandThatMakesThem) {
    testsupport::ScratchDir dir;
    testsupport::CopyPack(QV_PACK_DIR);
    // An empty validation/ here stands before the references beside the program.
    std::filesystem::create_directory("validation");
    const auto missing = RunQuorvel("--headless --validate");
    EXPECT_EQ(missing.exitCode, 1);
    const std::string before = "no reference pictures described; make new ones from this pack on Mesa's llvmpipe, "
                               "where --validate looks first: ";
    const size_t at = missing.err.find(before);
    ASSERT_NE(at, std::string::npos) << missing.err;
    std::string command = missing.err.substr(at + before.size());
    command = command.substr(0, command.find('\n'));
    // The command as given, with the program the test runs in place of its name.
    const std::string program = "quorvel ";
    const size_t name = command.find(program);
    ASSERT_NE(name, std::string::npos) << command;
    const auto made = RunQuorvel(command.substr(name + program.size()), "", ".", command.substr(0, name));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto validated = RunQuorvel("--headless --validate");
    EXPECT_EQ(validated.exitCode, 0) << validated.err << validated.out;
    EXPECT_NE(validated.out.find("/validation, threshold "), std::string::npos) << validated.out;
}

}  // namespace
