/*
 * Gives a test its own empty working directory, and helpers that read and write whole files. The
 * constructor remembers the current directory, then makes and enters a randomly named one under
 * the system's temporary directory; the destructor goes back and deletes it. The current directory
 * belongs to the whole process, so objects alive together must be destroyed in reverse order.
 */
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace testsupport {

ScratchDir::ScratchDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    previous_ = fs::current_path(ec).string();
    if (ec) previous_.assign(1, '.');
    // A name no other test process picks: create_directory fails on a taken one.
    std::random_device entropy;
    std::mt19937_64 names(entropy());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const fs::path candidate = fs::temp_directory_path(ec) / ("quorvel-test-" + std::to_string(names()));
        if (!ec && fs::create_directory(candidate, ec) && !ec) path_ = candidate.string();
    }
    if (path_.empty()) {
        ADD_FAILURE() << "no scratch directory could be made";
        return;
    }
    fs::current_path(path_, ec);
    if (ec) ADD_FAILURE() << "cannot enter " << path_;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // Goes back first, so the process is not inside the directory being deleted; the error codes
    // keep the destructor from throwing.
    std::filesystem::current_path(previous_, ec);
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, just like an empty file.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
