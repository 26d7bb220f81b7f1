// libFuzzer target: arbitrary bytes as a ".p3d" scene file.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FeedSceneFile(data, size);
    return 0;
}
