// Screen-aligned drawings that frame the scenes: the frame overlay over
// every frame, the fade to and from black, and the closing picture.
#pragma once

#include "core/shared.h"

namespace effects {

extern TextureId FrameOverlayTexture;  // "keret.raw", loaded by the shell
extern TextureId ClosingTexture;       // "ombra.raw"

void DrawFade(float opacity);
void DrawFrameOverlay();
void LoadClosingPicture();
void DrawClosingPicture();

}  // namespace effects
