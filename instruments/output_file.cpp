#include "instruments/output_file.h"

#include "core/path_text.h"
#include "core/regular_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace instruments {

namespace {

namespace fs = std::filesystem;

constexpr int kMostLinksFollowed = 16;

void Report(const char* subsystem, const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "quorvel: %s: %s: %s\n", subsystem, path.c_str(), reason.c_str());
}

std::string Reason(int code) { return code != 0 ? std::strerror(code) : "write failed"; }

// Where the bytes of path end up when they are written beside it and
// renamed: the file a chain of symbolic links leads to (even one that does
// not exist yet), or the path itself.
fs::path Destination(const fs::path& path) {
    std::error_code ec;
    const fs::path existing = fs::canonical(path, ec);
    if (!ec) return existing;
    fs::path destination = path;
    for (int i = 0; i < kMostLinksFollowed && fs::is_symlink(fs::symlink_status(destination, ec)); ++i) {
        const fs::path target = fs::read_symlink(destination, ec);
        if (ec) break;
        destination = target.is_absolute() ? target : destination.parent_path() / target;
    }
    return destination;
}

// A device or a pipe (/dev/null, /dev/stdout) takes the bytes as they come:
// there is nothing to replace.
bool IsStream(const fs::file_status& status) {
    return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

core::FileKind KindOf(const fs::file_status& status) {
    if (fs::is_fifo(status)) return core::FileKind::NamedPipe;
    if (fs::is_character_file(status) || fs::is_block_file(status)) return core::FileKind::Device;
    return core::FileKind::Other;
}

// Where a file would be written, whether it exists or not: the end of its
// chain of symbolic links, absolute, with "..", "." and the links of the
// folders on the way resolved. Windows does not tell names apart by case.
std::string PlaceOf(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(Destination(path), ec);
    std::string place = core::TextOf(fs::weakly_canonical(absolute, ec).lexically_normal());
#ifdef _WIN32
    for (char& c : place)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
    return place;
}

// Whether two names reach one file: as the system identifies files where
// both exist (a hard link included), by the place otherwise.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return PlaceOf(a) == PlaceOf(b);
}

// Whether a directory output writes the file: the file's name is one the
// directory's writer uses, in that directory, as the file is named or
// where its links lead.
bool WrittenInto(const Output& directory, const fs::path& file) {
    const fs::path folder = core::PathOf(directory.path);
    for (const fs::path& candidate : {file, Destination(file)}) {
        const fs::path parent = candidate.parent_path().empty() ? fs::path(".") : candidate.parent_path();
        if (directory.writes(core::TextOf(candidate.filename())) && SameFile(parent, folder)) return true;
    }
    return false;
}

// A name beside the file's own that no other writer picks: hidden, and
// with a random part, ".NAME.1234abcd.part".
constexpr size_t kRandomDigits = 8;
constexpr std::string_view kPartEnding = ".part";

fs::path TemporaryPath(const fs::path& directory, const fs::path& name) {
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    std::string temporary = ".";
    temporary += core::TextOf(name);
    temporary += std::string(".") + suffix + std::string(kPartEnding);
    return directory / core::PathOf(temporary);
}

// True for a temporary name TemporaryPath gives `name`.
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
    const size_t stem = 1 + name.size() + 1;  // ".NAME."
    if (entry.size() != stem + kRandomDigits + kPartEnding.size()) return false;
    if (entry[0] != '.' || entry.compare(1, name.size(), name) != 0 || entry[stem - 1] != '.') return false;
    if (entry.compare(stem + kRandomDigits, kPartEnding.size(), kPartEnding) != 0) return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(stem),
                       entry.begin() + static_cast<std::ptrdiff_t>(stem + kRandomDigits),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string SizeText(uintmax_t bytes) {
    char text[32];
    if (bytes < 1024 * 1024) std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024);
    else if (bytes < uintmax_t{1024} * 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
    else std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1024.0 * 1024 * 1024));
    return text;
}

