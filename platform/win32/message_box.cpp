// Message boxes with MessageBox, never for a run drawn off screen (nobody
// would be there to close them).
#include "platform/message_box.h"

#include "platform/window.h"

#include <windows.h>

#include <cstdio>

namespace platform {

void ShowMessage(const char* caption, const char* text, bool errorIcon) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    if (Offscreen()) return;
    MessageBoxA(nullptr, text, caption, MB_OK | (errorIcon ? MB_ICONERROR : 0));
}

}  // namespace platform
