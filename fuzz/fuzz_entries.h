// Entry points that feed one fuzz input to a parser. The libFuzzer targets
// call them, and the regression test replays saved inputs through them in
// every build, so a finding stays fixed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The input is a whole archive: register it, then open and read every member
// found, whole and in pieces.
void FeedArchive(const uint8_t* data, size_t size);

}  // namespace fuzz
