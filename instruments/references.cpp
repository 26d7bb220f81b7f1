/*
 * Locates the directory of reference pictures, loads single pictures of an expected size, and
 * writes and checks the manifest that ties the pictures to one pack by its SHA-256. A picture
 * passes three gates in turn, file, header and decoder, and the first that fails supplies the
 * reason. WriteReferenceDescription writes the "pack" line that ReferencesFitPack later reads back
 * through ReadManifest, so the key and the line form must stay the same on both sides. No state is
 * kept between calls.
 */
#include "instruments/references.h"

#include "core/data_files.h"
#include "core/path_text.h"
#include "core/regular_file.h"
#include "instruments/file_digest.h"
#include "instruments/output_file.h"
#include "instruments/pack_files.h"
#include "instruments/png_header.h"
#include "instruments/validate.h"
#include "platform/png_codec.h"
#include "platform/reference_hint.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace instruments {

namespace {

constexpr const char* kReferenceDirName = "validation";  // found as the pack is
constexpr const char* kManifestName = "references.txt";
// The most a reference picture's file may hold: a 640 x 480 PNG needs at
// most some 2.5 MB, even stored uncompressed at 16 bits a channel with alpha.
constexpr uint64_t kMaxReferenceBytes = 64ull << 20;

// The whole of a regular file of at most kMaxReferenceBytes; false with the
// reason (after "PATH: ") otherwise, an empty one when there is no such
// file. A named pipe is not waited on.
bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem) {
    std::string read;
    const core::WholeFileRead result = core::ReadWholeRegularFile(path, kMaxReferenceBytes, read);
    // The order of the tests picks the message: size, then the system's error, then the kind of
    // file. The empty reason for ENOENT is what lets ReadReferencePicture say "no reference
    // picture" instead of quoting an error.
    if (result.tooLarge)
        problem = "is larger than " + std::to_string(kMaxReferenceBytes >> 20) + " MiB, more than a reference "
                  "picture holds";
    else if (result.error != 0) problem = result.error == ENOENT ? "" : std::strerror(result.error);
    else if (!result.read) problem = std::string("is ") + core::FileKindText(result.kind) + ", not a picture";
    if (!result.read) return false;
    // Reached only after a complete read, so a failure leaves bytes as the caller passed it.
    bytes.assign(read.begin(), read.end());
    return true;
}

// "key value" lines of the references' description.
std::map<std::string, std::string> ReadManifest(const std::string& path) {
    std::map<std::string, std::string> values;
    // A file that cannot be opened gives no lines and so an empty map, the same as a file without
    // entries.
    std::ifstream file(core::PathOf(path));
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Only the first space divides, so a value may hold spaces itself, as a renderer's name
        // often does. A line without a space is skipped, and a repeated key keeps its last value.
        const size_t space = line.find(' ');
        if (space != std::string::npos) values[line.substr(0, space)] = line.substr(space + 1);
    }
    return values;
}

}  // namespace

std::string ReferenceDirectory() { return core::AbsolutePath(core::DataFilePath(kReferenceDirName)); }

std::string ReferencePath(const std::string& directory, const std::string& name) {
    return core::TextOf(core::PathOf(directory) / core::PathOf(name));
}

bool ReadReferencePicture(const std::string& path, int width, int height, RgbImage& picture, std::string& problem) {
    std::vector<uint8_t> png;
    std::string reason;
    if (!ReadPictureFile(path, png, reason)) {
        problem = reason.empty() ? "no reference picture " + path : path + ": " + reason;
        return false;
    }
    // The header first: a picture of another size is refused before the
    // memory for its pixels is asked for.
    PngHeader header;
    if (!ReadPngHeader(png, header, reason)) {
        problem = path + ": " + reason;
        return false;
    }
    // This reason carries no path, unlike the others: a 320 x 240 file where 640 x 480 is expected
    // gives "the reference is 320x240".
    if (header.width != width || header.height != height) {
        problem = "the reference is " + std::to_string(header.width) + "x" + std::to_string(header.height);
        return false;
    }
    if (!platform::DecodePngBytes(png, picture, reason)) {
        problem = path + ": damaged PNG picture (" + reason + ")";
        return false;
    }
    return true;
}

bool WriteReferenceDescription(const std::string& directory, const RunDescription& run) {
    std::ostringstream manifest;
    manifest << "# The reference pictures of quorvel --validate, made from the generated pack with\n"
             << "#   LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe quorvel --headless --make-references=DIR\n"
             << "pack " << run.packSha256 << "\n"
             << "music " << run.musicSha256 << "\n"
             << "renderer " << run.glRenderer << "\n"
             << "version " << run.glVersion << "\n"
             << "mode " << run.width << "x" << run.height << "x" << run.colourBits << "\n"
             << "fps " << kValidationFps << "\n";
    return WriteWholeFile(ReferencePath(directory, kManifestName), manifest.str(), "validate");
}

bool ReferencesFitPack() {
    const std::string manifestPath = ReferencePath(ReferenceDirectory(), kManifestName);
    const auto manifest = ReadManifest(manifestPath);
    // Covers a manifest that is absent, unreadable or without a "pack" line. It also guarantees
    // that the at("pack") calls below find their key.
    if (manifest.find("pack") == manifest.end()) {
        std::fprintf(stderr, "quorvel: validate: %s: no reference pictures described; %s\n", manifestPath.c_str(),
                     platform::ReferencesHint());
        return false;
    }
    const std::string here = FileSha256(core::DataFilePath(core::kPackFileName));
    if (here.empty()) {
        std::fprintf(stderr, "quorvel: validate: %s: cannot be read; validation draws the generated pack "
                             "from the current directory\n", core::kPackFileName);
        return false;
    }
    // Asked before the digests are compared, so that a damaged pack is not reported as merely a
    // different one.
    if (!PackIsIntact()) return false;
    // The whole digests are compared, though the message shows 12 characters of each. An empty
    // value after "pack" also ends here, since the digest of the pack at hand is not empty by now.
    if (here != manifest.at("pack")) {
        std::fprintf(stderr, "quorvel: validate: %s (sha256 %.12s) is not the pack the reference pictures "
                             "were made from (%.12s in %s); %s\n",
                     core::kPackFileName, here.c_str(), manifest.at("pack").c_str(), manifestPath.c_str(),
                     platform::ReferencesHint());
        return false;
    }
    return true;
}

}  // namespace instruments
