// libFuzzer target: arbitrary bytes as the asset archive, read by the asset loaders.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FeedArchiveAssets(data, size);
    return 0;
}
