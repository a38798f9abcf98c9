#pragma once

#include <vector>

#include "engine/core/vec.h"

namespace coil {

class GameObject;

// Position and scale in a parent chain; no rotation (the game is flat and never turns things).
// `size` is the object's rectangle in local units, used by UI hit tests and drawing.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
  int GetSiblingIndex() const;
  void SetAsLastSibling();

  // Keeps the local values; a null parent makes the object a root.
  void SetParent(Transform* newParent);

  Vec3 localPosition;
  Vec3 localScale{1, 1, 1};
  Vec2 size{1, 1};

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Vec3 lossyScale() const;
  // Both at once, in one walk up the parent chain; the same values as the two calls above.
  void GetWorldPlacement(Vec3& position, Vec3& scale) const;

 private:
  friend class World;
  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace coil
