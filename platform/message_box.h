// Message boxes without an owner window.
#pragma once

namespace platform {

// The text always goes to standard error; the box is shown only where a
// display can show one and someone may answer it (never off screen). A null
// caption leaves the box the system's default caption.
void ShowMessage(const char* caption, const char* text, bool errorIcon);

}  // namespace platform
