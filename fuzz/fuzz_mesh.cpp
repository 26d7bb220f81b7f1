// libFuzzer target: arbitrary bytes as a "._3d" mesh.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FeedMesh(data, size);
    return 0;
}
