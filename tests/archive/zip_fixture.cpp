/*
 * Makes test data and raw deflate streams, writes ZIP records field by field, and runs outside
 * tools through the shell. Member derives the CRC and sizes from the content, and AppendLocal
 * writes whatever the record then holds without checking it, so a test can change a field in
 * between and get a header that contradicts its data. Numbers go out low byte first through Put16
 * and Put32.
 */
#include "tests/archive/zip_fixture.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace archivetest {

namespace {
void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
}  // namespace

Bytes PatternBytes(size_t size, uint32_t seed) {
    Bytes out(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Mostly small values with some runs: compresses, but not to nothing.
        out[i] = static_cast<uint8_t>((i % 97 < 40) ? (x >> 24) & 0x0F : (i / 7) & 0xFF);
    }
    return out;
}

Bytes RawDeflate(const Bytes& data, int level, int strategy) {
    z_stream s{};
    // Negative window bits give a raw stream with no zlib header or checksum, the form a ZIP
    // member holds.
    deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, strategy);
    Bytes out(deflateBound(&s, data.size()) + 64);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    // One Z_FINISH call completes the stream because the buffer starts at the deflateBound size;
    // with less room the output would stop short.
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

uint32_t Crc32(const Bytes& data) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));
}

LocalRecord Member(std::string name, const Bytes& content, uint16_t method) {
    LocalRecord r;
    r.name = std::move(name);
    r.method = method;
    r.data = method == 8 ? RawDeflate(content) : content;
    // The CRC covers the plain content even when the data is deflated, as ZIP defines it.
    r.crc = Crc32(content);
    r.compressedSize = static_cast<uint32_t>(r.data.size());
    r.uncompressedSize = static_cast<uint32_t>(content.size());
    return r;
}

void AppendLocal(Bytes& out, const LocalRecord& r) {
    Put32(out, 0x04034B50);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, r.method);
    Put16(out, 0);
    Put16(out, 0x21);
    Put32(out, r.crc);
    Put32(out, r.compressedSize);
    Put32(out, r.uncompressedSize);
    Put16(out, static_cast<uint32_t>(r.name.size()));
    Put16(out, static_cast<uint32_t>(r.extraLength));
    out.insert(out.end(), r.name.begin(), r.name.end());
    out.insert(out.end(), r.extraLength, 0xEE);
    out.insert(out.end(), r.data.begin(), r.data.end());
}

void AppendCentralSignature(Bytes& out) { Put32(out, 0x02014B50); }

int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

int RunPython(const std::string& source) {
    {
        // The inner block closes the file, and so flushes it, before python3 reads it.
        std::ofstream script("fixture.py");
        script << source;
    }
    int status = Run("python3 fixture.py");
    std::remove("fixture.py");
    return status;
}

}  // namespace archivetest
