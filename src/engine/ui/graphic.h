#pragma once

#include "engine/core/vec.h"
#include "engine/world/component.h"

namespace coil {

// Anything drawn: drawn in ascending `sortingOrder`, then in hierarchy order (parents before
// children, siblings in order). Interface elements default to above the board.
class Graphic : public Component {
 public:
  static constexpr int UI_ORDER = 1000;

  Color color = Color::White();
  int sortingOrder = UI_ORDER;
  // Takes taps: a tap on it goes to the nearest button on it or above it, or nowhere.
  bool raycastTarget = true;
  // Degrees counter-clockwise about the picture's centre, for spinners; hit tests ignore it.
  float rotation = 0;
};

}  // namespace coil
