#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace coil {

class Transform;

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
  // When set, only what falls inside this object's rectangle is drawn (a snake that slides in
  // over the board's edge shows only on the board). Must outlive the picture.
  const Transform* clipTo = nullptr;
};

}  // namespace coil
