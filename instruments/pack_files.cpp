/*
 * Finds the pack and music files through one shared lookup and turns each into an absolute path
 * and a digest, either stored in a run's description or printed as text. The text form also opens
 * the pack and compares its member names with loose files, which go through the same size and
 * digest step as a caller's own list. The damage check stands apart: it keeps nothing and reports
 * to stderr.
 */
#include "instruments/pack_files.h"

#include "archive/archive.h"
#include "core/data_files.h"
#include "core/path_text.h"
#include "core/printable.h"
#include "instruments/file_digest.h"

#include <cstdio>
#include <filesystem>

namespace instruments {

namespace {

// Where the run reads a data file from (absolute) and its digest; both empty
// when it is found nowhere, the digest alone when it cannot be read.
void DescribeDataFile(const char* name, std::string& path, std::string& sha256) {
    const core::DataFileLookup lookup = core::FindDataFile(name);
    path = lookup.path.empty() ? "" : core::AbsolutePath(lookup.path);
    sha256 = lookup.path.empty() ? "" : FileSha256(lookup.path);
}

}  // namespace

void DescribePack(RunDescription& run) {
    DescribeDataFile(core::kPackFileName, run.packPath, run.packSha256);
    DescribeDataFile(core::kMusicFileName, run.musicPath, run.musicSha256);
}

std::vector<LooseFile> DescribeLooseFiles(const std::vector<std::string>& names) {
    std::vector<LooseFile> files;
    for (const std::string& name : names) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(core::PathOf(name), error);
        // A file whose size cannot be read still gets its entry, with 0 bytes, so the result
        // matches the names one for one and in order.
        files.push_back({name, error ? 0 : static_cast<int64_t>(bytes), FileSha256(name)});
    }
    return files;
}

std::string DescribePackFiles() {
    std::string text;
    for (const char* name : {core::kPackFileName, core::kMusicFileName}) {
        std::string path, sha256;
        DescribeDataFile(name, path, sha256);
        // An empty path is the sign of a file found nowhere; the lookup is repeated because only
        // its result can say where it looked.
        if (path.empty()) text += std::string(name) + ": " + core::NotFoundText(core::FindDataFile(name)) + "\n";
        else {
            std::error_code error;
            const auto bytes = std::filesystem::file_size(core::PathOf(path), error);
            text += std::string(name) + ": " + path + " (" + DigestText(sha256, error ? 0 : static_cast<int64_t>(bytes)) +
                    ")\n";
        }
    }
    // Loose files that would take the place of the pack's members.
    const core::DataFileLookup pack = core::FindDataFile(core::kPackFileName);
    const archive::ZipArchive* zip = pack.path.empty() ? nullptr : archive::OpenArchive(pack.path.c_str());
    // Without a pack that opens there are no members to compare, so the text ends after the lines
    // for the two files.
    if (!zip) return text;
    std::vector<std::string> loose;
    for (size_t k = 0; k < archive::MemberCount(*zip); ++k) {
        const std::string name = archive::MemberName(*zip, k);
        if (archive::IsLooseFileCandidate(name.c_str())) loose.push_back(name);
    }
    // The names were copied into loose, so nothing below needs zip, which must not be used after
    // this.
    archive::CloseAllArchives();
    for (const LooseFile& f : DescribeLooseFiles(loose))
        text += f.name + ": " + core::AbsolutePath(f.name) + " (" + std::to_string(f.bytes) + " bytes, " +
                DigestText(f.sha256, f.bytes) + "), a loose file read in place of the pack's member\n";
    return text;
}

bool PackIsIntact() {
    const auto damage = archive::FindDamagedMember(core::DataFilePath(core::kPackFileName).c_str());
    if (!damage) return true;
    // With a member "a.png" and the problem "bad data" this gives "a.png: unreadable: bad data";
    // without a member, the problem stands alone.
    const std::string what =
        damage->member.empty() ? damage->problem : damage->member + ": unreadable: " + damage->problem;
    std::fprintf(stderr, "quorvel: validate: %s: the pack is damaged: %s\n", core::kPackFileName,
                 core::Printable(what).c_str());
    return false;
}

}  // namespace instruments
