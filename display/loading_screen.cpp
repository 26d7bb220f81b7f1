// The loading screen: a background, a text strip that steps down in ten
// rows and a bar that slides in from the left, all shifted sideways by the
// slide offset during the first and last 2 percent. Normalised device
// coordinates throughout; the first file row of each picture is at the top.
#include "display/loading_screen.h"

#include "display/rect.h"
#include "display/texture.h"
#include "display/window.h"

#include <GL/gl.h>

#include <vector>

namespace display {

int32_t LoadProgressSteps = 0;
int32_t LoadStepTotal = 0;
TextureId LoadingTexture = 0;
TextureId LoadTextTexture = 0;
TextureId LoadBarTexture = 0;

namespace {

// Whole screen slides in from the left below 2 % and out to the right above 98 %.
float SlideOffset(float p) {
    if (p < 2.0f) return static_cast<float>(p - 2.0);
    if (p > 98.0f) return static_cast<float>(p - 98.0);
    return 0.0f;
}

// The text strip's row: 0 (above the screen) .. 10 (upper half).
int32_t TextRow(float p) {
    double k = (p - 2.0) * 1.04166;
    if (p < 2.0f) k = 0.0;
    if (p > 98.0f) k = 100.0;
    return static_cast<int32_t>(k) / 10;
}

void DrawBackground(float s) {
    glBindTexture(GL_TEXTURE_2D, LoadingTexture);
    DrawRect(static_cast<float>(-1.0 + s), 1.0f, static_cast<float>(1.0 + s), -1.0f);
}

void DrawTextStrip(float p, float s) {
    glBindTexture(GL_TEXTURE_2D, LoadTextTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const float m = static_cast<float>((10 - TextRow(p)) / 10.0);
    DrawRect(static_cast<float>(-1.0 + s), static_cast<float>(m + 1.0),
             static_cast<float>(-0.3 + s), m, TexRect{0.0f, 0.0f, 1.0f, 0.993f});
}

void DrawBar(float p, float s) {
    glBindTexture(GL_TEXTURE_2D, LoadBarTexture);
    const double b = p / 50.0 - 2.0;
    DrawRect(static_cast<float>(-1.0 + s + b), -0.7f, static_cast<float>(1.0 + s + b), -0.9f,
             TexRect{0.0f, 0.0f, 0.998f, 1.0f});
}

}  // namespace

float LoadPercent(int32_t steps) {
    return static_cast<float>((int64_t(steps) * 100) / double(LoadStepTotal));
}

void DrawLoadingScreen(float percent) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);   // the background is opaque; the strip and bar add to it

    const float s = SlideOffset(percent);
    DrawBackground(s);
    DrawTextStrip(percent, s);
    DrawBar(percent, s);
}

void ShowLoadProgress() {
    if (!HasContext()) return;
    DrawLoadingScreen(LoadPercent(LoadProgressSteps));
    PresentFrame();
}

void AdvanceLoadProgress() {
    ++LoadProgressSteps;
    ShowLoadProgress();
}

void LoadRawTextureNoProgress(const char* name, TextureId& texture, int width, int height) {
    std::vector<uint8_t> pixels;
    (void)ReadRawPicture(name, width, height, 3, pixels);
    UploadTexture(texture, pixels.data(), width, height, 3, false);
}

void InitRenderState() {
    LoadRawTextureNoProgress("load.raw", LoadBarTexture, 512, 64);
    LoadRawTextureNoProgress("loading.raw", LoadingTexture, 512, 384);
    LoadRawTextureNoProgress("szoveg.raw", LoadTextTexture, 256, 128);
    if (!HasContext()) return;

    // The clear colour is never set and stays black.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace display
