// The instruments' pictures: core's 8-bit RGB image.
#pragma once

#include "core/rgb_image.h"

namespace instruments {

using core::RgbImage;

}  // namespace instruments
