/*
 * Cuts the text at semicolons, then each point at its first comma, and drops every point gathered
 * so far at the first bad one.
 */
#include "shell/mouse_path.h"

#include <charconv>

namespace shell {

namespace {

// The number must use up the whole text, so "12px" is refused.
bool ParseCoordinate(std::string_view text, uint32_t& value) {
    int number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number < 0 ||
        number > kMaxMouseCoordinate)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

}  // namespace

bool ParseMousePath(std::string_view text, std::vector<std::pair<uint32_t, uint32_t>>& path) {
    path.clear();
    while (true) {
        const size_t semicolon = text.find(';');
        const std::string_view point = text.substr(0, semicolon);
        const size_t comma = point.find(',');
        uint32_t x = 0, y = 0;
        // For "1,2,3" y gets "2,3", which stops at the comma and fails.
        if (comma == std::string_view::npos || !ParseCoordinate(point.substr(0, comma), x) ||
            !ParseCoordinate(point.substr(comma + 1), y)) {
            path.clear();
            return false;
        }
        path.emplace_back(x, y);
        if (semicolon == std::string_view::npos) return true;
        // A trailing semicolon leaves empty text, so the next turn finds no comma and refuses the
        // list.
        text.remove_prefix(semicolon + 1);
    }
}

}  // namespace shell
