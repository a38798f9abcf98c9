#pragma once

#include "engine/world/component.h"

namespace coil {

// Places the active children in a row, a column or a grid, in sibling order.
class LayoutGroup : public Component {
 public:
  enum class Direction { Horizontal, Vertical, Grid };
  Direction direction = Direction::Vertical;
  float spacing = 0.1f;    // scene units between children
  int columns = 3;         // grid only
  bool centered = true;    // the children as a block centred on this object

  // Lays out now, as a layout rebuild does after children change.
  void Rebuild();

 protected:
  void OnEnable() override { Rebuild(); }
};

}  // namespace coil
