// The generated pack as a whole: every member the demo opens, with its size;
// the archive's records; the step count of the loading screen; the
// soundtrack; and that the generator writes the same bytes on every run.
#include "effects/startup_loads.h"
#include "tests/pack/pack_reader.h"
#include "tests/support/pack_facts.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace packtest {
namespace {

// Checks the pack from two sides: the Pack fixture reads members by name through the reader, while
// the plain TESTs work on the built files by path. Fixed-size members are compared with a table;
// meshes and scenes, whose size follows from counts inside them, are parsed instead. Those counts
// then feed the loading-step sum, which is held against a shared constant. The sizes here are
// width x height x bytes per pixel, so 512 x 384 RGBA comes to 786432 bytes.
constexpr int32_t kRgba512x384 = 512 * 384 * 4;
constexpr int32_t kRgb512x384 = 512 * 384 * 3;
constexpr int32_t kRgb256 = 256 * 256 * 3;

struct Expected {
    const char* name;
    int32_t size;
};

// Every fixed-size member, with the size its loader reads.
const Expected kMembers[] = {
    {"load.raw", 512 * 64 * 3}, {"loading.raw", kRgb512x384}, {"szoveg.raw", 256 * 128 * 3},
    {"keret.raw", kRgba512x384}, {"nyers6.raw", kRgba512x384}, {"logo.raw", 256 * 512 * 3},
    {"flare3.raw", 32 * 32 * 3}, {"ombra.raw", kRgb512x384},
    {"text.raw", kRgb256}, {"lens4.raw", 128 * 128 * 3}, {"screen3.raw", kRgb512x384},
    {"flare2.raw", 32 * 32 * 3}, {"try.raw", kRgba512x384},
    {"rottext.raw", kRgb256}, {"try3.raw", kRgba512x384},
    {"tunnel.raw", 512 * 256 * 3}, {"flare.raw", 128 * 128 * 3}, {"a54x.raw", 256 * 64 * 4}, {"try2.raw", kRgba512x384},
    {"platext.raw", kRgb256}, {"screen4.raw", kRgb512x384}, {"try4.raw", kRgba512x384},
    {"osztext.raw", kRgb256}, {"android.raw", kRgba512x384},
    {"cammap.map", 65536}, {"automap.map", 65536}, {"grid.map", 65536}, {"colormap.map", 262144},
    {"0.ra", kRgb256}, {"1.ra", kRgb256}, {"2.ra", kRgb256}, {"3.ra", kRgb256}, {"bkg.raw", kRgb256},
    {"crw1.raw", 64 * 384 * 4}, {"crw2.raw", 64 * 384 * 4}, {"crw3.raw", 64 * 384 * 4}, {"crw4.raw", 64 * 384 * 4},
    {"racs2.raw", 64 * 384 * 4}, {"gracsv.raw", 512 * 32 * 4}, {"nevek.raw", 2048 * 32 * 3}, {"ifly.raw", 256 * 128 * 4},
};

// Members whose size follows from their own counts (checked by parsing).
const char* const kMeshes[] = {"6._3d", "kocka2._3d", "m1._3d", "m2._3d", "m3._3d", "m4._3d",
                               "m5._3d", "m6._3d", "m7._3d", "m8._3d"};

class Pack : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the suite's first test, so a test that reads members must
    // be a TEST_F on this fixture or call OpenPack itself.
    static void SetUpTestSuite() { OpenPack(); }
};

TEST_F(Pack, EveryNamedMemberHasItsSize) {
    for (const Expected& m : kMembers) EXPECT_EQ(MemberSizeOf(m.name), m.size) << m.name;
    for (int i = 0; i < 392; ++i) {
        std::string name = std::to_string(i) + ".raw";
        // 0.raw to 391.raw at 3072 bytes each. ASSERT stops at the first bad picture instead of
        // reporting up to 392 failures.
        ASSERT_EQ(MemberSizeOf(name), 32 * 32 * 3) << name;
    }
    for (const char* name : kMeshes) {
        Mesh mesh;
        EXPECT_TRUE(ParseMesh(MemberBytes(name), mesh)) << name;
    }
}

