// libFuzzer target: arbitrary bytes as the points of --mouse-path.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FeedMousePath(data, size);
    return 0;
}
