// Placeholder: replaced by fly mode.
#include "effects/fly_mode.h"
namespace effects {
void DrawFlyMode(float, float, float) {}
}
