/*
 * Supplies the closing advice for messages about missing or mismatched reference pictures.
 */
#include "instruments/reference_hint.h"

namespace instruments {

const char* ReferencesHint() { return "make them again with bench/validation/make_references.sh BUILD_DIR"; }

}  // namespace instruments
