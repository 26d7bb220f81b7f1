#include "instruments/ab.h"

#include "core/command_line.h"
#include "core/path_text.h"
#include "core/program_location.h"
#include "instruments/compare.h"
#include "instruments/instruments.h"
#include "instruments/output_file.h"
#include "instruments/results.h"
#include "platform/child_process.h"
#include "shell/console.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>
#include <system_error>

namespace instruments {

namespace {

// The options --ab keeps for itself: how many runs each side plays, where
// the results go and the comparison's chart. Every other option beside it
// goes to every run.
constexpr std::string_view kKeptOptions[] = {"--runs", "--rsd", "--results", "--chart", "--quiet"};
constexpr std::string_view kResults = "--results";
// How the program's own lines on standard error begin.
constexpr std::string_view kOwnLine = "quorvel: ";

std::string_view OptionName(std::string_view word) { return word.substr(0, word.find('=')); }

bool KeptByAb(std::string_view word) {
    return std::find(std::begin(kKeptOptions), std::end(kKeptOptions), OptionName(word)) != std::end(kKeptOptions);
}

// A word that means to set a variable: no option, and an "=" in it.
bool LooksLikeAssignment(const std::string& word) { return word.rfind('-', 0) != 0 && word.find('=') != std::string::npos; }

// NAME=value with a name of letters, digits and _ that does not start with a digit.
bool IsAssignment(const std::string& word) {
    const size_t equals = word.find('=');
    if (equals == 0 || equals == std::string::npos || std::isdigit(static_cast<unsigned char>(word[0]))) return false;
    return std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(equals),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The words beside --ab that go to every run: all but the program's name,
// --ab with its two configurations, and the options --ab keeps.
std::vector<std::string> CommonWords(const std::vector<std::string>& words) {
    std::vector<std::string> common;
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "--ab") i += 2;
        else if (!KeptByAb(words[i])) common.push_back(words[i]);
    }
    return common;
}

// "r.json" for side B as "r-b.json".
std::string SidePath(const std::string& path, const std::string& side) {
    std::string letter = side;
    std::transform(letter.begin(), letter.end(), letter.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "-" + letter;
    return path.substr(0, dot) + "-" + letter + path.substr(dot);
}

// Checks one run's words as that run would, and what --ab needs of it.
bool CheckRunWords(const std::vector<std::string>& run, const std::string& program, AbSide& side,
                   std::string& problem) {
    std::vector<const char*> argv = {program.c_str()};
    for (const std::string& word : run) argv.push_back(word.c_str());
    shell::Options options;
    if (!shell::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, problem)) return false;
    if (!options.files.empty()) {
        const std::string& word = options.files.front();
        problem = word + (LooksLikeAssignment(word) ? ": environment assignments come first, before the options"
                                                    : ": not an option of a run");
        return false;
    }
    if (options.help || options.version || options.listScenes || options.compare || !options.abConfigurations.empty() ||
        options.loopCycles != 1) {
        problem = "a run of --ab plays the timeline once: it takes no --help, --version, --list-scenes, --compare, "
                  "--ab or --loop";
        return false;
    }
    const shell::RunPlan plan = shell::PlanRun(options);
    if (plan.setupDialog) {
        problem = "every run would ask for its mode in the setup dialog: give --mode, --windowed, --fullscreen or "
                  "--headless (in the configuration or beside --ab)";
        return false;
    }
    side.capture = plan.clock.FixedStep();
    if (!shell::Quiet())
        for (const std::string& note : options.notes)
            std::fprintf(stderr, "quorvel: ab: %s: %s\n", side.name.c_str(), note.c_str());
    return true;
}

// One side from its configuration: its assignments, then its options.
bool PlanSide(const std::string& configuration, const std::vector<std::string>& common, const std::string& program,
              AbSide& side, std::string& problem) {
    std::vector<std::string> words;
    if (!core::SplitWords(configuration, words, problem)) return false;
    size_t first = 0;
    for (; first < words.size() && LooksLikeAssignment(words[first]); ++first) {
        if (!IsAssignment(words[first])) {
            problem = words[first] + ": not an environment assignment (NAME=value, the name of letters, digits "
                                     "and _, not starting with a digit)";
            return false;
        }
        side.environment.push_back(words[first]);
    }
    // The side's own options come after those beside --ab, so that a value
    // given in both is the side's; a switch (/fly) stays the first argument.
    std::vector<std::string> run = common;
    if (first < words.size() && words[first].rfind("--", 0) != 0) run.insert(run.begin(), words[first++]);
    for (size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (OptionName(word) == kResults) side.resultsPath = word.substr(word.find('=') + 1);
        else if (KeptByAb(word)) {
            problem = std::string(OptionName(word)) + " is --ab's own, for both sides: give it beside --ab";
            return false;
        }
        run.push_back(word);
    }
    // Checked as each run is played: with a results file.
    std::vector<std::string> checked = run;
    if (side.resultsPath.empty()) checked.push_back(std::string(kResults) + "=ab.json");
    if (!CheckRunWords(checked, program, side, problem)) return false;
    // Each run writes its results where --ab reads them.
    std::erase_if(run, [](const std::string& word) { return OptionName(word) == kResults; });
    side.arguments = run;
    return true;
}

// A directory of this process's own for the runs' files, removed with it.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        std::random_device random;
        for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
            char name[32];
            std::snprintf(name, sizeof name, "quorvel-ab-%08x", static_cast<unsigned>(random()));
            // Made anew, never one that was there: no one else's files are read or removed.
            if (std::filesystem::create_directory(base / name, ec)) path_ = base / name;
        }
    }
    ~ScratchDirectory() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string ReadText(const std::string& path) {
    std::ifstream file(core::PathOf(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What a run said on standard error: its own lines ("quorvel: ..."), each
// with the run named; after a failure every line, the failure's too.
void TellRunLines(const std::string& label, const std::string& errorPath, bool failed) {
    std::istringstream lines(ReadText(errorPath));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool own = line.rfind(kOwnLine, 0) == 0;
        if (own) std::fprintf(stderr, "quorvel: ab: %s: %s\n", label.c_str(), line.c_str() + kOwnLine.size());
        else if (failed) std::fprintf(stderr, "%s\n", line.c_str());
    }
}

std::string LoadText(const RunResults& run) {
    if (!run.before.loadAverage || !run.after.loadAverage) return "";
    return "; load " + FigureText(*run.before.loadAverage, "%.2f") + " before, " +
           FigureText(*run.after.loadAverage, "%.2f") + " after";
}

// Plays run `number` of a side and adds it to the side's results; the
// exit status, 0 when the run was played and read back.
int PlayRun(const AbSide& side, int number, const std::filesystem::path& scratch, Results& collected) {
    const std::string label = side.name + " run " + std::to_string(number);
    const std::string stem = core::TextOf(scratch / (side.name + "-" + std::to_string(number)));
    platform::ChildRun child{core::ProgramPath(), side.arguments, side.environment, stem + ".err"};
    child.arguments.push_back(std::string(kResults) + "=" + stem + ".json");
    child.arguments.push_back("--quiet");
    std::string error;
    const int status = child.program.empty() ? -1 : platform::RunChild(child, error);
    if (status < 0) {
        std::fprintf(stderr, "quorvel: ab: %s: the program cannot be started again: %s\n", label.c_str(),
                     child.program.empty() ? "the system does not say where it is" : error.c_str());
        return 1;
    }
    TellRunLines(label, stem + ".err", status != 0);
    if (status != 0) {
        std::fprintf(stderr, "quorvel: ab: %s ended with exit status %d: the sets are not played, nothing is written\n",
                     label.c_str(), status);
        return status;
    }
    Results one;
    if (!ReadResultsFile(stem + ".json", one, error) || one.runs.empty()) {
        std::fprintf(stderr, "quorvel: ab: %s: %s\n", label.c_str(), error.c_str());
        return 1;
    }
    if (collected.runs.empty()) collected = one;  // the first run describes the side
    else collected.runs.push_back(one.runs.front());
    const RunResults& run = collected.runs.back();
    if (!shell::Quiet())
        std::fprintf(stderr, "quorvel: ab: %s: %s%s\n", label.c_str(),
                     WatchedFigureText(run.score, run.frameMs, side.capture).c_str(), LoadText(run).c_str());
    return 0;
}

std::vector<double> Figures(const Results& results, bool capture) {
    std::vector<double> figures;
    for (const RunResults& run : results.runs) figures.push_back(WatchedFigure(run.score, run.frameMs, capture));
    return figures;
}

// The side's runs as one results file: the rule's decision marked, and the
// command line that plays one of its runs.
bool KeepSide(const AbPlan& plan, const AbSide& side, const std::string& other, Results& results) {
    const RunsDecision decision = DecideRuns(plan.rule, Figures(results, side.capture));
    for (const SetAsideRun& run : decision.setAside) results.runs[run.run].setAside = run.why;
    results.rule = plan.rule;
    results.stopReason = decision.reason + "; each run a process of its own, interleaved with " + other + "'s";
    std::vector<std::string> line = side.environment;
    line.push_back(core::ProgramPath());
    line.insert(line.end(), side.arguments.begin(), side.arguments.end());
    results.run.commandLine = core::QuotedCommandLine(line);
    SummariseResults(results);
    if (!shell::Quiet()) {
        const std::string prefix = "quorvel: ab: " + side.name + ": ";
        std::fputs(DecisionLines(plan.rule, decision, prefix, WatchedFigureName(side.capture), true).c_str(), stderr);
        if (results.runs.size() > 1) std::fprintf(stderr, "%s%s\n", prefix.c_str(), RunsLine(results).substr(kOwnLine.size()).c_str());
    }
    return WriteResults(side.resultsPath, results);
}

}  // namespace

bool PlanAb(const shell::Options& options, const std::vector<std::string>& words, AbPlan& plan, std::string& error) {
    const std::vector<std::string> common = CommonWords(words);
    const std::string program = words.empty() ? "quorvel" : words.front();
    const char* const names[] = {"A", "B"};
    for (size_t s = 0; s < plan.sides.size(); ++s) {
        AbSide& side = plan.sides[s];
        side = AbSide{};
        side.name = names[s];
        std::string problem;
        if (!PlanSide(options.abConfigurations.at(s), common, program, side, problem)) {
            error = "--ab: " + side.name + ": " + problem;
            return false;
        }
        if (side.resultsPath.empty())
            side.resultsPath = SidePath(options.resultsPath.empty() ? "ab.json" : options.resultsPath, side.name);
    }
    if (plan.sides[0].resultsPath == plan.sides[1].resultsPath) {
        error = "--ab: both sides' results would go to " + plan.sides[0].resultsPath +
                ": give each its own --results=FILE";
        return false;
    }
    plan.rule = {options.runs, options.runsUntilSteady, options.rsdPercent};
    plan.chartPath = options.chartPath;
    return true;
}

int RunAb(const AbPlan& plan) {
    for (const AbSide& side : plan.sides)
        if (!CanMakeFile(side.resultsPath, "results")) return 1;
    if (!plan.chartPath.empty() && !CanMakeFile(plan.chartPath, "chart")) return 1;
    const ScratchDirectory scratch;
    if (scratch.path().empty()) {
        std::fprintf(stderr, "quorvel: ab: no directory of its own can be made for the runs' files\n");
        return 1;
    }
    // Pairs of runs, A B then B A, while either side wants another.
    std::array<Results, 2> results;
    std::string order;
    const auto wantsAnother = [&](size_t s) {
        return DecideRuns(plan.rule, Figures(results[s], plan.sides[s].capture)).another;
    };
    for (int pair = 0; wantsAnother(0) || wantsAnother(1); ++pair) {
        for (size_t s : pair % 2 == 0 ? std::array<size_t, 2>{0, 1} : std::array<size_t, 2>{1, 0}) {
            const int status = PlayRun(plan.sides[s], pair + 1, scratch.path(), results[s]);
            if (status != 0) return status;
            order += (order.empty() ? "" : " ") + plan.sides[s].name;
        }
    }
    for (size_t s = 0; s < plan.sides.size(); ++s)
        if (!KeepSide(plan, plan.sides[s], plan.sides[1 - s].name, results[s])) return 1;
    std::printf("The sets were interleaved, each run a process of its own: %s ([1] is A, [2] is B)\n\n", order.c_str());
    std::fflush(stdout);
    return RunComparison({plan.sides[0].resultsPath, plan.sides[1].resultsPath}, plan.chartPath);
}

}  // namespace instruments