TEST_F(Pack, SceneFilesParseAndTheirTexturesArePresent) {
    for (const char* name : {"star.p3d", "d1.p3d"}) {
        SceneInfo scene;
        ASSERT_TRUE(ParseScene(MemberBytes(name), scene)) << name;
        ASSERT_FALSE(scene.textureNames.empty()) << name;
        for (const std::string& texture : scene.textureNames) {
            EXPECT_LE(texture.size(), 9u);
            // Scene files name textures without the extension, so it is added here before the
            // lookup.
            EXPECT_EQ(MemberSizeOf(texture + ".raw"), kRgb256) << name << " names " << texture;
        }
        // The cast turns a negative index into a huge one, so this single comparison rejects both
        // ends of the range.
        for (const SceneObjectInfo& o : scene.objects) EXPECT_LT(size_t(o.textureIndex), scene.textureNames.size()) << name;
    }
}

// Start-up order of the loaders and the steps each one takes; the scene
// files and the three counted meshes come from the pack itself.
TEST_F(Pack, LoadingTakesThePacksStepsAsTheProgramCountsThem) {
    SceneInfo star, room;
    Mesh lens, android, cube;
    ASSERT_TRUE(ParseScene(MemberBytes("star.p3d"), star));
    ASSERT_TRUE(ParseScene(MemberBytes("d1.p3d"), room));
    ASSERT_TRUE(ParseMesh(MemberBytes("6._3d"), lens));
    ASSERT_TRUE(ParseMesh(MemberBytes("m1._3d"), android));
    ASSERT_TRUE(ParseMesh(MemberBytes("kocka2._3d"), cube));
    // Fixed step counts are written out, the rest computed from the parsed data. With MeshSteps as
    // 6 + ceil(V / 80), a cube of 4056 vertices takes 6 + 51 = 57 steps, and the platform row 60.
    struct Stage {
        const char* what;
        int steps;
    } stages[] = {
        {"frame overlay", 1},
        {"frame pictures", 392},
        {"star scene", SceneSteps(star) + 3},
        {"closing picture", 1},
        {"lens scene", 5 + MeshSteps(int32_t(lens.vertices.size()))},
        {"rotating text", 2},
        {"tunnel", 4},
        {"platform", 3 + MeshSteps(int32_t(cube.vertices.size()))},
        {"android", MeshSteps(int32_t(android.vertices.size())) + 8 * 2 + SceneSteps(room) + 2},
        {"city", 4 + 13},
    };
    int total = 0;
    for (const Stage& s : stages) {
        std::printf("  %-16s %3d steps\n", s.what, s.steps);
        total += s.steps;
    }
    // This sum and the program's own are held against the same constant, so a loader that changes
    // its steps needs the stage row, the constant and the program's table changed together.
    EXPECT_EQ(total, testsupport::kPackLoadSteps);
    EXPECT_EQ(effects::LoadStepTotal(), testsupport::kPackLoadSteps) << "the program's own sum of its loads";
}