// Removes the temporary files of the destination's name whose writer is
// gone (killed before it could remove them), and says so in one line; one
// still held belongs to a run under way and stays.
void RemoveStaleTemporaries(const fs::path& destination, const std::string& shown, const char* subsystem) {
    const fs::path folder = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    const std::string name = core::TextOf(destination.filename());
    std::vector<std::string> removed;
    uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string entryName = core::TextOf(entry.path().filename());
        if (!IsTemporaryOf(entryName, name)) continue;
        const uintmax_t size = fs::file_size(entry.path(), ec);
        if (!core::RemoveUnheldFile(core::TextOf(entry.path()))) continue;
        removed.push_back(entryName);
        bytes += ec ? 0 : size;
    }
    if (removed.empty()) return;
    std::sort(removed.begin(), removed.end());
    std::string names = removed.front();
    for (size_t i = 1; i < removed.size(); ++i) names += ", " + removed[i];
    const std::string what = removed.size() == 1 ? "a temporary file that a stopped run left"
                                                 : std::to_string(removed.size()) + " temporary files that stopped runs left";
    Report(subsystem, shown, "removed " + what + " (" + names + ", " + SizeText(bytes) + ")");
}

// Writes the bytes as a new file at path; false with the system's reason.
bool WriteBytes(const fs::path& path, std::string_view bytes, std::string& reason) {
    errno = 0;
    std::FILE* file = core::OpenFile(core::TextOf(path), "wb");
    if (!file) {
        reason = Reason(errno);
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = ok && std::fflush(file) == 0;
    int problem = ok ? 0 : errno;
    // A full disk may show only when the last buffer is written out.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        problem = errno;
    }
    if (!ok) reason = Reason(problem);
    return ok;
}

// Tries a new (empty) file in the directory; false after the line.
bool TakesNewFiles(const fs::path& directory, const fs::path& name, const std::string& shown,
                   const char* subsystem) {
    const fs::path probe = TemporaryPath(directory, name);
    std::string reason;
    if (!WriteBytes(probe, {}, reason)) {
        Report(subsystem, shown, reason);
        return false;
    }
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

// The nearest part of the path that exists (the rest would be made in it),
// or "." for a relative path none of whose parts does.
fs::path NearestExisting(const fs::path& path) {
    fs::path existing = path;
    std::error_code ec;
    while (!existing.empty() && !fs::exists(existing, ec)) {
        const fs::path parent = existing.parent_path();
        if (parent == existing) break;
        existing = parent;
    }
    return existing.empty() ? fs::path(".") : existing;
}

// Whether the folders missing from the path could be made, and the files
// written there; false after the line naming `shown`.
bool CanMakeFolders(const fs::path& path, const std::string& shown, const char* subsystem) {
    std::error_code ec;
    const fs::path existing = NearestExisting(path);
    if (!fs::is_directory(existing, ec)) {
        Report(subsystem, shown, std::strerror(fs::exists(existing, ec) ? ENOTDIR : ENOENT));
        return false;
    }
    return TakesNewFiles(existing, "quorvel-output", shown, subsystem);
}

}  // namespace

bool BeginPartFile(const std::string& shown, const char* subsystem, PartFile& file) {
    const fs::path path = core::PathOf(shown);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    file.hold.Release();
    file.shown = file.temporary = shown;
    file.destination.clear();
    if (fs::is_directory(status)) {
        Report(subsystem, shown, std::strerror(EISDIR));
        return false;
    }
    if (IsStream(status)) return true;
    const fs::path destination = Destination(path);
    // Missing folders are made, as a capture makes its directory.
    if (!destination.parent_path().empty() && !fs::create_directories(destination.parent_path(), ec) && ec) {
        Report(subsystem, shown, ec.message());
        return false;
    }
    RemoveStaleTemporaries(destination, shown, subsystem);
    file.temporary = core::TextOf(TemporaryPath(destination.parent_path(), destination.filename()));
    file.destination = core::TextOf(destination);
    if (!file.hold.Take(file.temporary)) {
        Report(subsystem, shown, std::strerror(errno));
        return false;
    }
    return true;
}

