#include "core/printable.h"

#include <cstdint>
#include <cstdio>

namespace core {

namespace {

// The length of the well-formed UTF-8 sequence at text[at] that is not a
// control character, or 0 where the byte there must be escaped.
size_t PrintableSequence(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{0}; };
    const uint8_t lead = byte(at);
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    // The second byte's range: narrower after E0, ED, F0 and F4, so that
    // overlong forms, surrogates and code points past U+10FFFF fail.
    uint8_t low = 0x80, high = 0xbf;
    size_t length = 0;
    if (lead >= 0xc2 && lead <= 0xdf) length = 2, low = lead == 0xc2 ? 0xa0 : 0x80;  // C2 80..9F: the C1 controls
    else if (lead >= 0xe0 && lead <= 0xef) length = 3, low = lead == 0xe0 ? 0xa0 : 0x80, high = lead == 0xed ? 0x9f : 0xbf;
    else if (lead >= 0xf0 && lead <= 0xf4) length = 4, low = lead == 0xf0 ? 0x90 : 0x80, high = lead == 0xf4 ? 0x8f : 0xbf;
    else return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
    return length;
}

}  // namespace

std::string Printable(std::string_view text, bool keepLineBreaks) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (const size_t length = PrintableSequence(text, at)) {
            shown.append(text, at, length);
            at += length;
            continue;
        }
        const char c = text[at++];
        if (c == '\n' && keepLineBreaks) shown += '\n';
        else if (c == '\n') shown += "\\n";
        else if (c == '\r') shown += "\\r";
        else if (c == '\t') shown += "\\t";
        else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(static_cast<uint8_t>(c)));
            shown += escape;
        }
    }
    return shown;
}

}  // namespace core
