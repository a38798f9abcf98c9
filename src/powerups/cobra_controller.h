#pragma once

#include "engine/world/component.h"

namespace coil {

// One cobra of the Cobra board; its square sends a piece back to square 1.
class CobraController : public Component {
 public:
  int currentIndex = 0;  // square number the cobra lies on
  bool alreadyInverted = false;
  bool foundPlayer = false;
};

}  // namespace coil