bool CommitPartFile(PartFile& file, const char* subsystem) {
    if (file.destination.empty()) return true;  // a device or a pipe took the bytes as they came
    std::error_code ec;
    // The file keeps the permissions it had.
    const fs::file_status status = fs::status(core::PathOf(file.shown), ec);
    if (fs::exists(status)) fs::permissions(core::PathOf(file.temporary), status.permissions(), ec);
    file.hold.Release();
    fs::rename(core::PathOf(file.temporary), core::PathOf(file.destination), ec);
    if (!ec) return true;
    const std::string reason = ec.message();
    DiscardPartFile(file);
    Report(subsystem, file.shown, reason);
    return false;
}

void DiscardPartFile(PartFile& file) {
    if (file.destination.empty()) return;
    file.hold.Release();
    std::error_code ec;
    fs::remove(core::PathOf(file.temporary), ec);
}

bool WriteWholeFile(const std::string& shown, std::string_view bytes, const char* subsystem) {
    return WriteWholeFiles({{shown, bytes}}, subsystem);
}

bool WriteWholeFiles(const std::vector<WholeFile>& files, const char* subsystem) {
    std::vector<PartFile> parts;
    auto discard = [&] {
        for (PartFile& part : parts) DiscardPartFile(part);
        return false;
    };
    for (const WholeFile& file : files) {
        PartFile& part = parts.emplace_back();
        if (!BeginPartFile(file.path, subsystem, part)) return parts.pop_back(), discard();
        std::string reason;
        if (!WriteBytes(core::PathOf(part.temporary), file.bytes, reason)) {
            Report(subsystem, file.path, reason);
            return discard();
        }
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (CommitPartFile(parts[i], subsystem)) continue;
        parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(i + 1));
        return discard();
    }
    return true;
}

bool CanMakeFile(const std::string& path, const char* subsystem) {
    std::error_code ec;
    const fs::file_status status = fs::status(core::PathOf(path), ec);
    if (fs::is_directory(status)) {
        Report(subsystem, path, std::strerror(EISDIR));
        return false;
    }
    // A named pipe would hold the run up until a reader came, a device keeps
    // nothing, and neither can take a video's container, which is written
    // out of order.
    if (IsStream(status)) {
        Report(subsystem, path, std::string("is ") + core::FileKindText(KindOf(status)) + ", not a regular file");
        return false;
    }
    const fs::path destination = Destination(core::PathOf(path));
    const fs::path folder = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    if (!fs::exists(folder, ec)) return CanMakeFolders(folder, path, subsystem);
    RemoveStaleTemporaries(destination, path, subsystem);
    return TakesNewFiles(folder, destination.filename(), path, subsystem);
}

bool CanMakeDirectory(const std::string& path, const char* subsystem) {
    return CanMakeFolders(core::PathOf(path), path, subsystem);
}

bool OutputsKeepApart(const std::vector<Output>& outputs, const std::vector<Input>& inputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        const Output& output = outputs[i];
        const fs::path path = core::PathOf(output.path);
        for (const Input& input : inputs) {
            if (!SameFile(path, core::PathOf(input.path))) continue;
            Report(output.subsystem, output.path, "names " + input.path + ", " + input.what);
            return false;
        }
        for (size_t j = 0; j < outputs.size(); ++j) {
            const Output& other = outputs[j];
            const std::string named = std::string(other.option) + "=" + other.path;
            if (j < i && SameFile(path, core::PathOf(other.path))) {
                Report(output.subsystem, output.path, "names the same file as " + named);
                return false;
            }
            if (j != i && other.writes && !output.writes && WrittenInto(other, path)) {
                Report(output.subsystem, output.path, "names a file " + named + " writes");
                return false;
            }
        }
    }
    return true;
}

}  // namespace instruments
