// The real program on packs damaged on purpose, as a user meets them: a
// broken download, hand-edited assets beside the archive, a stray
// directory, a bad sound track. Each case runs a capture at one frame per
// demo second at a small mode and checks the exit status, the one-line
// messages naming the file and the problem, and that no sanitizer spoke. A
// damage that reaches scenes all over the timeline is played whole (the
// report comes at the end); one that only touches the frame overlay, drawn
// over every frame, ends after the first demo second.
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct DamageCase {
    const char* name;  // a case of make_case.py
    int exitCode;
    bool report;  // the run reaches the benchmark report
    std::vector<std::string> messages;  // lines (or their starts) expected on standard error
    const char* until = nullptr;  // --at moment the capture ends with; none: the whole timeline and its report
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

const std::string kReport = "Benchmarking result : [";
const std::string kNoMusic = "BASS can't music load file.";

std::string Mesh(const std::string& name, const std::string& problem) { return "quorvel: assets: " + name + ": " + problem; }

const DamageCase kCases[] = {
    {"intact", 0, true, {}},
    {"archive_missing", 0, true,
     {"quorvel: archive: Quorvel.yip: cannot open (No such file or directory)", "quorvel: assets: keret.raw: missing",
      "quorvel: city: cammap.map: not found"}},
    {"archive_truncated_100", 0, true,
     {"quorvel: archive: Quorvel.yip: damaged: the file ends inside the data of member 1 (load.raw); the members "
      "before it are whole",
      "quorvel: assets: load.raw: unreadable: compressed data ends early (archive error 262)", "quorvel: assets: keret.raw: missing"}},
    {"archive_truncated_half", 0, true,
     {"quorvel: archive: Quorvel.yip: damaged: the file ends inside the data of member ",
      "quorvel: assets: 291.raw: unreadable: compressed data ends early (archive error 262)", "quorvel: assets: d1.p3d: missing"}},
    // The walk stops at the first central-directory header: what follows it
    // is never read, so a pack cut there still plays in full.
    {"archive_truncated_end_record", 0, true, {}},
    {"archive_truncated_central", 0, true, {}},
    {"member_corrupt_deflate", 0, true, {"quorvel: assets: keret.raw: unreadable: compressed data ends early (archive error 262)"}, "1"},
    {"member_crc_mismatch", 0, true, {"quorvel: assets: keret.raw: unreadable: damaged data (invalid deflate stream or CRC mismatch) (archive error 263)"}, "1"},
    {"member_unknown_method", 0, true, {"quorvel: assets: keret.raw: unreadable: unsupported compression method (archive error 264)"}, "1"},
    // Sizes in data descriptors are not read: the walk stops after the
    // first member, and says so.
    {"archive_data_descriptor", 0, true,
     {"quorvel: archive: Quorvel.yip: damaged: a record is not a ZIP local header (or the sizes are kept in data descriptors)",
      "quorvel: assets: keret.raw: missing"}},
    {"mesh_bogus_count", 0, true,
     {Mesh("6._3d", "2147483632 vertices need 25769803584 bytes, 34560 left"),
      Mesh("kocka2._3d", "2147483632 vertices need 25769803584 bytes, 138672 left"),
      Mesh("m1._3d", "2147483632 vertices need 25769803584 bytes, 37848 left"),
      Mesh("m8._3d", "2147483632 vertices need 25769803584 bytes, 37848 left")}},
    {"mesh_face_index_v", 0, true,
     {Mesh("6._3d", "face 960 uses vertex 960 of 960"), Mesh("kocka2._3d", "face 3750 uses vertex 4056 of 4056"),
      Mesh("m1._3d", "face 1040 uses vertex 1074 of 1074"), Mesh("m8._3d", "face 1040 uses vertex 1074 of 1074")}},
    {"mesh_face_index_minus_1", 0, true,
     {Mesh("6._3d", "face 960 uses vertex -1 of 960"), Mesh("kocka2._3d", "face 3750 uses vertex -1 of 4056"),
      Mesh("m1._3d", "face 1040 uses vertex -1 of 1074"), Mesh("m8._3d", "face 1040 uses vertex -1 of 1074")}},
    {"mesh_largest_coordinate_0", 0, true,
     {Mesh("6._3d", "largest coordinate 0.000000 is not positive"),
      Mesh("kocka2._3d", "largest coordinate 0.000000 is not positive"),
      Mesh("m1._3d", "largest coordinate 0.000000 is not positive"),
      Mesh("m8._3d", "largest coordinate 0.000000 is not positive")}},
    // Texture names become file names: anything but a plain name in the
    // program's directory is refused, a plain one is just looked up.
    {"scene_name_length_200", 0, true,
     {"quorvel: assets: d1floor??.raw: not a plain file name", "quorvel: assets: starglow?.raw: not a plain file name"}},
    {"scene_name_slash", 0, true, {"quorvel: assets: a/b.raw?.raw: not a plain file name"}},
    {"scene_name_dotdot", 0, true, {"quorvel: assets: ...raw: missing"}},
    // Names Windows reads as a device, another drive's directory or a data
    // stream are refused alike everywhere (and nothing waits on a console).
    {"scene_name_device", 0, true, {"quorvel: assets: CON.raw: not a plain file name"}},
    {"scene_name_drive", 0, true, {"quorvel: assets: C:keret.raw: not a plain file name"}},
    {"scene_name_stream", 0, true, {"quorvel: assets: k.raw:s.raw: not a plain file name"}},
    // Names from a pack reach the console with their control characters escaped.
    {"scene_name_escape", 0, true, {"quorvel: assets: \\x1b[2Jevil.raw: not a plain file name"}},
    // A wrong point count shifts every later field: the counts read then are
    // refused before anything is allocated.
    {"scene_point_count_0", 0, true,
     {"quorvel: assets: d1.p3d: 1112539136 objects need 16688087040 bytes, 52327 left",
      "quorvel: assets: star.p3d: 1132700460 objects need 16990506900 bytes, 33040 left"}},
    {"scene_point_count_1", 0, true,
     {"quorvel: assets: d1.p3d: 1094972831 objects need 16424592465 bytes, 52299 left",
      "quorvel: assets: star.p3d: 1126242512 objects need 16893637680 bytes, 33012 left"}},
    {"scene_texture_index", 0, true,
     {"quorvel: assets: d1.p3d: object 4 uses texture 9999 of 3, drawn untextured",
      "quorvel: assets: star.p3d: object 3 uses texture 9999 of 2, drawn untextured"}},
    {"maps_10_bytes_short", 0, true,
     {"quorvel: city: cammap.map: 65526 bytes, expected 65536", "quorvel: city: automap.map: 65526 bytes, expected 65536",
      "quorvel: city: grid.map: 65526 bytes, expected 65536",
      "quorvel: city: colormap.map: 262134 bytes, expected 262144"}},
    {"keret_3_bytes", 0, true, {"quorvel: assets: keret.raw: 3 bytes, expected 786432"}, "1"},
    // Only a regular file overrides a member: the archive's keret.raw is used.
    {"loose_directory", 0, true, {}, "1"},
    // A capture does not follow the music, so a short track changes nothing;
    // one that does not decode at all ends the run before the assets load.
    {"music_truncated_10s", 0, true, {}},
    {"music_garbage", 1, false, {"quorvel: audio: Quorvel.mp3: not an MP3 stream", kNoMusic}},
    {"music_missing", 1, false, {"quorvel: audio: Quorvel.mp3: missing", kNoMusic}},
    {"music_empty", 1, false, {"quorvel: audio: Quorvel.mp3: empty", kNoMusic}},
    // A pipe or a directory of that name must neither hang the start nor be
    // taken for a missing file.
    {"music_fifo", 1, false, {"quorvel: audio: Quorvel.mp3: not a regular file", kNoMusic}},
    {"music_directory", 1, false, {"quorvel: audio: Quorvel.mp3: not a regular file", kNoMusic}},
    {"music_symlink_loop", 1, false,
     {"quorvel: audio: Quorvel.mp3: cannot be read (Too many levels of symbolic links)", kNoMusic}},
    // A whole archive of one member whose header claims 2^31 - 1 bytes: the
    // counts are checked against what the member's data can supply (the
    // stored bytes left in the file; 1032 bytes per deflated byte).
    {"archive_name_escape", 0, true,
     {"quorvel: archive: Quorvel.yip: damaged: the file ends inside the data of member 1 (m1\\x1b[2J._3d); the "
      "members before it are whole"}},
    {"archive_mesh_claims_2gib", 0, true,
     {"quorvel: archive: Quorvel.yip: damaged: the file ends inside the data of member 1 (m1._3d); the members "
      "before it are whole",
      Mesh("m1._3d", "178956969 vertices need 2147483628 bytes, 74 left")}},
    {"archive_scene_claims_2gib", 0, true,
     {"quorvel: assets: star.p3d: 143165575 objects need 2147483625 bytes, 21656 left"}},
    {"archive_fifo", 0, true, {"quorvel: archive: Quorvel.yip: cannot open (not a regular file)"}},
    {"archive_cut_before_central_directory", 0, true,
     {"quorvel: archive: Quorvel.yip: damaged: the file ends after member 450 where the central directory should "
      "begin; all 450 members are used"}},
    {"scene_star_without_camera", 0, true, {"quorvel: effects: star.p3d: no camera; the star objects are left out"}},
};

// While the program runs, every named pipe of the pack is opened for writing
// once a second. That succeeds only while the program sits in a blocking
// open of the pipe, which it releases; the count says how often it did.
class PipeWatch {
public:
    explicit PipeWatch(const std::string& directory) {
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            if (entry.symlink_status().type() == std::filesystem::file_type::fifo)
                pipes_.push_back(entry.path().string());
        if (!pipes_.empty()) watcher_ = std::thread([this] { Watch(); });
    }
    ~PipeWatch() { Stop(); }
    int Stop() {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
        return released_;
    }

private:
    void Watch() {
        using namespace std::chrono_literals;
        for (int tick = 1; !stop_; ++tick) {
            std::this_thread::sleep_for(100ms);
            if (tick % 10 != 0) continue;
            for (const std::string& pipe : pipes_) {
                const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) continue;   // no reader waiting
                ++released_;
                close(fd);
            }
        }
    }
    std::vector<std::string> pipes_;
    std::atomic<bool> stop_{false};
    std::atomic<int> released_{0};
    std::thread watcher_;
};

