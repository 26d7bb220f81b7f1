/*
 * Turns a data file's name into a path to open. A list of directories without duplicates is built
 * first, then probed in order, and the list is returned with the result so that a failure can say
 * where it looked. Failed queries for the current directory or an absolute path fall back to "."
 * or the given text instead of throwing.
 */
#include "core/data_files.h"

#include "core/path_text.h"
#include "core/program_location.h"

#include <filesystem>

namespace core {

namespace {

namespace fs = std::filesystem;

constexpr const char* kInstalledDataDir = "../share/quorvel";  // from the program's directory

std::string CurrentDirectory() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    return error ? std::string(".") : TextOf(here);
}

bool Exists(const std::string& path) {
    // A dangling or looping link is found too, and then fails to open.
    std::error_code error;
    return fs::exists(fs::symlink_status(PathOf(path), error));
}

}  // namespace

std::vector<std::string> DataDirectories(const std::string& programDirectory) {
    std::vector<std::string> directories{CurrentDirectory()};
    if (programDirectory.empty()) return directories;
    const fs::path program = PathOf(programDirectory);
    // Normalising is purely textual: "/opt/q/bin" gives "/opt/q/share/quorvel", whether or not
    // that directory exists.
    for (const fs::path& candidate : {program, (program / kInstalledDataDir).lexically_normal()}) {
        std::string directory = TextOf(candidate);
        // Without its trailing slash "/opt/q/" compares equal to "/opt/q" below; the size test
        // keeps the root "/" whole.
        if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
        // A program started from its own directory would otherwise have it searched and reported
        // twice.
        bool seen = false;
        for (const std::string& earlier : directories) seen = seen || earlier == directory;
        if (!seen) directories.push_back(directory);
    }
    return directories;
}

DataFileLookup FindDataFile(const std::string& name, const std::string& programDirectory) {
    DataFileLookup lookup;
    lookup.looked = DataDirectories(programDirectory);
    // The bare name already resolves against the current directory, which is entry 0 of the list,
    // so the loop starts at 1.
    if (Exists(name)) {
        lookup.path = name;
        return lookup;
    }
    for (size_t i = 1; i < lookup.looked.size(); ++i) {
        const std::string path = TextOf(PathOf(lookup.looked[i]) / PathOf(name));
        if (Exists(path)) {
            lookup.path = path;
            return lookup;
        }
    }
    return lookup;
}

DataFileLookup FindDataFile(const std::string& name) { return FindDataFile(name, ProgramDirectory()); }

std::string DataFilePath(const std::string& name) {
    const DataFileLookup lookup = FindDataFile(name);
    return lookup.path.empty() ? name : lookup.path;
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(PathOf(path), error);
    return error ? path : TextOf(absolute.lexically_normal());
}

std::string NotFoundText(const DataFileLookup& lookup) {
    std::string text = "not found; looked in ";
    for (size_t i = 0; i < lookup.looked.size(); ++i) text += (i ? ", " : "") + lookup.looked[i];
    return text;
}

}  // namespace core
