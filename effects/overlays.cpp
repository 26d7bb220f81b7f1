// Placeholder: replaced by the overlays and fades.
#include "effects/overlays.h"
namespace effects {
TextureId FrameOverlayTexture = 0, ClosingTexture = 0;
void DrawFade(float) {}
void DrawFrameOverlay() {}
void LoadClosingPicture() {}
void DrawClosingPicture() {}
}
