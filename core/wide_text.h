// UTF-8 and UTF-16 for the Windows build: the program keeps every text,
// file names included, in UTF-8, and a name meets the system as UTF-16
// through the wide-character calls (the narrow ones read the ANSI code page).
#pragma once

#include <string>
#include <string_view>

namespace core {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring WideText(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf8Text(std::wstring_view wide);

}  // namespace core
