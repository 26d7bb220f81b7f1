// libFuzzer target: arbitrary bytes as a raw picture.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FeedRawPicture(data, size);
    return 0;
}
