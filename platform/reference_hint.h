// How a user gets the reference pictures of --validate back, in the words of
// the system the program runs on: the program's own --make-references on
// Linux, the program's zip on Windows.
#pragma once

namespace platform {

// The end of a --validate line about missing or foreign references, e.g.
// "unpack the validation folder of the Quorvel zip beside quorvel.exe again".
const char* ReferencesHint();

}  // namespace platform
