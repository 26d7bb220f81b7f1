/*
 * Hands callers a string literal, which they must not free.
 */
#include "platform/reference_hint.h"

namespace platform {

const char* ReferencesHint() { return "make them again with bench/validation/make_references.sh BUILD_DIR"; }

}  // namespace platform
