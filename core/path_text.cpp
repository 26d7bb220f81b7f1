/*
 * Carries names between UTF-8 strings and std::filesystem paths by way of char8_t text, and
 * compares name endings byte by byte.
 */
#include "core/path_text.h"

#include <algorithm>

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

bool HasEnding(std::string_view name, std::string_view ending) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The size test comes first: it keeps the start of the compared tail from falling before the
    // name's beginning.
    return name.size() >= ending.size() &&
           std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace core
