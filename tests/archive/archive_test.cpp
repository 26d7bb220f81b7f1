// The archive layer: loose files, stored and deflated members read whole and
// in pieces, the member scan, the lookup rules and every error code.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <string>
#include <type_traits>

#include "archive/archive.h"
#include "tests/archive/zip_fixture.h"
#include "tests/support/scratch_dir.h"

using archive::ArchiveError;
using archive::ArchiveFile;
using archivetest::Bytes;
using testsupport::WriteFile;


// A few cases make their files with the POSIX tools (zip, python3, mkfifo) or limit
// the process's descriptors; the Windows build runs the rest.
#ifdef _WIN32
#define SKIP_WITHOUT_POSIX_TOOLS() GTEST_SKIP() << "needs zip, python3, named pipes or descriptor limits"
#else
#define SKIP_WITHOUT_POSIX_TOOLS() static_cast<void>(0)
#endif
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
    SKIP_WITHOUT_POSIX_TOOLS();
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

// Hand-built archives for the records only bytes can show.
struct ScanCase {
    const char* label;
    std::vector<archivetest::LocalRecord> records;
    bool centralSignature;
    Bytes trailer;          // bytes after the records (instead of a central header)
    int expectedError;
    archive::ScanEnd expectedEnd;
    std::vector<std::string> openable;  // names that must open afterwards
    std::vector<std::string> missing;   // names that must not
};

archivetest::LocalRecord WithExtra(archivetest::LocalRecord r, size_t extra) {
    r.extraLength = extra;
    return r;
}

