// libFuzzer target: arbitrary bytes as a CSV results file and, after the
// first NUL byte, the table of frame times beside it.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FeedResultsCsv(data, size);
    return 0;
}
