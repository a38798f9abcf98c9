/*
 * Converts points and rectangles between scene units, y up with the origin in the middle, and
 * target pixels, y down from the top left. One scale and offset, fixed at construction, serve both
 * directions.
 */
#include "backends/sdl/view_mapping.h"

#include <algorithm>

namespace coil {

ViewMapping::ViewMapping(int pixelWidth, int pixelHeight)
    : pixelWidth_(std::max(pixelWidth, 1)), pixelHeight_(std::max(pixelHeight, 1)) {
  // A 1080 × 1200 target gives min(200, 125) = 125, so the view is 675 pixels wide and offsetX_ is
  // 202.5.
  scale_ = std::min(pixelWidth_ / VIEW_WIDTH, pixelHeight_ / VIEW_HEIGHT);
  offsetX_ = (pixelWidth_ - VIEW_WIDTH * scale_) / 2;
  offsetY_ = (pixelHeight_ - VIEW_HEIGHT * scale_) / 2;
}

Vec2 ViewMapping::ToPixel(Vec2 scene) const {
  return {offsetX_ + (scene.x + VIEW_WIDTH / 2) * scale_, offsetY_ + (VIEW_HEIGHT / 2 - scene.y) * scale_};
}

Vec2 ViewMapping::ToScene(Vec2 pixel) const {
  return {(pixel.x - offsetX_) / scale_ - VIEW_WIDTH / 2, VIEW_HEIGHT / 2 - (pixel.y - offsetY_) / scale_};
}

PixelRect ViewMapping::ToPixel(const Rect& scene) const {
  // Since y flips, the scene's max.y is the pixel rectangle's top.
  Vec2 topLeft = ToPixel(Vec2{scene.min.x, scene.max.y});
  return {topLeft.x, topLeft.y, (scene.max.x - scene.min.x) * scale_, (scene.max.y - scene.min.y) * scale_};
}

}  // namespace coil
