// What the tests know of today's generated pack, said once. The pack test
// checks each against what the pack and the program work out themselves.
#pragma once

#include <cstdint>

namespace testsupport {

// The loading screen's steps of a demo run with the pack: its 100 percent,
// and the presents before the frame loop's first frame.
inline constexpr int32_t kPackLoadSteps = 559;

}  // namespace testsupport
