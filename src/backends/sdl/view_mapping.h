#pragma once

#include "engine/core/vec.h"
#include "engine/ui/hit_test.h"

namespace coil {

// A rectangle in pixels, y down, as the renderer draws it.
struct PixelRect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

// Where the 5.4 × 9.6 scene view lands in a target of any size: scaled to fit, centred, with
// bars on the long sides (letterboxing), so nothing is stretched or cut off.
class ViewMapping {
 public:
  static constexpr float VIEW_WIDTH = 5.4f;   // scene units
  static constexpr float VIEW_HEIGHT = 9.6f;  // scene units

  ViewMapping() : ViewMapping(540, 960) {}
  ViewMapping(int pixelWidth, int pixelHeight);

  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  float pixelsPerUnit() const { return scale_; }
  // The part of the target the scene shows in.
  PixelRect viewport() const { return {offsetX_, offsetY_, VIEW_WIDTH * scale_, VIEW_HEIGHT * scale_}; }

  Vec2 ToPixel(Vec2 scene) const;
  Vec2 ToScene(Vec2 pixel) const;
  PixelRect ToPixel(const Rect& scene) const;

 private:
  int pixelWidth_;
  int pixelHeight_;
  float scale_;  // pixels per scene unit
  float offsetX_;
  float offsetY_;
};

}  // namespace coil