TEST(PackArchive, LocalHeadersCarrySizesAndEveryMemberIsDeflated) {
    std::vector<uint8_t> zip = testsupport::ReadFile(PackPath("Quorvel.yip"));
    // 22 bytes is the end-of-central-directory record alone, which is all an empty zip holds.
    ASSERT_GT(zip.size(), 22u);
    size_t at = 0, members = 0;
    // Zip fields are little-endian and may lie at odd offsets, so they are put together byte by
    // byte. The unsigned result also lets u32 shift the high half without signed overflow.
    auto u16 = [&](size_t p) { return uint32_t(zip[p] | zip[p + 1] << 8); };
    auto u32 = [&](size_t p) { return u16(p) | u16(p + 2) << 16; };
    // A local header has 30 fixed bytes; the bounds test comes first so that the signature is read
    // only when they are there.
    while (at + 30 <= zip.size() && u32(at) == 0x04034b50) {
        std::string name(zip.begin() + long(at + 30), zip.begin() + long(at + 30 + u16(at + 26)));
        // With bit 3 set, the sizes would follow the data and the header could hold zeros, leaving
        // the jump below without a length.
        EXPECT_EQ(u16(at + 6) & 8u, 0u) << name << ": data descriptor";
        EXPECT_EQ(u16(at + 8), 8u) << name << ": not deflated";
        EXPECT_GT(u32(at + 22), 0u) << name << ": no size in the local header";
        // Skips the fixed part, the name, the extra field and the compressed data: a name of 8, no
        // extra field and 100 bytes of data move on by 138.
        at += 30 + u16(at + 26) + u16(at + 28) + u32(at + 18);
        ++members;
    }
    EXPECT_EQ(u32(at), 0x02014b50u) << "local headers must run up to the central directory";
    // At least 450: the 41 rows of kMembers, 392 frame pictures, 10 meshes, 2 scenes and 5 more.
    EXPECT_GE(members, 41u + 392 + 10 + 2 + 5);
    std::printf("  archive: %zu members, %zu bytes (%.2f MiB)\n", members, zip.size(), zip.size() / 1048576.0);
    EXPECT_LE(zip.size(), 20u * 1024 * 1024);
}

TEST(PackArchive, InfoZipFindsNoFault) {
    if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
    // -t unpacks and checks CRCs without writing files; 2>&1 brings warnings into the text
    // searched below.
    std::string command = "unzip -tq '" + PackPath("Quorvel.yip") + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for unzip and returns its exit status, so the output is read to its end first.
    int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("warning"), std::string::npos) << output;
    EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
}

TEST(PackMusic, DecodesToAtLeast200SecondsOf44kStereo) {
    mpg123_init();
    int error = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &error);
    ASSERT_NE(mh, nullptr);
    ASSERT_EQ(mpg123_open(mh, PackPath("Quorvel.mp3").c_str()), MPG123_OK);
    long rate = 0;
    int channels = 0, encoding = 0;
    ASSERT_EQ(mpg123_getformat(mh, &rate, &channels, &encoding), MPG123_OK);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    // Decode it all: the length counts only what really decodes.
    std::vector<unsigned char> buffer(65536);
    size_t done = 0, total = 0;
    int result;
    // A format change is not the end of the stream, so it keeps the loop going.
    while ((result = mpg123_read(mh, buffer.data(), buffer.size(), &done)) == MPG123_OK || result == MPG123_NEW_FORMAT)
        total += done;
    // The call that ends the loop may still have delivered bytes, which the loop body did not add.
    total += done;
    EXPECT_EQ(result, MPG123_DONE);
    // Four bytes per stereo frame of 16-bit samples, so 200 seconds need 35280000 bytes.
    double seconds = double(total) / (44100.0 * 4);
    std::printf("  soundtrack: %.2f s\n", seconds);
    EXPECT_GE(seconds, 200.0);
    mpg123_close(mh);
    mpg123_delete(mh);
}

TEST(PackGenerator, SecondRunWritesTheSameBytes) {
    testsupport::ScratchDir dir;
    // The single quotes keep paths with spaces as one shell word each.
    std::string command = std::string("'") + QV_MAKEPACK + "' --out '" + dir.path() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* file : {"Quorvel.yip", "Quorvel.mp3"}) {
        std::vector<uint8_t> again = testsupport::ReadFile(dir.path() + "/" + file);
        std::vector<uint8_t> built = testsupport::ReadFile(PackPath(file));
        // Without this, two empty reads would compare equal and pass.
        EXPECT_FALSE(again.empty()) << file;
        EXPECT_TRUE(again == built) << file << " differs between runs";
    }
}

}  // namespace
}  // namespace packtest
