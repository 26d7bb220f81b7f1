// libFuzzer target: arbitrary bytes as a JSON results file.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FeedResultsJson(data, size);
    return 0;
}