TEST_F(ArchiveTest, ScanOfHandBuiltRecords) {
    using archivetest::Member;
    Bytes a = archivetest::PatternBytes(300, 1), b = archivetest::PatternBytes(400, 2);
    archivetest::LocalRecord longName = Member(std::string(256, 'n'), a, 0);
    using End = archive::ScanEnd;
    const ScanCase cases[] = {
        {"clean", {Member("a.raw", a, 0), Member("b.raw", b, 8)}, true, {}, 0, End::CentralDirectory,
         {"a.raw", "b.raw"}, {}},
        {"extra of 255 bytes", {WithExtra(Member("a.raw", a, 8), 255), Member("b.raw", b, 0)}, true, {}, 0,
         End::CentralDirectory, {"a.raw", "b.raw"}, {}},
        {"extra of 256 bytes", {Member("a.raw", a, 0), WithExtra(Member("b.raw", b, 0), 256)}, true, {},
         archive::kErrFieldTooLong, End::BadRecord, {"a.raw"}, {"b.raw"}},
        {"name of 256 bytes", {Member("a.raw", a, 0), longName}, true, {}, archive::kErrFieldTooLong,
         End::BadRecord, {"a.raw"}, {}},
        {"empty archive", {}, false, {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         archive::kErrBadSignature, End::BadRecord, {}, {"a.raw"}},
        {"garbage signature", {Member("a.raw", a, 0)}, false, {'J', 'U', 'N', 'K', 0, 0}, archive::kErrBadSignature,
         End::BadRecord, {"a.raw"}, {}},
        // Cut where the central directory begins, or inside its signature:
        // every member is whole.
        {"no central directory", {Member("a.raw", a, 0), Member("b.raw", b, 8)}, false, {},
         archive::kErrBadSignature, End::FileEnd, {"a.raw", "b.raw"}, {}},
        {"central signature cut", {Member("a.raw", a, 0)}, false, {0x50, 0x4B, 0x01}, archive::kErrBadSignature,
         End::FileEnd, {"a.raw"}, {}},
        {"header cut short", {Member("a.raw", a, 0)}, false, {0x50, 0x4B, 0x03, 0x04, 20, 0, 0},
         archive::kErrBadSignature, End::BadRecord, {"a.raw"}, {}},
        {"empty file", {}, false, {}, archive::kErrBadSignature, End::BadRecord, {}, {"a.raw"}},
    };
    for (const ScanCase& c : cases) {
        Bytes pack;
        for (const auto& r : c.records) archivetest::AppendLocal(pack, r);
        if (c.centralSignature) archivetest::AppendCentralSignature(pack);
        pack.insert(pack.end(), c.trailer.begin(), c.trailer.end());
        WriteFile("pack.zip", pack);
        const archive::ZipArchive* zip = archive::OpenArchive("pack.zip");
        ASSERT_NE(zip, nullptr) << c.label;
        EXPECT_EQ(ArchiveError, c.expectedError) << c.label;
        EXPECT_EQ(archive::HowScanEnded(*zip), c.expectedEnd) << c.label;
        EXPECT_EQ(archive::MemberCount(*zip), c.openable.size()) << c.label;
        for (const std::string& name : c.openable) {
            ArchiveFile file;
            archive::OpenMember(file, name.c_str());
            EXPECT_TRUE(file.IsOpen()) << c.label << ": " << name;
        }
        for (const std::string& name : c.missing) {
            ArchiveFile file;
            archive::OpenMember(file, name.c_str());
            EXPECT_EQ(ArchiveError, archive::kErrNotFound) << c.label << ": " << name;
        }
        archive::CloseAllArchives();
    }
}

// Deflate streams of every block type decode; broken ones fail with the right code.
struct StreamCase {
    const char* label;
    Bytes stream;              // the member data
    uint32_t uncompressedSize;
    uint32_t crc;
    int expectedError;
    uint32_t expectedPosition;  // after one read of the whole member
};

TEST_F(ArchiveTest, DeflateStreamsOfEveryKind) {
    Bytes content = archivetest::PatternBytes(70000, 3);
    uint32_t size = static_cast<uint32_t>(content.size());
    uint32_t crc = archivetest::Crc32(content);
    Bytes dynamic = archivetest::RawDeflate(content, 6);
    const StreamCase cases[] = {
        {"dynamic Huffman", dynamic, size, crc, 0, size},
        {"fixed Huffman", archivetest::RawDeflate(content, 6, 4 /* Z_FIXED */), size, crc, 0, size},
        {"stored blocks", archivetest::RawDeflate(content, 0), size, crc, 0, size},
        {"block type 3", {0x07, 0, 0, 0}, 10, 0, archive::kErrInvalidData, 0},
        {"stored length check fails", {0x01, 0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o'}, 5, 0,
         archive::kErrInvalidData, 0},
        {"CRC mismatch", dynamic, size, crc ^ 1, archive::kErrInvalidData, 0},
        {"stream ends before the size", dynamic, size + 100, crc, archive::kErrInputExhausted, size},
    };
    for (const StreamCase& c : cases) {
        archivetest::LocalRecord r;
        r.name = "m.bin";
        r.method = 8;
        r.data = c.stream;
        r.crc = c.crc;
        r.compressedSize = static_cast<uint32_t>(c.stream.size());
        r.uncompressedSize = c.uncompressedSize;
        Bytes pack;
        archivetest::AppendLocal(pack, r);
        archivetest::AppendCentralSignature(pack);
        WriteFile("pack.zip", pack);
        ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
        ArchiveFile file;
        archive::OpenMember(file, "m.bin");
        Bytes out(c.uncompressedSize);
        archive::ReadMember(file, out.data(), static_cast<int32_t>(out.size()));
        EXPECT_EQ(ArchiveError, c.expectedError) << c.label;
        EXPECT_EQ(file.position, c.expectedPosition) << c.label;
        if (c.expectedError == 0) {
            EXPECT_EQ(out, content) << c.label;
        }
        archive::CloseAllArchives();
    }
}

TEST_F(ArchiveTest, TruncatedArchiveReportsExhaustedInput) {
    Bytes content = archivetest::PatternBytes(100000, 5);
    for (uint16_t method : {0, 8}) {
        Bytes pack;
        archivetest::AppendLocal(pack, archivetest::Member("cut.bin", content, method));
        pack.erase(pack.end() - static_cast<std::ptrdiff_t>(pack.size() / 3), pack.end());
        WriteFile("pack.zip", pack);
        ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
        EXPECT_EQ(ArchiveError, archive::kErrBadSignature);
        ArchiveFile file;
        archive::OpenMember(file, "cut.bin");
        Bytes out(content.size());
        archive::ReadMember(file, out.data(), static_cast<int32_t>(out.size()));
        EXPECT_EQ(ArchiveError, archive::kErrInputExhausted) << method;
        EXPECT_LT(file.position, content.size()) << method;
        archive::CloseAllArchives();
    }
}

TEST_F(ArchiveTest, StoredMemberNeverReadsPastItsOwnData) {
    Bytes content = archivetest::PatternBytes(100);
    archivetest::LocalRecord r = archivetest::Member("short.bin", content, 0);
    r.uncompressedSize = 150;  // claims more than its data
    Bytes pack;
    archivetest::AppendLocal(pack, r);
    archivetest::AppendLocal(pack, archivetest::Member("next.bin", content, 0));
    archivetest::AppendCentralSignature(pack);
    WriteFile("pack.zip", pack);
    ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
    ArchiveFile file;
    archive::OpenMember(file, "short.bin");
    Bytes out(150);
    archive::ReadMember(file, out.data(), 150);
    EXPECT_EQ(ArchiveError, archive::kErrInputExhausted);
    EXPECT_EQ(file.position, 100u);
}

TEST_F(ArchiveTest, UnknownMethodOpensButCannotBeRead) {
    archivetest::LocalRecord r = archivetest::Member("six.bin", archivetest::PatternBytes(64), 0);
    r.method = 6;
    Bytes pack;
    archivetest::AppendLocal(pack, r);
    archivetest::AppendCentralSignature(pack);
    WriteFile("pack.zip", pack);
    ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
    ArchiveFile file;
    archive::OpenMember(file, "six.bin");
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(archive::MemberSize(file), 64);
    Bytes out(64);
    archive::ReadMember(file, out.data(), 64);
    EXPECT_EQ(ArchiveError, archive::kErrUnsupportedMethod);
    EXPECT_EQ(file.position, 0u);
}

// zip writing to a pipe leaves the compressed size and CRC in data descriptors
// after the data: the walk keeps the first member and stops inside its data,
// and reading that member fails instead of delivering unchecked bytes.
TEST_F(ArchiveTest, DataDescriptorArchiveKeepsOnlyTheFirstMember) {
    SKIP_WITHOUT_POSIX_TOOLS();
    WriteFile("one.raw", archivetest::PatternBytes(5000, 1));
    WriteFile("two.raw", archivetest::PatternBytes(5000, 2));
    ASSERT_EQ(archivetest::Run("zip -q - one.raw two.raw | cat > pack.zip && rm one.raw two.raw"), 0);
    ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
    EXPECT_EQ(ArchiveError, archive::kErrBadSignature);
    ArchiveFile one, two;
    archive::OpenMember(one, "one.raw");
    ASSERT_TRUE(one.IsOpen());
    Bytes out(static_cast<size_t>(archive::MemberSize(one)));
    archive::ReadMember(one, out.data(), static_cast<int32_t>(out.size()));
    EXPECT_NE(ArchiveError, 0);
    archive::OpenMember(two, "two.raw");
    EXPECT_EQ(ArchiveError, archive::kErrNotFound);
}

// Duplicate, upper- and lower-case and prefixed names written by Python's zipfile.
TEST_F(ArchiveTest, LookupRules) {
    SKIP_WITHOUT_POSIX_TOOLS();
    ASSERT_EQ(archivetest::RunPython(R"(
import zipfile, warnings
warnings.simplefilter("ignore")
with zipfile.ZipFile("first.zip", "w") as z:
    z.writestr("tunnel.raw", b"first-archive")
    z.writestr("dup.bin", b"earlier")
    z.writestr("dup.bin", b"later", compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("UPPER.RAW", b"upper")
    z.writestr("textures/wall.raw", b"prefixed")
    z.writestr("textures\\back.raw", b"backslash")
with zipfile.ZipFile("second.zip", "w", compression=zipfile.ZIP_DEFLATED) as z:
    z.writestr("tunnel.raw", b"second-archive")
    z.writestr("only2.raw", b"second only")
)"),
              0);
    ASSERT_NE(archive::OpenArchive("first.zip"), nullptr);
    ASSERT_NE(archive::OpenArchive("second.zip"), nullptr);
    struct {
        const char* request;
        const char* content;  // nullptr: not found
    } const cases[] = {
        {"tunnel.raw", "first-archive"},       // the first registered archive wins
        {"TuNNeL.RaW", "first-archive"},       // any mix of case
        {"dup.bin", "earlier"},                // the earlier duplicate wins
        {"upper.raw", "upper"},                // upper-case member, lower-case request
        {"textures/wall.raw", "prefixed"},
        {"TEXTURES\\WALL.RAW", "prefixed"},    // a backslash matches "/"
        {"textures/back.raw", "backslash"},    // and "/" matches a backslash
        {"wall.raw", nullptr},                 // the directory prefix must match
        {"only2.raw", "second only"},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        ArchiveFile file;
        archive::OpenMember(file, c.request);
        if (c.content == nullptr) {
            EXPECT_FALSE(file.IsOpen()) << c.request;
            EXPECT_EQ(ArchiveError, archive::kErrNotFound) << c.request;
            continue;
        }
        ASSERT_TRUE(file.IsOpen()) << c.request;
        std::string out(static_cast<size_t>(archive::MemberSize(file)), '\0');
        archive::ReadMember(file, out.data(), static_cast<int32_t>(out.size()));
        EXPECT_EQ(out, c.content) << c.request;
    }
    EXPECT_EQ(archive::NormalizeMemberName("a/Bz\\\xE4.raw"), "A\\BZ\\\xE4.RAW");
}

TEST_F(ArchiveTest, LooseFilesOverrideMembers) {
    SKIP_WITHOUT_POSIX_TOOLS();
    Bytes pack;
    for (const char* name : {"keret.raw", "dir.raw", ".hidden.raw", "fifo.raw", "outside.raw"})
        archivetest::AppendLocal(pack, archivetest::Member(name, Bytes{'z', 'i', 'p'}, 0));
    archivetest::AppendCentralSignature(pack);
    WriteFile("pack.zip", pack);
    ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
    WriteFile("keret.raw", "loose");
    ASSERT_EQ(archivetest::Run("mkdir dir.raw && mkfifo fifo.raw && echo loose > .hidden.raw && "
                               "mkdir inner && echo escaped > outside.raw"),
              0);
    struct {
        const char* request;
        const char* content;
    } const cases[] = {
        {"keret.raw", "loose"},          // a loose file wins over the member
        {"dir.raw", "zip"},              // a directory does not count
        {".hidden.raw", "zip"},          // nor does a hidden file
        {"fifo.raw", "zip"},             // nor a pipe (and opening it must not hang)
        {"inner/../outside.raw", nullptr},  // ".." is never looked up on disk
    };
    for (const auto& c : cases) {
        ArchiveFile file;
        archive::OpenMember(file, c.request);
        if (c.content == nullptr) {
            EXPECT_EQ(ArchiveError, archive::kErrBadName) << c.request;
            continue;
        }
        ASSERT_TRUE(file.IsOpen()) << c.request;
        std::string out(static_cast<size_t>(archive::MemberSize(file)), '\0');
        archive::ReadMember(file, out.data(), static_cast<int32_t>(out.size()));
        EXPECT_EQ(out, c.content) << c.request;
    }
    // An absolute path is not looked up on disk either.
    std::string absolute = dir_.path() + "/keret.raw";
    ArchiveFile file;
    archive::OpenMember(file, absolute.c_str());
    EXPECT_EQ(ArchiveError, archive::kErrBadName);
}

// Names that lead outside the current directory, or that Windows reads as
// another file or a device, are refused alike on every system: neither the
// loose file they could reach nor a member of that very name is read, and
// nothing waits on a console. Names that only resemble them are ordinary.
TEST_F(ArchiveTest, NamesRefusedOnEverySystem) {
    const std::string absolute = dir_.path() + "/keret.raw";
    const std::string bad[] = {
        "C:keret.raw", "c:\\keret.raw", "keret.raw:stream", "keret.raw::$DATA",     // drives, data streams
        "\\\\?\\" + dir_.path() + "\\keret.raw", "\\\\.\\CON", "//server/share/keret.raw",
        absolute, "/keret.raw", "\\keret.raw", "inner//keret.raw", "inner/../keret.raw", "..\\keret.raw",
        "./keret.raw", ".\\keret.raw", "keret.raw.", "keret.raw ", "inner./keret.raw",  // dropped by Windows
        "CON", "con.raw", "PRN", "AUX.raw", "Nul.Raw", "NUL .raw", "com1", "COM9.raw", "lpt1", "LPT9.raw",
        "CONIN$", "conout$.raw", "COM\xC2\xB9.raw", "inner/CON.raw",                    // devices
        "keret?.raw", "kere*.raw", "a<b.raw", "a|b.raw", "tab\t.raw",
    };
    const std::string good[] = {"icon.raw", "CONSOLE.raw", "nul_.raw", "COM10.raw", "LPT.raw", "a.b.raw", "...raw"};
    Bytes pack;
    for (const std::string& name : bad) archivetest::AppendLocal(pack, archivetest::Member(name, Bytes{'z', 'i', 'p'}, 0));
    for (const std::string& name : good) archivetest::AppendLocal(pack, archivetest::Member(name, Bytes{'z', 'i', 'p'}, 0));
    archivetest::AppendCentralSignature(pack);
    WriteFile("pack.zip", pack);
    ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
    WriteFile("keret.raw", "loose");
    for (const std::string& name : bad) {
        EXPECT_FALSE(archive::IsPlainRelativeName(name)) << name;
        ArchiveFile file;
        archive::OpenMember(file, name.c_str());
        EXPECT_FALSE(file.IsOpen()) << name;
        EXPECT_EQ(ArchiveError, archive::kErrBadName) << name;
        EXPECT_EQ(archive::MemberSize(file), 0) << name;
    }
    for (const std::string& name : good) {
        EXPECT_TRUE(archive::IsPlainRelativeName(name)) << name;
        EXPECT_EQ(ReadWhole(name.c_str()), (Bytes{'z', 'i', 'p'})) << name;
    }
    EXPECT_EQ(archive::DescribeArchiveError(archive::kErrBadName), "not a plain file name (archive error 266)");
}

// Which loose files are hidden is each system's own rule: a leading dot on
// Linux, the hidden or system attribute on Windows (where a leading dot is
// an ordinary name). A loose file that does not count leaves the member.
TEST_F(ArchiveTest, HiddenLooseFilesAreTheSystemsOwn) {
    struct {
        const char* name;
        const char* onLinux;
        const char* onWindows;
    } const cases[] = {
        {"plain.raw", "loose", "loose"},
        {".dot.raw", "zip", "loose"},
        {"hidden.raw", "loose", "zip"},   // FILE_ATTRIBUTE_HIDDEN on Windows
        {"system.raw", "loose", "zip"},   // FILE_ATTRIBUTE_SYSTEM on Windows
    };
    Bytes pack;
    for (const auto& c : cases) archivetest::AppendLocal(pack, archivetest::Member(c.name, Bytes{'z', 'i', 'p'}, 0));
    archivetest::AppendCentralSignature(pack);
    WriteFile("pack.zip", pack);
    ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
    for (const auto& c : cases) WriteFile(c.name, "loose");
#ifdef _WIN32
    ASSERT_TRUE(SetFileAttributesW(L"hidden.raw", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(L"system.raw", FILE_ATTRIBUTE_SYSTEM));
#endif
    for (const auto& c : cases) {
#ifdef _WIN32
        std::string expected = c.onWindows;
        // Wine, unlike Windows, gives names with a leading dot the hidden
        // attribute (unless told to show them): the attribute still decides.
        if (std::string(c.name) == ".dot.raw" && (GetFileAttributesW(L".dot.raw") & FILE_ATTRIBUTE_HIDDEN))
            expected = "zip";
#else
        const std::string expected = c.onLinux;
#endif
        ArchiveFile file;
        archive::OpenMember(file, c.name);
        ASSERT_TRUE(file.IsOpen()) << c.name << " error " << ArchiveError;
        std::string out(static_cast<size_t>(archive::MemberSize(file)), '\0');
        archive::ReadMember(file, out.data(), static_cast<int32_t>(out.size()));
        EXPECT_EQ(out, expected) << c.name;
    }
#ifdef _WIN32
    for (const wchar_t* name : {L"hidden.raw", L"system.raw"})
        SetFileAttributesW(name, FILE_ATTRIBUTE_NORMAL);  // so the scratch directory can go
#endif
}

// A loose file that exists but cannot be opened fails with the system's code,
// and the archive copy is not used instead.
TEST_F(ArchiveTest, LooseFileThatCannotBeOpenedHidesTheMember) {
#ifdef _WIN32
    SKIP_WITHOUT_POSIX_TOOLS();
#else
    Bytes pack;
    archivetest::AppendLocal(pack, archivetest::Member("busy.raw", Bytes{1, 2, 3}, 0));
    WriteFile("pack.zip", pack);
    ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
    WriteFile("busy.raw", "loose");
    // Use up every descriptor: the open then fails with EMFILE, even for root.
    int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    ArchiveFile file;
    archive::OpenMember(file, "busy.raw");
    int error = ArchiveError;
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(error, EMFILE);
    EXPECT_FALSE(file.IsOpen());
#endif
}

TEST_F(ArchiveTest, ErrorCodesOfClosedAndMissingFiles) {
    SKIP_WITHOUT_POSIX_TOOLS();
    ArchiveFile file;
    archive::OpenMember(file, "nothing.raw");  // no archive registered
    EXPECT_EQ(ArchiveError, archive::kErrNotFound);
    EXPECT_EQ(archive::MemberSize(file), 0);
    uint8_t byte = 0x5A;
    archive::ReadMember(file, &byte, 1);
    EXPECT_EQ(ArchiveError, archive::kErrNotOpen);
    EXPECT_EQ(byte, 0x5A);
    archive::ReadMember(file, &byte, 0);  // a count of 0 does nothing, even here
    EXPECT_EQ(ArchiveError, 0);
    archive::CloseMember(file);
    EXPECT_EQ(ArchiveError, archive::kErrNotOpen);

    EXPECT_EQ(archive::OpenArchive("missing.zip"), nullptr);
    EXPECT_EQ(ArchiveError, ENOENT);
    ASSERT_EQ(archivetest::Run("mkdir dir.zip && mkfifo fifo.zip"), 0);
    EXPECT_EQ(archive::OpenArchive("dir.zip"), nullptr);
    EXPECT_EQ(ArchiveError, EISDIR);
    EXPECT_EQ(archive::OpenArchive("fifo.zip"), nullptr);  // and does not wait for a writer
    EXPECT_EQ(ArchiveError, archive::kErrNotRegularFile);
    EXPECT_EQ(archive::DescribeArchiveError(ArchiveError), "not a regular file (archive error 265)");
    archive::OpenMember(file, "nothing.raw");
    EXPECT_EQ(ArchiveError, archive::kErrNotFound);
    archive::OpenMember(file, nullptr);
    EXPECT_EQ(ArchiveError, archive::kErrNotFound);
}

TEST_F(ArchiveTest, ReadsAtAndPastTheEnd) {
    Bytes content = archivetest::PatternBytes(1000);
    Bytes pack;
    archivetest::AppendLocal(pack, archivetest::Member("s.bin", content, 0));
    archivetest::AppendLocal(pack, archivetest::Member("d.bin", content, 8));
    archivetest::AppendCentralSignature(pack);
    WriteFile("pack.zip", pack);
    WriteFile("loose.bin", content);
    ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
    for (const char* name : {"s.bin", "d.bin", "loose.bin"}) {
        ArchiveFile file;
        archive::OpenMember(file, name);
        Bytes out(2000, 0xCC);
        archive::ReadMember(file, out.data(), 900);
        archive::ReadMember(file, out.data() + 900, 0);
        EXPECT_EQ(ArchiveError, 0) << name;
        archive::ReadMember(file, out.data() + 900, 500);  // runs past the end
        EXPECT_EQ(ArchiveError, 0) << name;
        EXPECT_TRUE(std::equal(content.begin(), content.end(), out.begin())) << name;
        EXPECT_EQ(out[1000], 0xCC) << name;
        EXPECT_EQ(file.position, 1000u) << name;
        archive::ReadMember(file, out.data(), 10);  // at the end: nothing, no error
        EXPECT_EQ(ArchiveError, 0) << name;
        EXPECT_EQ(out[0], content[0]) << name;
        archive::CloseMember(file);
        EXPECT_EQ(ArchiveError, 0) << name;
        EXPECT_FALSE(file.IsOpen());
    }
}

// What a file can deliver: a member's claimed size bounded by its data (the
// compressed bytes that lie in the file; for deflate, 1032 bytes for each).
TEST_F(ArchiveTest, DeliverableSizeIsWhatTheDataCanSupply) {
    using archivetest::Member;
    constexpr uint32_t kClaim = 0x7FFFFFFF;
    const Bytes content = archivetest::PatternBytes(1000);
    const Bytes zeros(1000000, 0);   // deflate's best case, close to 1032 : 1
    auto claiming = [](archivetest::LocalRecord r, uint32_t compressed, uint32_t uncompressed) {
        r.compressedSize = compressed;
        r.uncompressedSize = uncompressed;
        return r;
    };
    const uint32_t deflated = static_cast<uint32_t>(archivetest::RawDeflate(content).size());
    const struct {
        const char* label;
        archivetest::LocalRecord record;
        int32_t memberSize, deliverable;
    } cases[] = {
        {"stored", Member("m", content, 0), 1000, 1000},
        {"stored, size claimed", claiming(Member("m", content, 0), 1000, kClaim), INT32_MAX, 1000},
        // Only the 1000 data bytes and the 4-byte signature after them are in the file.
        {"stored, both sizes claimed", claiming(Member("m", content, 0), kClaim, kClaim), INT32_MAX, 1004},
        {"stored, claims less", claiming(Member("m", content, 0), 1000, 600), 600, 600},
        {"deflated", Member("m", content, 8), 1000, 1000},
        {"deflated zeros", Member("m", zeros, 8), 1000000, 1000000},
        {"deflated, size claimed", claiming(Member("m", content, 8), deflated, kClaim), INT32_MAX,
         int32_t(deflated * 1032)},
        {"deflated, both sizes claimed", claiming(Member("m", content, 8), kClaim, kClaim), INT32_MAX,
         int32_t((deflated + 4) * 1032)},
        {"method 6", [&] { auto r = Member("m", content, 0); r.method = 6; return r; }(), 1000, 1000},
    };
    for (const auto& c : cases) {
        Bytes pack;
        archivetest::AppendLocal(pack, c.record);
        archivetest::AppendCentralSignature(pack);
        WriteFile("pack.zip", pack);
        ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr) << c.label;
        ArchiveFile file;
        archive::OpenMember(file, "m");
        EXPECT_EQ(archive::MemberSize(file), c.memberSize) << c.label;
        EXPECT_EQ(archive::DeliverableSize(file), c.deliverable) << c.label;
        archive::CloseAllArchives();
    }
    // A loose file delivers its size; a closed file nothing.
    WriteFile("loose.bin", content);
    ArchiveFile file;
    archive::OpenMember(file, "loose.bin");
    EXPECT_EQ(archive::DeliverableSize(file), 1000);
    archive::CloseMember(file);
    EXPECT_EQ(archive::DeliverableSize(file), 0);
}

// A file holds a descriptor or a decoder: copies would free them twice.
static_assert(!std::is_copy_constructible_v<ArchiveFile> && !std::is_copy_assignable_v<ArchiveFile>);
static_assert(std::is_nothrow_move_constructible_v<ArchiveFile>);

// Several files open on one member keep their own positions and decoders;
// a moved file goes on reading, and an open member survives unregistering.
TEST_F(ArchiveTest, IndependentOpenFiles) {
    Bytes content = archivetest::PatternBytes(90000, 9);
    Bytes pack;
    archivetest::AppendLocal(pack, archivetest::Member("d.bin", content, 8));
    WriteFile("pack.zip", pack);
    ASSERT_NE(archive::OpenArchive("pack.zip"), nullptr);
    ArchiveFile a, b;
    archive::OpenMember(a, "d.bin");
    archive::OpenMember(b, "d.bin");
    Bytes outA(content.size()), outB(content.size());
    for (uint32_t at = 0; at < content.size(); at += 30000) {
        archive::ReadMember(a, outA.data() + at, 30000);
        EXPECT_EQ(ArchiveError, 0);
        if (at == 30000) {
            ArchiveFile moved = std::move(b);
            EXPECT_FALSE(b.IsOpen());
            b = std::move(moved);
            archive::CloseAllArchives();
        }
        archive::ReadMember(b, outB.data() + at, 30000);
        EXPECT_EQ(ArchiveError, 0);
    }
    EXPECT_EQ(outA, content);
    EXPECT_EQ(outB, content);
}

}  // namespace
