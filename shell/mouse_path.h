// The scripted mouse of --mouse-path: "X1,Y1;X2,Y2;..." in window pixels.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

inline constexpr int kMaxMouseCoordinate = 65535;

// The points of the text, each coordinate a whole number 0 to
// kMaxMouseCoordinate; false (path empty) when the text is not such a list.
bool ParseMousePath(std::string_view text, std::vector<std::pair<uint32_t, uint32_t>>& path);

}  // namespace shell
