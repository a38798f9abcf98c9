#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace coil {

// A picture on the board, filling the object's rectangle, mirrored on request.
class SpriteRenderer : public Graphic {
 public:
  SpriteRenderer() {
    sortingOrder = 0;
    raycastTarget = false;
  }
  std::string sprite;  // asset id
  bool flipX = false;
  bool flipY = false;
};

}  // namespace coil
