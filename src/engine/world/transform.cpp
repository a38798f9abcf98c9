/*
 * Turns local position and scale into world values by recursing up the parent chain, and keeps the
 * sibling order. A transform with a parent stands in that parent's children_; one without is
 * listed among the world's roots, so the ordering methods branch on parent_. World values are not
 * cached but worked out anew from the local ones on each call.
 */
#include "engine/world/transform.h"

#include <algorithm>

#include "engine/world/game_object.h"
#include "engine/world/world.h"

namespace coil {

int Transform::GetSiblingIndex() const {
  if (!parent_) return owner_.world().RootIndexOf(owner_);
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) {
    owner_.world().MoveRootToEnd(owner_);
    return;
  }
  auto& list = parent_->children_;
  std::erase(list, this);
  list.push_back(this);
}

void Transform::SetParent(Transform* newParent) {
  if (newParent == parent_) return;
  // Read before the relinking, so the world can compare old and new activity and wake or disable
  // the components.
  bool wasActive = owner_.activeInHierarchy();
  if (parent_) {
    std::erase(parent_->children_, this);
  } else {
    owner_.world().RemoveRoot(owner_);
  }
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    owner_.world().AddRoot(owner_);
  }
  owner_.RefreshActiveInHierarchy();
  owner_.world().OnHierarchyActivityMaybeChanged(owner_, wasActive);
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition;
  // With the parent at x 10 and scale 2, a local x of 3 gives 16.
  return parent_->position() + Scale(parent_->lossyScale(), localPosition);
}

void Transform::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  Vec3 origin = parent_->position();
  Vec3 scale = parent_->lossyScale();
  // A zero scale divides as 1, so no axis is divided by zero.
  auto safe = [](float s) { return s == 0.0f ? 1.0f : s; };
  localPosition = {(world.x - origin.x) / safe(scale.x), (world.y - origin.y) / safe(scale.y),
                   (world.z - origin.z) / safe(scale.z)};
}

void Transform::GetWorldPlacement(Vec3& position, Vec3& scale) const {
  if (!parent_) {
    position = localPosition;
    scale = localScale;
    return;
  }
  Vec3 parentPosition, parentScale;
  parent_->GetWorldPlacement(parentPosition, parentScale);
  position = parentPosition + Scale(parentScale, localPosition);
  scale = Scale(parentScale, localScale);
}

Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale;
  return Scale(parent_->lossyScale(), localScale);
}

}  // namespace coil
