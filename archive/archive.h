// Reading asset files by name: a loose file in the current directory first,
// otherwise a member of a registered ZIP archive (stored or deflated).
// Operations never stop the program; they record a code in ArchiveError.
#pragma once

#include "core/regular_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

struct ZipArchive;
struct MemberDecoder;

// Codes left in ArchiveError (besides 0 and the operating system's errno values).
inline constexpr int kErrNotFound = 2;
inline constexpr int kErrNotOpen = 103;
inline constexpr int kErrNoMemory = 257;
inline constexpr int kErrBadSignature = 259;
inline constexpr int kErrFieldTooLong = 260;
inline constexpr int kErrInputExhausted = 262;
inline constexpr int kErrInvalidData = 263;
inline constexpr int kErrUnsupportedMethod = 264;
inline constexpr int kErrNotRegularFile = 265;   // the archive is a pipe, device or socket
inline constexpr int kErrBadName = 266;          // OpenMember: a name no file is opened by

extern int ArchiveError;

struct MemberDecoderDeleter {
    void operator()(MemberDecoder* decoder) const;
};

// One opened asset file. It lives in the caller's storage; it can be moved but
// not copied, and its destructor releases whatever CloseMember would, so a file
// that is never closed does not leak its handle or its decoder. What it reads
// from is told by what it holds (a disk file, or an archive), so the moves the
// compiler writes leave a moved-from file closed.
struct ArchiveFile {
    enum class Source { Closed, DiskFile, ArchiveMember };
    std::string name;
    core::RegularFile disk;                   // disk file
    std::shared_ptr<ZipArchive> archive;      // archive member (keeps the archive file open)
    uint16_t method = 0;
    uint64_t dataOffset = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t crc32 = 0;
    uint32_t position = 0;                    // bytes delivered so far
    // Kept between in-order reads of a deflated member, so that the next read
    // continues the decode instead of starting over.
    std::unique_ptr<MemberDecoder, MemberDecoderDeleter> decoder;

    ArchiveFile() = default;
    ~ArchiveFile();
    ArchiveFile(ArchiveFile&& other) noexcept = default;
    ArchiveFile& operator=(ArchiveFile&& other) noexcept = default;
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    Source source() const {
        return disk.IsOpen() ? Source::DiskFile : archive ? Source::ArchiveMember : Source::Closed;
    }
    bool IsOpen() const { return source() != Source::Closed; }
};

// Registers the ZIP file at `path`; returns nullptr when it cannot be opened.
// A damaged archive is still registered with the members found before the damage.
ZipArchive* OpenArchive(const char* path);
void OpenMember(ArchiveFile& file, const char* name);
int32_t MemberSize(const ArchiveFile& file);
// The most bytes the file can deliver, never more than MemberSize: a disk
// file's size; for an archive member what its data can supply (a stored
// member: its compressed bytes that lie in the archive file; a deflated
// member: 1032 bytes for each of them, deflate's largest expansion).
// Loaders check the counts they read against this before allocating.
int32_t DeliverableSize(const ArchiveFile& file);
void ReadMember(ArchiveFile& file, void* dest, int32_t count);
void CloseMember(ArchiveFile& file);

// The names OpenMember accepts, alike on every system: a relative path of
// parts separated by "/" or "\" (one may end it: a directory), none of them
// empty, "." or "..", ending in a dot or a space, holding ":" (a drive or a
// data stream), a byte below 32 or one of * ? " < > |, or naming a Windows
// device (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, with or
// without an extension). Any other name fails with kErrBadName before the
// disk or an archive is looked at.
bool IsPlainRelativeName(std::string_view name);

// "/" becomes "\", a..z become A..Z, every other byte stays; the length is kept.
std::string NormalizeMemberName(std::string_view name);

// How the member scan of an archive ended: at a central-directory header,
// at a bad record, where the file itself ends right after a member (the
// central directory is missing: the file was cut short there), or inside
// the last member's data, which claims more than the file holds.
enum class ScanEnd { CentralDirectory, BadRecord, FileEnd, DataPastFileEnd };
ScanEnd HowScanEnded(const ZipArchive& archive);
size_t MemberCount(const ZipArchive& archive);
// The name of member k (0-based) as stored in the archive.
std::string MemberName(const ZipArchive& archive, size_t k);

// The first thing wrong with the members of the ZIP file at `path`: a
// member whose data cannot be read whole or does not match its recorded
// CRC-32 (named, with the problem as a normal read reports it), or a
// walk of the members that ends before the central directory. Nothing when
// every member is whole, when the file holds no member at all (it is no
// ZIP archive) or when it cannot be opened (the caller reports those its
// own way). The archive is not registered.
struct MemberDamage {
    std::string member;   // as stored; empty when the damage lies between members
    std::string problem;
};
std::optional<MemberDamage> FindDamagedMember(const char* path);

// The names of the loose files of the current directory opened in place of
// archive members so far, each once, in the order first opened: every
// figure of a run that read one is that file's, not the pack's.
const std::vector<std::string>& LooseFilesOpened();
// True when `name` would be opened from the current directory rather than
// from an archive: a regular file there, not hidden, by a plain name.
bool IsLooseFileCandidate(const char* name);

// Unregisters every archive (process exit, tests). Files still open on a member
// keep its archive file open until they are closed.
void CloseAllArchives();

// What an ArchiveError code means, e.g. "compressed data ends early"; an
// operating-system error number (kErrNotFound is ENOENT) reads as the
// system words it.
std::string ArchiveErrorText(int code);
// The same with the code, for messages, e.g.
// "compressed data ends early (archive error 262)".
std::string DescribeArchiveError(int code);

}  // namespace archive
