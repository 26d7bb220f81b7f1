// libFuzzer target: arbitrary bytes as the asset archive.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FeedArchive(data, size);
    return 0;
}
