#pragma once

#include "engine/core/vec.h"
#include "engine/world/component.h"

namespace coil {

// A 2D trigger area: a box or a circle around the object's position. When two enabled areas
// of active objects begin to overlap, every component of each object hears OnTriggerEnter2D
// once with the other area; they hear it again only after they have parted.
class TriggerArea : public Component {
 public:
  enum class Shape { Box, Circle };
  Shape shape = Shape::Box;
  Vec2 offset;          // local units
  Vec2 boxSize{1, 1};   // local units, before the object's scale
  float radius = 0.5f;  // local units, scaled by the larger of x and y scale

  bool Overlaps(const TriggerArea& other) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace coil