class DamagedPack : public testing::TestWithParam<DamageCase> {
protected:
    // No single allocation of the program may exceed 1 GiB: a count from a
    // damaged file that slips past the checks then stops the run at once
    // (AddressSanitizer reports it) instead of taking the machine's memory.
    static void SetUpTestSuite() {
        const char* options = std::getenv("ASAN_OPTIONS");
        const std::string before = options && *options ? std::string(options) + ":" : "";
        setenv("ASAN_OPTIONS", (before + "max_allocation_size_mb=1024").c_str(), 1);
    }
};

TEST_P(DamagedPack, EndsCleanlyWithItsMessages) {
    const DamageCase& c = GetParam();
    testsupport::ScratchDir dir;
    const std::string make = std::string("python3 '") + QV_MAKE_CASE + "' '" + QV_PACK_DIR + "/Quorvel.yip' '" +
                             QV_PACK_DIR + "/Quorvel.mp3' " + c.name + " pack";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;

    std::string arguments = "--headless --mode=160x120x32 --capture=- --fps=1";
    if (c.until) arguments += std::string(" --at=") + c.until;
    PipeWatch pipes("pack");
    const auto run = testsupport::RunQuorvel(arguments, "/dev/null", "pack");
    EXPECT_EQ(pipes.Stop(), 0) << "the program waited in the open of a named pipe";
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    for (const char* sanitizer : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(run.err.find(sanitizer), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "a control character reached the console raw";
    // A run that ends at a moment reaches it and writes that one frame
    // instead of the report.
    EXPECT_EQ(run.err.find(kReport) != std::string::npos, c.report && !c.until) << run.err;
    if (c.report && c.until) {
        EXPECT_NE(run.err.find(", 1 written"), std::string::npos) << run.err;
    }
    for (const std::string& line : c.messages)
        EXPECT_NE(run.err.find(line), std::string::npos) << "missing: " << line << "\n" << run.err;
    if (c.messages.empty()) {
        EXPECT_EQ(run.err.find("quorvel: "), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPack, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// --validate on a damaged pack: the damage is named before any digest is
// compared (the advice to make the references again would bless it), and
// nothing is drawn.
TEST(DamagedPackValidation, TheDamagedMemberIsNamedBeforeTheDigestIsCompared) {
    struct Case {
        const char* name;  // a case of make_case.py
        const char* line;
    };
    const Case cases[] = {
        {"member_crc_mismatch", "quorvel: validate: Quorvel.yip: the pack is damaged: keret.raw: unreadable: damaged data "
                                "(invalid deflate stream or CRC mismatch) (archive error 263)\n"},
        {"member_corrupt_deflate", "quorvel: validate: Quorvel.yip: the pack is damaged: keret.raw: unreadable: "},
        {"archive_truncated_100", "quorvel: validate: Quorvel.yip: the pack is damaged: load.raw: unreadable: compressed "
                                  "data ends early (archive error 262)\n"},
        {"archive_cut_before_central_directory", "quorvel: validate: Quorvel.yip: the pack is damaged: after member "},
        {"archive_name_escape", "quorvel: validate: Quorvel.yip: the pack is damaged: m1\\x1b[2J._3d: unreadable: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        const std::string make = std::string("python3 '") + QV_MAKE_CASE + "' '" + QV_PACK_DIR + "/Quorvel.yip' '" +
                                 QV_PACK_DIR + "/Quorvel.mp3' " + c.name + " pack";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        const auto run = testsupport::RunQuorvel("--headless --validate", "", "pack");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
