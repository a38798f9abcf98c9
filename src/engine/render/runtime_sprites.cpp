/*
 * Scales each pixel's alpha by its approximate share inside the centred circle, leaving the colour
 * channels as they are.
 */
#include "engine/render/runtime_sprites.h"

#include <algorithm>
#include <cmath>

namespace coil {

void CropToCircle(RuntimeSprite& sprite) {
  const int w = sprite.width, h = sprite.height;
  // Sizes that don't match the buffer leave the picture unchanged, which keeps the indexing below
  // in bounds.
  if (w <= 0 || h <= 0 || sprite.rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return;
  const double cx = w / 2.0, cy = h / 2.0, radius = std::min(w, h) / 2.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Distance of the pixel's centre from the circle's edge: inside > 0.
      const double inside = radius - std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (inside >= 0.5) continue;
      const double coverage = std::clamp(inside + 0.5, 0.0, 1.0);
      std::uint8_t& alpha = sprite.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4 + 3];
      // Multiplying preserves existing transparency: on the edge (inside 0, coverage 0.5) alpha
      // 200 becomes 100.
      alpha = static_cast<std::uint8_t>(std::lround(alpha * coverage));
    }
  }
}

}  // namespace coil
