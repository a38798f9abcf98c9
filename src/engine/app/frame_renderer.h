#pragma once

namespace coil {

class World;

// Draws the world at the drawing phase of each frame (the SDL window, or nothing headless).
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  virtual void Draw(World& world) = 0;
};

}  // namespace coil
