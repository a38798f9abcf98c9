/*
 * Works out where trigger areas lie in the world and whether two of them overlap, as boxes along
 * the axes or circles. Edges that just touch count as overlapping. Enabling an area enters it in
 * the world's trigger system and disabling takes it out, so that system tests enabled areas only.
 */
#include "engine/physics/trigger_area.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/trigger_system.h"
#include "engine/world/game_object.h"
#include "engine/world/world.h"

namespace coil {

namespace {
bool CircleBox(const TriggerShape& c, const TriggerShape& b) {
  // The gap from the circle's centre to the box on each axis, 0 when inside its span. With the
  // centre 3 to the right of a box of half width 2 the gap is 1, so a radius of 1 just touches.
  float dx = std::max(std::fabs(c.center.x - b.center.x) - b.half.x, 0.0f);
  float dy = std::max(std::fabs(c.center.y - b.center.y) - b.half.y, 0.0f);
  return dx * dx + dy * dy <= c.radius * c.radius;
}
}  // namespace

TriggerShape TriggerShape::Of(const TriggerArea& area) {
  Vec3 pos, scale;
  area.gameObject().transform().GetWorldPlacement(pos, scale);
  // The offset keeps the sign of the scale, so a mirrored object has its area on the other side.
  Vec2 center{pos.x + area.offset.x * scale.x, pos.y + area.offset.y * scale.y};
  if (area.shape == TriggerArea::Shape::Circle) {
    // A circle stays a circle under uneven scale: scale (2, -3) multiplies the radius by 3.
    float s = std::max(std::fabs(scale.x), std::fabs(scale.y));
    return {true, center, {}, area.radius * s};
  }
  // Half sizes must not be negative, or the overlap sums would shrink; fabs covers mirrored
  // objects.
  return {false, center, {std::fabs(area.boxSize.x * scale.x) / 2, std::fabs(area.boxSize.y * scale.y) / 2}, 0};
}

bool TriggerShape::Overlaps(const TriggerShape& b) const {
  const TriggerShape& a = *this;
  if (a.circle && b.circle) {
    Vec2 d = a.center - b.center;
    float r = a.radius + b.radius;
    // Comparing squares avoids a root.
    return d.x * d.x + d.y * d.y <= r * r;
  }
  if (a.circle) return CircleBox(a, b);
  if (b.circle) return CircleBox(b, a);
  return std::fabs(a.center.x - b.center.x) <= a.half.x + b.half.x &&
         std::fabs(a.center.y - b.center.y) <= a.half.y + b.half.y;
}

bool TriggerArea::Overlaps(const TriggerArea& other) const {
  // Both shapes are worked out afresh, so the answer follows the objects' present placement, not
  // the one last used by the trigger system.
  return TriggerShape::Of(*this).Overlaps(TriggerShape::Of(other));
}

void TriggerArea::OnEnable() { world().triggers().Add(*this); }
void TriggerArea::OnDisable() { world().triggers().Remove(*this); }

}  // namespace coil
