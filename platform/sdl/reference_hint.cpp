#include "platform/reference_hint.h"

namespace platform {

// The directory --validate looks in first is the current one's validation/.
const char* ReferencesHint() {
    return "make new ones from this pack on Mesa's llvmpipe, where --validate looks first: "
           "LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe quorvel --headless --make-references=validation";
}

}  // namespace platform
