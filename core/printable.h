// Text read from a file as the console and the charts show it.
#pragma once

#include <string>
#include <string_view>

namespace core {

// The text with every control character written as an escape: C0 ("\n",
// "\r", "\t", "\x1b" ...), DEL and the C1 range U+0080 to U+009F, and every
// byte that is not part of well-formed UTF-8 ("\xff"), so that a name in a
// results file can neither move the cursor, clear the screen or hide a
// line, nor start a line of its own. Backslashes stay as they are (Windows
// paths). With `keepLineBreaks` a "\n" stays one: for whole lines of text
// the program has composed.
std::string Printable(std::string_view text, bool keepLineBreaks = false);

}  // namespace core
