/*
 * Both directions pass through std::u8string, whose character type marks the bytes as UTF-8 for
 * std::filesystem whatever the narrow encoding.
 */
#include "core/path_text.h"

namespace core {

std::filesystem::path PathOf(std::string_view utf8) {
    try {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    } catch (const std::exception&) {
        return {};
    }
}

std::string TextOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace core
