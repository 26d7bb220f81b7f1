// The lookup order of the data files, on a scratch tree laid out as an
// unpacked package: work/ (the current directory), opt/bin/ (the program)
// and opt/share/quorvel/ (the installed data).
#include "core/data_files.h"
#include "core/program_location.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum Place { kWork = 1, kBin = 2, kShare = 4 };

struct LookupCase {
    const char* name;
    int holders;           // the places holding a file "Quorvel.yip"
    const char* expected;  // relative to the tree's root; "" for found nowhere
};

const LookupCase kCases[] = {
    {"EverywhereTheCurrentDirectoryWins", kWork | kBin | kShare, "work/Quorvel.yip"},
    {"CurrentDirectoryBeforeTheInstalledData", kWork | kShare, "work/Quorvel.yip"},
    {"BesideTheProgramBeforeTheInstalledData", kBin | kShare, "opt/bin/Quorvel.yip"},
    {"BesideTheProgramAlone", kBin, "opt/bin/Quorvel.yip"},
    {"TheInstalledDataAlone", kShare, "opt/share/quorvel/Quorvel.yip"},
    {"FoundNowhere", 0, ""},
};

class DataFileLookup : public testing::TestWithParam<LookupCase> {};

// Builds the tree under the scratch directory and makes work/ current.
struct Tree {
    testsupport::ScratchDir scratch;
    std::string root = fs::current_path().string();
    std::string bin = root + "/opt/bin";
    std::string share = root + "/opt/share/quorvel";
    Tree() {
        for (const std::string& d : {root + "/work", bin, share}) fs::create_directories(d);
        fs::current_path(root + "/work");
    }
    ~Tree() { fs::current_path(root); }
};

TEST_P(DataFileLookup, TakesTheFirstPlaceHoldingTheFile) {
    const LookupCase& c = GetParam();
    Tree tree;
    const std::pair<int, std::string> places[] = {
        {kWork, tree.root + "/work"}, {kBin, tree.bin}, {kShare, tree.share}};
    for (const auto& [place, directory] : places)
        if (c.holders & place) testsupport::WriteFile(directory + "/Quorvel.yip", std::string(directory));

    const core::DataFileLookup found = core::FindDataFile("Quorvel.yip", tree.bin);

    const std::string expected = *c.expected ? tree.root + "/" + c.expected : "";
    EXPECT_EQ(found.path.empty() ? "" : core::AbsolutePath(found.path), expected);
    if (c.holders & kWork) {
        EXPECT_EQ(found.path, "Quorvel.yip") << "the current directory's copy is opened by its bare name";
    }
    // Every place is named, whatever was found: the line for a missing file lists them.
    EXPECT_EQ(found.looked, (std::vector<std::string>{tree.root + "/work", tree.bin, tree.share}));
    if (!*c.expected) {
        EXPECT_EQ(core::NotFoundText(found),
                  "not found; looked in " + tree.root + "/work, " + tree.bin + ", " + tree.share);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, DataFileLookup, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// Whatever stands in the current directory under the name is taken, so its
// opener reports what is wrong with it instead of reading another copy.
TEST(DataFileLookupEntries, AnyEntryInTheCurrentDirectoryIsTaken) {
    Tree tree;
    testsupport::WriteFile(tree.share + "/Quorvel.yip", std::string("installed"));
    testsupport::WriteFile(tree.share + "/Quorvel.mp3", std::string("installed"));
    fs::create_directory("Quorvel.yip");
    fs::create_symlink("Quorvel.mp3", "Quorvel.mp3");  // a link to itself
    EXPECT_EQ(core::FindDataFile("Quorvel.yip", tree.bin).path, "Quorvel.yip");
    EXPECT_EQ(core::FindDataFile("Quorvel.mp3", tree.bin).path, "Quorvel.mp3");
}

// A program started from its own directory looks there once, and a program
// whose location is unknown looks only in the current directory.
TEST(DataFileLookupEntries, EachDirectoryIsLookedInOnce) {
    Tree tree;
    fs::current_path(tree.bin);
    EXPECT_EQ(core::DataDirectories(tree.bin), (std::vector<std::string>{tree.bin, tree.share}));
    EXPECT_EQ(core::DataDirectories(""), (std::vector<std::string>{tree.bin}));
    fs::current_path(tree.root);
    EXPECT_EQ(core::DataDirectories(tree.bin + "/"), (std::vector<std::string>{tree.root, tree.bin, tree.share}));
}

// The running program's directory is the one its executable lies in.
TEST(ProgramLocation, IsTheDirectoryOfTheRunningExecutable) {
    const std::string directory = core::ProgramDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_TRUE(fs::path(directory).is_absolute()) << directory;
    EXPECT_TRUE(fs::is_regular_file(directory + "/data_files_tests")) << directory;
}

}  // namespace
