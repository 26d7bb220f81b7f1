// quorvel --ab "A" "B": two configurations of the benchmark played in turn,
// A B B A A B B A ..., each run a child process of this program with its
// own options and environment, so that whatever the machine does over the
// minutes weighs on both sides alike (a plain A B A B would give B the
// later, on a slowing machine the slower, half of every pair). Then each
// side's runs are kept in one results file and the two compared as
// --compare compares them.
#pragma once

#include "instruments/runs_rule.h"
#include "shell/options.h"

#include <array>
#include <string>
#include <vector>

namespace instruments {

// One side as its runs are played.
struct AbSide {
    std::string name;                      // "A" or "B"
    std::vector<std::string> environment;  // NAME=value, set for its runs
    std::vector<std::string> arguments;    // each run's, after the program's name
    std::string resultsPath;               // where the side's runs are kept
    bool capture = false;                  // fixed-step runs, whose speed over all frames is watched
};

struct AbPlan {
    std::array<AbSide, 2> sides;
    RunsRule rule;  // for each side
    std::string chartPath;
};

// The plan from the options and the command line's words as given (the
// program's name first). False with a one-line reason for a configuration
// that cannot be played: one with a quote left open, an assignment whose
// name is not a plain name (letters, digits and _, not starting with a
// digit), a run's option refused as that run would refuse it, an option
// --ab keeps to itself (--runs, --rsd, --chart, --quiet), a run that
// would ask for its mode in the setup dialog, or both sides' results in
// one file.
bool PlanAb(const shell::Options& options, const std::vector<std::string>& words, AbPlan& plan, std::string& error);

// Plays the plan, writes both results files and prints their comparison;
// the exit status (a run that fails stops them all, and its own lines are
// shown).
int RunAb(const AbPlan& plan);

}  // namespace instruments
