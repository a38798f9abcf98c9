#include "engine/physics/trigger_area.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/trigger_system.h"
#include "engine/world/game_object.h"
#include "engine/world/world.h"

namespace coil {

namespace {
struct WorldShape {
  bool circle;
  Vec2 center;
  Vec2 half;  // box
  float radius;
};

WorldShape Resolve(const TriggerArea& area) {
  const Transform& t = area.gameObject().transform();
  Vec3 scale = t.lossyScale();
  Vec3 pos = t.position();
  Vec2 center{pos.x + area.offset.x * scale.x, pos.y + area.offset.y * scale.y};
  if (area.shape == TriggerArea::Shape::Circle) {
    float s = std::max(std::fabs(scale.x), std::fabs(scale.y));
    return {true, center, {}, area.radius * s};
  }
  return {false, center, {std::fabs(area.boxSize.x * scale.x) / 2, std::fabs(area.boxSize.y * scale.y) / 2}, 0};
}

bool CircleBox(const WorldShape& c, const WorldShape& b) {
  float dx = std::max(std::fabs(c.center.x - b.center.x) - b.half.x, 0.0f);
  float dy = std::max(std::fabs(c.center.y - b.center.y) - b.half.y, 0.0f);
  return dx * dx + dy * dy <= c.radius * c.radius;
}
}  // namespace

bool TriggerArea::Overlaps(const TriggerArea& other) const {
  WorldShape a = Resolve(*this);
  WorldShape b = Resolve(other);
  if (a.circle && b.circle) {
    Vec2 d = a.center - b.center;
    float r = a.radius + b.radius;
    return d.x * d.x + d.y * d.y <= r * r;
  }
  if (a.circle) return CircleBox(a, b);
  if (b.circle) return CircleBox(b, a);
  return std::fabs(a.center.x - b.center.x) <= a.half.x + b.half.x &&
         std::fabs(a.center.y - b.center.y) <= a.half.y + b.half.y;
}

void TriggerArea::OnEnable() { world().triggers().Add(*this); }
void TriggerArea::OnDisable() { world().triggers().Remove(*this); }

}  // namespace coil
