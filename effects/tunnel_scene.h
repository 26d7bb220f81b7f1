#pragma once

namespace effects {

void LoadTunnelScene();
void DrawTunnelScene(float t);

}  // namespace effects
