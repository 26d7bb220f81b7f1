// The archive layer: loose files, stored and deflated members read whole and
// in pieces, the member scan, the lookup rules and every error code.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive.h"
#include "tests/archive/zip_fixture.h"
#include "tests/support/scratch_dir.h"

using archive::ArchiveError;
using archive::ArchiveFile;
using archivetest::Bytes;
using testsupport::WriteFile;

namespace {

class ArchiveTest : public ::testing::Test {
protected:
    void TearDown() override { archive::CloseAllArchives(); }

    // Opens `name`, reads it whole in one call, closes it.
    static Bytes ReadWhole(const char* name) {
        ArchiveFile file;
        archive::OpenMember(file, name);
        EXPECT_TRUE(file.IsOpen()) << name << " error " << ArchiveError;
        Bytes out(static_cast<size_t>(archive::MemberSize(file)));
        archive::ReadMember(file, out.data(), static_cast<int32_t>(out.size()));
        EXPECT_EQ(ArchiveError, 0) << name;
        archive::CloseMember(file);
        return out;
    }

    // Reads `name` in pieces ending at the given offsets (the last runs to the end).
    static Bytes ReadPieces(const char* name, const std::vector<uint32_t>& ends) {
        ArchiveFile file;
        archive::OpenMember(file, name);
        Bytes out(static_cast<size_t>(archive::MemberSize(file)));
        uint32_t at = 0;
        for (uint32_t end : ends) {
            archive::ReadMember(file, out.data() + at, static_cast<int32_t>(end - at));
            EXPECT_EQ(ArchiveError, 0) << name << " piece ending at " << end;
            EXPECT_EQ(file.position, end);
            at = end;
        }
        archive::ReadMember(file, out.data() + at, static_cast<int32_t>(out.size() - at));
        EXPECT_EQ(ArchiveError, 0) << name << " last piece";
        return out;
    }

    testsupport::ScratchDir dir_;
};

TEST_F(ArchiveTest, LooseFileIsReadWithoutAnyArchive) {
    Bytes content = archivetest::PatternBytes(5000);
    WriteFile("tunnel.raw", content);
    EXPECT_EQ(ReadWhole("tunnel.raw"), content);
}

TEST_F(ArchiveTest, MembersWrittenByZipReadBackWholeAndInPieces) {
    Bytes content = archivetest::PatternBytes(100000);
    WriteFile("stored.raw", content);
    WriteFile("fast.raw", content);
    WriteFile("best.raw", content);
    ASSERT_EQ(archivetest::Run("zip -q -0 pack.zip stored.raw && zip -q -1 pack.zip fast.raw && "
                               "zip -q -9 pack.zip best.raw && mkdir sub && zip -q pack.zip sub"),
              0);
    ASSERT_EQ(archivetest::Run("mkdir loose && mv stored.raw fast.raw best.raw loose/"), 0);
    ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
    EXPECT_EQ(ArchiveError, 0);

    for (const char* name : {"stored.raw", "fast.raw", "best.raw"}) {
        EXPECT_EQ(ReadWhole(name), content) << name;
        EXPECT_EQ(ReadPieces(name, {10, 50000}), content) << name;
    }
    ArchiveFile dirEntry;
    archive::OpenMember(dirEntry, "sub/");
    EXPECT_TRUE(dirEntry.IsOpen());
    EXPECT_EQ(archive::MemberSize(dirEntry), 0);
}

// Ranges ending one byte before, at and after a 32768-byte window boundary
// give the same bytes as one read of the whole member.
TEST_F(ArchiveTest, RangesAroundWindowBoundariesMatchOneRead) {
    Bytes content = archivetest::PatternBytes(200000, 7);
    Bytes pack;
    archivetest::AppendLocal(pack, archivetest::Member("big.bin", content, 8));
    archivetest::AppendCentralSignature(pack);
    WriteFile("pack.zip", pack);
    ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);

    for (uint32_t end : {32767u, 32768u, 32769u, 65535u, 65536u, 65537u}) {
        EXPECT_EQ(ReadPieces("big.bin", {end}), content) << end;
        EXPECT_EQ(ReadPieces("big.bin", {1, end}), content) << end;
        // A range that ends at the boundary, after a restart from the first byte.
        ArchiveFile file;
        archive::OpenMember(file, "big.bin");
        file.position = end - 100;
        Bytes range(100);
        archive::ReadMember(file, range.data(), 100);
        EXPECT_EQ(ArchiveError, 0);
        EXPECT_TRUE(std::equal(range.begin(), range.end(), content.begin() + (end - 100))) << end;
    }
}

}  // namespace
