#pragma once

#include "engine/core/vec.h"
#include "engine/world/component.h"

namespace coil {

class TriggerArea;

// Where an area is in the world for one frame: worked out once, tested against many.
struct TriggerShape {
  bool circle = false;
  Vec2 center;
  Vec2 half;  // box
  float radius = 0;

  static TriggerShape Of(const TriggerArea& area);
  bool Overlaps(const TriggerShape& other) const;
  friend bool operator==(const TriggerShape&, const TriggerShape&) = default;
};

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
