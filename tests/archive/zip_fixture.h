// Archive fixtures for the archive tests: hand-built ZIP records where only
// bytes can show a case, raw deflate streams, and runs of the real zip tools.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace archivetest {

using Bytes = std::vector<uint8_t>;

// Deterministic, moderately compressible test data.
Bytes PatternBytes(size_t size, uint32_t seed = 1);

// Raw deflate (no wrapper). strategy is a zlib strategy (Z_DEFAULT_STRATEGY,
// Z_FIXED, ...); level 0 gives stored blocks.
Bytes RawDeflate(const Bytes& data, int level = 6, int strategy = 0);
uint32_t Crc32(const Bytes& data);

struct LocalRecord {
    std::string name;
    uint16_t method = 0;
    Bytes data;                  // the member data as it lies in the archive
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    size_t extraLength = 0;
};

// A record for `content`, stored (method 0) or deflated (method 8).
LocalRecord Member(std::string name, const Bytes& content, uint16_t method);
void AppendLocal(Bytes& out, const LocalRecord& record);
void AppendCentralSignature(Bytes& out);

// Runs a shell command in the current directory; returns its exit status.
int Run(const std::string& command);
// Runs a python3 program (given as its source) in the current directory.
int RunPython(const std::string& source);

}  // namespace archivetest
