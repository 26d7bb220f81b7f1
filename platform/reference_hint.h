// How a user gets the reference pictures of --validate back, in the words of
// the system the program runs on: a build's script on Linux, the program's
// zip on Windows.
#pragma once

namespace platform {

// The end of a --validate line about missing or foreign references, e.g.
// "make them again with bench/validation/make_references.sh BUILD_DIR".
const char* ReferencesHint();

}  // namespace platform
