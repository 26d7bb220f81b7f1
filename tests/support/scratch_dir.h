// A fresh scratch directory that is the current directory for the lifetime
// of the object (loose asset files are looked up there), removed afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

namespace testsupport {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteFile(const std::string& path, std::string_view bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

}  // namespace testsupport
