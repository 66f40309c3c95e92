// png.h: a minimal PNG writer (truecolour, our own small deflate, no compression library).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace docs {

// Encodes an image as an 8-bit RGB PNG, or RGBA with the pixels' alpha when withAlpha.
std::vector<uint8_t> EncodePng(const platform::Image& image, bool withAlpha = false);

}  // namespace docs
