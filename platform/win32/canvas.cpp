// The Windows build draws no pictures of its own (no cairo for it): the
// charts say so before they would draw.
#include "platform/canvas.h"

namespace platform {

struct Canvas {};

bool CanvasAvailable() { return false; }

bool DrawPicture(int, int, bool, const std::function<void(Canvas&)>&, std::string& bytes, std::string& error) {
    bytes.clear();
    error = "no drawing in this build";
    return false;
}

void SetColour(Canvas&, double, double, double, double) {}
void SetFont(Canvas&, const char*, double, bool) {}
double TextAdvance(Canvas&, const std::string&) { return 0; }
void ShowText(Canvas&, double, double, const std::string&) {}
void MoveTo(Canvas&, double, double) {}
void LineTo(Canvas&, double, double) {}
void Stroke(Canvas&, double, bool) {}
void FillRectangle(Canvas&, double, double, double, double) {}
void SaveState(Canvas&) {}
void RestoreState(Canvas&) {}
void ClipRectangle(Canvas&, double, double, double, double) {}
void Translate(Canvas&, double, double) {}
void Rotate(Canvas&, double) {}

}  // namespace platform
