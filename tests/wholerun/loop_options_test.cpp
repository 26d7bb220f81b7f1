// The options of whole runs: --loop and --mouse-path.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// In fly mode, where a mouse path steers.
bool Parse(const std::string& arg, shell::Options& options, std::string& error) {
    // The option under test comes last; the first entry stands for the program name.
    const char* argv[] = {"quorvel", "/fly", arg.c_str()};
    return shell::ParseOptions(3, argv, options, error);
}

TEST(WholeRunOptions, LoopAndMousePathAreReadOrRefused) {
    struct Case {
        const char* arg;
        bool ok;
        int loopCycles;
        std::vector<std::pair<uint32_t, uint32_t>> path;
    };
    // Accepted rows without --loop expect one cycle, while a bare --loop expects 0. Refused rows
    // have their last two fields ignored. The pair 65535 and 65536 pins the largest coordinate
    // accepted.
    const Case cases[] = {
        {"--loop", true, 0, {}},
        {"--loop=5", true, 5, {}},
        {"--loop=0", false, 1, {}},
        {"--loop=-1", false, 1, {}},
        {"--loop=x", false, 1, {}},
        {"--mouse-path=320,240", true, 1, {{320, 240}}},
        {"--mouse-path=0,0;639,479;65535,1", true, 1, {{0, 0}, {639, 479}, {65535, 1}}},
        {"--mouse-path=", false, 1, {}},
        {"--mouse-path=1", false, 1, {}},
        {"--mouse-path=1,2;", false, 1, {}},
        {"--mouse-path=-1,2", false, 1, {}},
        {"--mouse-path=65536,2", false, 1, {}},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so no value carries over from the one before.
        shell::Options options;
        std::string error;
        EXPECT_EQ(Parse(c.arg, options, error), c.ok) << c.arg;
        if (!c.ok) {
            // A refusal must begin with the option's name: "--loop=-1" is cut at '=' to "--loop",
            // and rfind from position 0 matches just at the start.
            EXPECT_EQ(error.rfind(std::string(c.arg).substr(0, std::string(c.arg).find('=')), 0), 0u) << error;
            continue;
        }
        EXPECT_EQ(options.loopCycles, c.loopCycles) << c.arg;
        EXPECT_EQ(options.mousePath, c.path) << c.arg;
    }
}

}  // namespace
