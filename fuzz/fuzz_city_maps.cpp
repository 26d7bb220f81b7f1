// libFuzzer target: arbitrary bytes as the landscape maps.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FeedCityMaps(data, size);
    return 0;
}
