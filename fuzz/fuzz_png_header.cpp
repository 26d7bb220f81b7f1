// libFuzzer target: arbitrary bytes as a PNG picture, its header read first.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FeedPngHeader(data, size);
    return 0;
}
