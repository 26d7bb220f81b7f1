#include "instruments/references.h"

#include "core/data_files.h"
#include "core/path_text.h"
#include "instruments/file_digest.h"
#include "instruments/output_file.h"
#include "instruments/pack_files.h"
#include "platform/reference_hint.h"
#include "instruments/validate.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace instruments {

namespace {

constexpr const char* kReferenceDirName = "validation";  // found as the pack is
constexpr const char* kManifestName = "references.txt";

// "key value" lines of the references' description.
std::map<std::string, std::string> ReadManifest(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream file(core::PathOf(path));
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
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
    if (!PackIsIntact()) return false;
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
