#pragma once

#include <vector>

#include "engine/core/vec.h"

namespace coil {

class Button;
class Graphic;
class World;

// Every graphic of active objects, in the order they are drawn (the last one on top).
std::vector<Graphic*> DrawOrder(World& world);
// The button that a tap at `point` reaches: the topmost tap-taking graphic under the point
// decides, and its nearest button on it or above it gets the tap if interactable.
Button* FindButtonAt(World& world, Vec2 point);
// The object's rectangle in scene units: min corner and max corner.
struct Rect {
  Vec2 min;
  Vec2 max;
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};
class Transform;
Rect WorldRect(const Transform& transform);

}  // namespace coil
