#include "platform/reference_hint.h"

namespace platform {

// The Windows program comes as a zip with its pictures in validation\.
const char* ReferencesHint() {
    return "unpack the validation folder of the Quorvel zip beside quorvel.exe again";
}

}  // namespace platform
